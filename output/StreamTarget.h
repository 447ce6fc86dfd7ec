// Destinations that are written into rather than replaced: a descriptor of this process named by its
// path, a character device or a FIFO. Every function runs on the caller's thread.
#pragma once

#include <cstddef>
#include <string>

// How a store treats the destination `path`, links followed.
enum class DestinationKind {
    File,    // a regular file, a name not yet taken, or anything else a rename can replace
    Stream,  // "/dev/stdout", "/dev/stderr", "/dev/fd/N", "/proc/self/fd/N", a character device or a FIFO
    Refused, // a block device or a socket: neither replaced nor written into
};

// The kind of `path`; for Refused, `refusal` is "<path>: <why>".
DestinationKind destinationKind(const std::string& path, std::string& refusal);

// Opens the Stream destination `path` for writing: a descriptor of this process named by its path is
// duplicated, anything else opened without truncating, and a FIFO only while a program reads from it.
// Returns the new descriptor, or -1 with `error` set to "<path>: <reason>".
int openStream(const std::string& path, std::string& error);

// Writes all bytes to `fd`, waiting where it takes no more for now; a reader that has gone gives EPIPE,
// not the signal that would end the process. Returns 0 or an errno value.
int writeAll(int fd, const void* data, size_t size);
