// One trace of one image with a fresh engine, driven in the window's calling order.
#pragma once

#include "TraceImageEngine.h"
#include "TraceParameters.h"
#include "TraceParameters.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

// How many traceImageWithEngine calls run at once; further calls wait for one of them to end. Each
// run has an engine, whose callbacks carry no user data, and so a set of callbacks, of its own.
constexpr size_t kMostTraceRunsAtOnce = 64;

// Creates an engine with the settings, hands it the image (setTraceImage), waits for the final
// preview and for the preview worker to finish, starts the trace (startTraceImage), waits for the
// trace worker to finish, takes the delivered list into results and destroys the engine.
// Returns false with a plain reason in error when the engine cannot be created, refuses the image,
// delivers no final preview or no list, or memory runs out; also when stop (may be null) is set
// before the list is delivered, after cancelling the engine's work. The image must stay alive and
// unchanged during the call. Blocks the calling thread; any thread, up to kMostTraceRunsAtOnce at once.
bool traceImageWithEngine(const TraceImage& image, const TraceSettings& settings, std::vector<TraceResult>& results,
                          std::string& error, const std::atomic<bool>* stop = nullptr);

// Wakes every traceImageWithEngine that waits for its engine, so that one whose stop flag is set
// now returns. Call it after setting a stop flag. Any thread.
void wakeTraceRuns();
