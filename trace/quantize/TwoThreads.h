// Running a job in two halves, one on a second thread, for the quantizer's per-pixel loops.
#pragma once

#include <new>
#include <system_error>
#include <thread>

// Runs half(1) on a second thread and half(0) on the calling thread, and returns when both are
// done. When no thread can be started, runs both halves on the calling thread, one after the other.
// half must not throw. Any thread.
template <typename Half>
void runInTwoHalves(const Half& half)
{
    std::thread second;
    try {
        second = std::thread([&half] { half(1); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    half(0);
    if (second.joinable()) {
        second.join();
    } else {
        half(1);
    }
}
