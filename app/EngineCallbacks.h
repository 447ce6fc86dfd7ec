// The three engine callbacks of the window and the hand-over list of the latest result.
//
// The callbacks run on the engine's workers (state 0 on the main thread). Each copies what it
// receives and posts a notification ("updatePreview", "updateVectorization", "updateProcessState")
// to the default notification centre; the window's observers queue the work to the main thread.
// None of them waits for the main thread.
#pragma once

#include "TraceResult.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Called on the preview worker: posts "updatePreview" with a map of "data" (a private copy of
// width × height × 4 bytes), "width", "height", "bVector" and "run" (the engine run it belongs to).
// A size whose byte count does not fit a signed 32-bit integer is dropped.
void PostPreviewNotification(const unsigned char* pixels, uint32_t width, uint32_t height, bool bVector);
// Called on the trace worker: makes a copy of results, puts it in g_latestTraceResults under its
// mutex, tags it with the current run, then posts "updateVectorization".
void PostVectorizationNotification(const std::vector<TraceResult>& results);
// Called on a worker (codes 1-4) or the main thread (code 0): posts "updateProcessState" with the code.
void PostProcessStateNotification(int32_t state);

// The most recent result delivered by the engine, guarded by g_latestTraceResultsMutex, and the run
// it belongs to. Shared and never changed once delivered, so that the main thread takes it over without
// copying a large result.
extern std::mutex g_latestTraceResultsMutex;
extern std::shared_ptr<const std::vector<TraceResult>> g_latestTraceResults;
extern uint64_t g_latestTraceResultsRun;

// The engine run: renewed each time the engine restarts its preview for a new image or parameter.
// Previews and results posted by an earlier run arrive late on the main thread and are dropped there,
// so an import never shows, or traces from, what was computed for the previous image.
uint64_t currentEngineRun();

// Main thread: while alive, the next wait the engine reports (state 0, on the main thread, after it
// joined the old preview worker and before it starts the new one) renews the engine run.
class EngineRunRenewal {
public:
    EngineRunRenewal();
    ~EngineRunRenewal();
    EngineRunRenewal(const EngineRunRenewal&) = delete;
    EngineRunRenewal& operator=(const EngineRunRenewal&) = delete;
};
