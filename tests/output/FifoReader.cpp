/*
 * Forks a child that drains a FIFO into a plain file, so that a test can write to the FIFO from
 * its own process. The start call returns only after the child has opened the FIFO, which a byte
 * sent over a pipe confirms. The finish call then makes sure the child can end, reaps it and
 * judges it by its exit code, so each started reader needs one finish.
 */
#include "FifoReader.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

pid_t startFifoReader(const std::string& fifo, const std::string& received)
{
    int ready[2];
    if (pipe(ready) != 0) {
        return -1;
    }
    std::fflush(nullptr);
    const pid_t reader = fork();
    if (reader == 0) {
        close(ready[0]);
        // O_NONBLOCK lets the open succeed before there is a writer; a blocking one would wait,
        // and the ready byte would never be sent.
        const int in = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (in < 0 || write(ready[1], "r", 1) != 1) {
            _exit(1);
        }
        // A FIFO shows its end only once a writer has come and gone since it was opened.
        std::string bytes;
        char chunk[4096];
        for (;;) {
            struct pollfd readable = {in, POLLIN, 0};
            poll(&readable, 1, -1);
            const ssize_t n = read(in, chunk, sizeof chunk);
            if (n == 0) {
                break;
            }
            if (n > 0) {
                bytes.append(chunk, static_cast<size_t>(n));
            } else if (errno != EAGAIN && errno != EINTR) {
                _exit(2);
            }
        }
        writeBytes(received, bytes);
        _exit(0);
    }
    // The parent drops its writing end, so a child that exits early gives the read below an end of
    // file instead of a wait without end.
    close(ready[1]);
    char signal = 0;
    const bool reading = reader > 0 && read(ready[0], &signal, 1) == 1;
    close(ready[0]);
    return reading ? reader : -1;
}

bool finishFifoReader(pid_t reader, const std::string& fifo)
{
    struct stat st;
    if (lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
        const int wake = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (wake >= 0) {
            close(wake);
        }
    } else {
        kill(reader, SIGKILL);
    }
    int status = 0;
    return waitpid(reader, &status, 0) == reader && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
