/*
 * Runs the caller's work on its own thread beside a helper thread, which is stopped and joined on
 * leaving scope.
 */
#include "SpareCore.h"

#include "support/MemoryWarmer.h"
#include "support/TwoThreads.h"

void runWithSideJob(const std::function<void(const std::atomic<bool>& stop)>& side, const std::function<void()>& work)
{
    SideJob job;
    // Capturing by reference is sound because job's destructor joins before side can go away.
    job.start([&side](const std::atomic<bool>& stop) { side(stop); });
    work();
}

void runWithPagesWarmedAhead(unsigned char* buffer, size_t bytes, const std::function<void()>& write)
{
    MemoryWarmer pages = MemoryWarmer::ahead(buffer, bytes);
    pages.warmAhead(bytes);
    write();
}
