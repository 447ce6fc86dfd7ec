// The spare core for the modules beside the core: a helper on a second thread while the calling
// thread does the work itself. Both exist only for speed; without a second thread the work runs
// alone and gives the same result.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

// Runs work() on the calling thread while side(stop) runs on a second thread; when work has
// returned (or thrown), sets stop and waits for side. side should return soon after stop is set and
// must not throw. Where no thread can be had, side does not run. Any thread.
void runWithSideJob(const std::function<void(const std::atomic<bool>& stop)>& side, const std::function<void()>& work);

// Runs write() on the calling thread, which writes `buffer` (bytes long) from its start, while a
// second thread has the system hand out the buffer's pages ahead of it, never writing a byte of it
// itself; returns when write has returned and the warming has stopped. Where the system cannot be
// asked for pages or no thread can be had, write runs alone. Any thread.
void runWithPagesWarmedAhead(unsigned char* buffer, size_t bytes, const std::function<void()>& write);
