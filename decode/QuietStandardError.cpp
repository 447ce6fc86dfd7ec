/*
 * Points standard error at /dev/null when the first object appears and restores it from a saved
 * duplicate when the last one goes. One mutex guards both the count and the saved descriptor.
 */
#include "QuietStandardError.h"

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex s_mutex;
int s_count = 0;  // objects alive
int s_saved = -1; // standard error while silenced

} // namespace

QuietStandardError::QuietStandardError()
{
    std::lock_guard lock(s_mutex);
    if (s_count++ > 0)
        return;
    // Text still buffered must go out before the descriptor changes underneath it.
    std::fflush(stderr);
    s_saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (s_saved >= 0 && null >= 0)
        dup2(null, STDERR_FILENO);
    if (null >= 0)
        close(null);
}

QuietStandardError::~QuietStandardError()
{
    std::lock_guard lock(s_mutex);
    if (--s_count > 0 || s_saved < 0)
        return;
    std::fflush(stderr);
    dup2(s_saved, STDERR_FILENO);
    close(s_saved);
    s_saved = -1;
}
