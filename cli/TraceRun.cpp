#include "TraceRun.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

namespace {

// What the engine's callbacks have reported for the current run. The callbacks carry no user data,
// so the run's state is file-wide; g_oneRunAtATime keeps two runs from sharing it.
struct RunState {
    bool finalPreview = false;
    bool previewEnded = false;
    bool traceEnded = false;
    bool listDelivered = false;
    bool outOfMemory = false;
    std::vector<TraceResult> results;
};

std::mutex g_oneRunAtATime;
std::mutex g_stateMutex;
std::condition_variable g_stateChanged;
RunState g_state;

// Preview worker: only the final preview matters here; the bitmap itself is not kept.
void onPreview(const unsigned char*, uint32_t, uint32_t, bool bVector)
{
    if (!bVector)
        return;
    std::lock_guard lock(g_stateMutex);
    g_state.finalPreview = true;
}

// Trace worker: copies the delivered list before the engine reuses it.
void onResult(const std::vector<TraceResult>& results)
{
    std::lock_guard lock(g_stateMutex);
    try {
        g_state.results = results;
        g_state.listDelivered = true;
    } catch (const std::bad_alloc&) {
        g_state.results.clear();
        g_state.outOfMemory = true;
    }
}

// Worker for codes 1-4, calling thread for 0.
void onProcessState(int32_t state)
{
    {
        std::lock_guard lock(g_stateMutex);
        if (state == kStatePreviewEnds)
            g_state.previewEnded = true;
        else if (state == kStateTraceEnds)
            g_state.traceEnded = true;
        else
            return;
    }
    g_stateChanged.notify_all();
}

// Blocks until the flag is set by a callback.
void waitFor(bool RunState::*flag)
{
    std::unique_lock lock(g_stateMutex);
    g_stateChanged.wait(lock, [flag] { return g_state.*flag; });
}

bool stateFlag(bool RunState::*flag)
{
    std::lock_guard lock(g_stateMutex);
    return g_state.*flag;
}

struct EngineDeleter {
    void operator()(TraceImageEngine* engine) const { destroyTraceImageEngine(engine); }
};

} // namespace

bool traceImageWithEngine(const TraceImage& image, const TraceSettings& settings, std::vector<TraceResult>& results,
                          std::string& error)
{
    std::lock_guard oneRun(g_oneRunAtATime);
    {
        std::lock_guard lock(g_stateMutex);
        g_state = RunState();
    }
    std::unique_ptr<TraceImageEngine, EngineDeleter> engine(
        createTraceImageEngine(settings.traceType, settings.edgeModeLowThreshold, settings.colorModeSmoothPara,
                               settings.colorModeColorNumber, settings.scanStack, onPreview, onResult, onProcessState));
    if (!engine) {
        error = "not enough memory to trace";
        return false;
    }
    // Before the image, the setters only store their values.
    setBlackWhiteCutoff(engine.get(), settings.blackWhiteCutoff);
    setKeepTransparency(engine.get(), settings.keepTransparency);
    setRemoveBackground(engine.get(), settings.removeBackground);
    setSpeckleLimit(engine.get(), settings.speckleLimit);
    setCornerThreshold(engine.get(), settings.cornerThreshold);
    setCurveTolerance(engine.get(), settings.curveTolerance);
    if (!setTraceImage(engine.get(), image)) {
        error = "not enough memory to trace an image of this size";
        return false;
    }
    waitFor(&RunState::previewEnded);
    // Nothing cancels the preview here: without a final preview, its memory ran out.
    if (!stateFlag(&RunState::finalPreview)) {
        error = "not enough memory to preview an image of this size";
        return false;
    }
    startTraceImage(engine.get());
    waitFor(&RunState::traceEnded);
    engine.reset();

    std::lock_guard lock(g_stateMutex);
    if (g_state.outOfMemory || !g_state.listDelivered) {
        error = g_state.outOfMemory ? "not enough memory for the traced outlines" : "the trace delivered no outlines";
        g_state = RunState();
        return false;
    }
    results = std::move(g_state.results);
    g_state = RunState();
    return true;
}
