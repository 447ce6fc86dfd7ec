#include "TraceRun.h"

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace {

// What the engine's callbacks have reported for one run.
struct RunState {
    bool finalPreview = false;
    bool previewEnded = false;
    bool traceEnded = false;
    bool listDelivered = false;
    bool outOfMemory = false;
    std::vector<TraceResult> results; // written by the trace worker, read once traceEnded is seen
};

// A run's place: its state and whether a run holds it. Every flag is read and written under g_mutex;
// results only as noted in RunState.
struct Slot {
    bool taken = false;
    RunState state;
};

std::mutex g_mutex;
std::condition_variable g_changed;
std::array<Slot, kMostTraceRunsAtOnce> g_slots;

// Preview worker: only the final preview matters here; the bitmap itself is not kept.
void notePreview(size_t slot, bool bVector)
{
    if (!bVector)
        return;
    std::lock_guard lock(g_mutex);
    g_slots[slot].state.finalPreview = true;
}

// Trace worker: copies the delivered list before the engine reuses it. The owner reads it only after
// the state that follows on this thread, so the copy needs no lock.
void noteResult(size_t slot, const std::vector<TraceResult>& results)
{
    RunState& state = g_slots[slot].state;
    bool delivered = false;
    try {
        state.results = results;
        delivered = true;
    } catch (const std::bad_alloc&) {
        state.results.clear();
    }
    std::lock_guard lock(g_mutex);
    state.listDelivered = delivered;
    state.outOfMemory = !delivered;
}

// Worker for codes 1-4, calling thread for 0.
void noteProcessState(size_t slot, int32_t code)
{
    {
        std::lock_guard lock(g_mutex);
        RunState& state = g_slots[slot].state;
        if (code == kStatePreviewEnds)
            state.previewEnded = true;
        else if (code == kStateTraceEnds)
            state.traceEnded = true;
        else
            return;
    }
    g_changed.notify_all();
}

template <size_t S> void onPreview(const unsigned char*, uint32_t, uint32_t, bool bVector)
{
    notePreview(S, bVector);
}

template <size_t S> void onResult(const std::vector<TraceResult>& results)
{
    noteResult(S, results);
}

template <size_t S> void onProcessState(int32_t code)
{
    noteProcessState(S, code);
}

struct SlotCallbacks {
    PreviewCallback preview;
    ResultCallback result;
    ProcessStateCallback processState;
};

template <size_t... S> constexpr std::array<SlotCallbacks, sizeof...(S)> callbacksOf(std::index_sequence<S...>)
{
    return {{{onPreview<S>, onResult<S>, onProcessState<S>}...}};
}

constexpr std::array<SlotCallbacks, kMostTraceRunsAtOnce> kCallbacks
    = callbacksOf(std::make_index_sequence<kMostTraceRunsAtOnce>());

bool stopped(const std::atomic<bool>* stop)
{
    return stop != nullptr && stop->load();
}

// A slot held for one run, freed when the run ends (after its engine is gone).
class SlotHold {
public:
    // Waits for a free slot; holds none when stop is set first.
    explicit SlotHold(const std::atomic<bool>* stop)
    {
        std::unique_lock lock(g_mutex);
        for (;;) {
            if (stopped(stop))
                return;
            for (size_t i = 0; i < g_slots.size(); ++i) {
                if (!g_slots[i].taken) {
                    g_slots[i].taken = true;
                    g_slots[i].state = RunState();
                    m_index = i;
                    return;
                }
            }
            g_changed.wait(lock);
        }
    }
    ~SlotHold()
    {
        if (!held())
            return;
        {
            std::lock_guard lock(g_mutex);
            g_slots[m_index].taken = false;
            g_slots[m_index].state = RunState();
        }
        g_changed.notify_all();
    }
    SlotHold(const SlotHold&) = delete;
    SlotHold& operator=(const SlotHold&) = delete;

    bool held() const { return m_index < g_slots.size(); }
    size_t index() const { return m_index; }

private:
    size_t m_index = g_slots.size();
};

// Blocks until the slot's flag is set by a callback or stop is set; true for the flag.
bool waitFor(size_t slot, bool RunState::*flag, const std::atomic<bool>* stop)
{
    std::unique_lock lock(g_mutex);
    g_changed.wait(lock, [&] { return g_slots[slot].state.*flag || stopped(stop); });
    return g_slots[slot].state.*flag;
}

bool stateFlag(size_t slot, bool RunState::*flag)
{
    std::lock_guard lock(g_mutex);
    return g_slots[slot].state.*flag;
}

struct EngineDeleter {
    void operator()(TraceImageEngine* engine) const { destroyTraceImageEngine(engine); }
};

const char* const kStopped = "stopped";

} // namespace

bool traceImageWithEngine(const TraceImage& image, const TraceSettings& settings, std::vector<TraceResult>& results,
                          std::string& error, const std::atomic<bool>* stop)
{
    const SlotHold slot(stop);
    if (!slot.held()) {
        error = kStopped;
        return false;
    }
    const size_t s = slot.index();
    const SlotCallbacks& callbacks = kCallbacks[s];
    std::unique_ptr<TraceImageEngine, EngineDeleter> engine(
        createTraceImageEngineWith(settings, callbacks.preview, callbacks.result, callbacks.processState));
    if (!engine) {
        error = "not enough memory to trace";
        return false;
    }
    if (!setTraceImage(engine.get(), image)) {
        error = "not enough memory to trace an image of this size";
        return false;
    }
    if (!waitFor(s, &RunState::previewEnded, stop)) {
        error = kStopped;
        return false;
    }
    // Without a final preview that was not stopped, its memory ran out.
    if (!stateFlag(s, &RunState::finalPreview)) {
        error = "not enough memory to preview an image of this size";
        return false;
    }
    startTraceImage(engine.get());
    if (!waitFor(s, &RunState::traceEnded, stop)) {
        error = kStopped;
        return false;
    }
    engine.reset();

    if (!stateFlag(s, &RunState::listDelivered)) {
        // Nothing here stops the engine, so a trace that ends without a list ran out of memory.
        error = stateFlag(s, &RunState::outOfMemory) ? "not enough memory for the traced outlines"
                                                     : "not enough memory to trace an image of this size";
        return false;
    }
    results = std::move(g_slots[s].state.results);
    return true;
}

void wakeTraceRuns()
{
    // Taking the lock orders the wake after a waiter's test of its stop flag.
    {
        std::lock_guard lock(g_mutex);
    }
    g_changed.notify_all();
}
