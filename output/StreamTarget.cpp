// Destinations that are written into: descriptors named by path, character devices and FIFOs.
#include "StreamTarget.h"

#include "FileStore.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most one write() is asked to take; the system caps a single call a little below 2 GiB.
constexpr size_t kLargestWrite = size_t{1} << 30;

// The descriptor a path names by number ("/dev/fd/3"), or -1 when it names none.
int descriptorNamed(std::string_view path)
{
    if (path == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (path == "/dev/stderr") {
        return STDERR_FILENO;
    }
    for (std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
        if (path.substr(0, folder.size()) != folder) {
            continue;
        }
        const std::string_view digits = path.substr(folder.size());
        int fd = -1;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
        if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size() && fd >= 0) {
            return fd;
        }
    }
    return -1;
}

// Holds SIGPIPE back from the calling thread while it lives; one raised meanwhile by a write of this
// thread is taken away again, so the write's EPIPE is the only trace of it.
class PipeSignalHeld {
public:
    PipeSignalHeld()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~PipeSignalHeld()
    {
        if (!m_wasPending) {
            const struct timespec now = {0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &now) == SIGPIPE) {}
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_wasPending = false;
};

} // namespace

DestinationKind destinationKind(const std::string& path, std::string& refusal)
{
    if (descriptorNamed(path) >= 0) {
        return DestinationKind::Stream;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        return DestinationKind::File;
    }
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        return DestinationKind::Stream;
    }
    if (S_ISBLK(st.st_mode)) {
        refusal = path + ": is a block device, which a drawing never overwrites";
        return DestinationKind::Refused;
    }
    if (S_ISSOCK(st.st_mode)) {
        refusal = path + ": is a socket, which cannot be opened as a file";
        return DestinationKind::Refused;
    }
    return DestinationKind::File;
}

int openStream(const std::string& path, std::string& error)
{
    const int named = descriptorNamed(path);
    if (named >= 0) {
        const int fd = fcntl(named, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            error = systemErrorText(path, errno);
        }
        return fd;
    }
    // Not blocking, so that a FIFO nobody reads is reported instead of waited for.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        struct stat st;
        const bool unreadFifo = errno == ENXIO && stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
        error = unreadFifo ? path + ": is a FIFO that no program reads" : systemErrorText(path, errno);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

int writeAll(int fd, const void* data, size_t size)
{
    const PipeSignalHeld held;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size < kLargestWrite ? size : kLargestWrite);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A descriptor handed over in non-blocking mode: wait until it takes more.
            if (errno == EAGAIN) {
                struct pollfd ready = {fd, POLLOUT, 0};
                poll(&ready, 1, -1);
                continue;
            }
            return errno;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}
