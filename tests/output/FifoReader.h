// A child process that reads a FIFO to its end, for the tests of exports into special files.
#pragma once

#include <string>
#include <sys/types.h>

// Starts a child that opens `fifo` for reading, says so, and copies everything written into it to the
// file `received` until the last writer has gone. Returns the child's id once it reads, or -1.
pid_t startFifoReader(const std::string& fifo, const std::string& received);

// Ends the reader of `fifo`: one that no writer came to is woken by a writer that writes nothing, one
// whose FIFO was replaced by a file is killed. Returns true when it copied everything to the end.
bool finishFifoReader(pid_t reader, const std::string& fifo);
