/*
 * Passes the engine's output on as notifications, copied and marked with a run number so that late
 * deliveries can be told from current ones. A preview travels inside its notification, while trace
 * results wait in a global guarded by a mutex and their notification carries no data. The run
 * number rises when state 0 is reported while an EngineRunRenewal is armed.
 */
#include "EngineCallbacks.h"

#include "NotificationCenter.h"

#include <QByteArray>
#include <QVariantMap>

#include <atomic>
#include <climits>
#include <utility>

std::mutex g_latestTraceResultsMutex;
std::shared_ptr<const std::vector<TraceResult>> g_latestTraceResults;
uint64_t g_latestTraceResultsRun = 0;

namespace {
std::atomic<uint64_t> g_engineRun{0};
std::atomic<bool> g_renewRunAtNextWait{false};
} // namespace

uint64_t currentEngineRun()
{
    return g_engineRun.load();
}

EngineRunRenewal::EngineRunRenewal()
{
    g_renewRunAtNextWait.store(true);
}

EngineRunRenewal::~EngineRunRenewal()
{
    g_renewRunAtNextWait.store(false);
}

void PostPreviewNotification(const unsigned char* pixels, uint32_t width, uint32_t height, bool bVector)
{
    // The 64-bit product keeps large sizes from wrapping in 32 bits: 40000 × 40000 × 4 is
    // 6,400,000,000, which exceeds INT_MAX and is dropped.
    const int64_t count = int64_t(width) * int64_t(height) * 4;
    if (pixels == nullptr || count <= 0 || count > INT_MAX)
        return;
    QVariantMap info;
    info.insert(QStringLiteral("data"), QByteArray(reinterpret_cast<const char*>(pixels), qsizetype(count)));
    info.insert(QStringLiteral("width"), int(width));
    info.insert(QStringLiteral("height"), int(height));
    info.insert(QStringLiteral("bVector"), bVector);
    info.insert(QStringLiteral("run"), QVariant::fromValue<qulonglong>(currentEngineRun()));
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("updatePreview"), info);
}

void PostVectorizationNotification(const std::vector<TraceResult>& results)
{
    std::shared_ptr<const std::vector<TraceResult>> copy;
    try {
        copy = std::make_shared<const std::vector<TraceResult>>(results);
    } catch (const std::bad_alloc&) {
        // The notification still goes out when memory runs short, so readers of
        // g_latestTraceResults must expect null.
        copy.reset();
    }
    std::shared_ptr<const std::vector<TraceResult>> previous;
    {
        std::lock_guard<std::mutex> lock(g_latestTraceResultsMutex);
        // List and run number change under one lock, so a reader holding it sees a matching pair.
        previous = std::exchange(g_latestTraceResults, std::move(copy));
        g_latestTraceResultsRun = currentEngineRun();
    }
    // The previous list, if nobody else holds it, is freed here on the worker rather than under the lock.
    previous.reset();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("updateVectorization"));
}

void PostProcessStateNotification(int32_t state)
{
    // exchange reads and clears the flag in one step, so one renewal raises the run at most once.
    // Other states leave the flag armed.
    if (state == 0 && g_renewRunAtNextWait.exchange(false))
        g_engineRun.fetch_add(1);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("updateProcessState"), int(state));
}
