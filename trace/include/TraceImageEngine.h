// The trace engine: the computing core's single entry point, reached through an opaque handle.
//
// Every function here is called from one controlling thread (the application's main thread),
// never concurrently. Previews and traces run on the engine's own worker threads and report
// through the three callbacks below.
#pragma once

#include "TraceResult.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Process state codes reported through ProcessStateCallback.
enum TraceProcessState : int32_t {
    kStateWaitFinished = 0,  // a wait for a worker has finished (controlling thread)
    kStatePreviewBegins = 1, // preview worker
    kStatePreviewEnds = 2,   // preview worker, completed or cancelled
    kStateTraceBegins = 3,   // trace worker
    kStateTraceEnds = 4,     // trace worker, completed or cancelled
};

// Modes of m_traceType.
enum TraceMode : int32_t {
    kModeEdge = 2,
    kModeColor = 4,
    kModeColorGray = 5,
    kModeBlackWhite = 6,
    // Single strokes down the middle of the ink of the black-and-white picture.
    kModeCenterline = 7,
    // Pixel art: each colour of the picture its own layer, outlined along the pixel edges.
    kModePixel = 8,
};

// Called on the preview worker with a width × height RGBA bitmap, valid only during the call.
// bVector is true for a run's final preview and false for the intermediate smoothed picture.
typedef void (*PreviewCallback)(const unsigned char* pixels, uint32_t width, uint32_t height, bool bVector);
// Called on the trace worker with a completed trace; the list is valid only during the call.
typedef void (*ResultCallback)(const std::vector<TraceResult>& results);
// Called on a worker for codes 1-4 and on the controlling thread for code 0.
typedef void (*ProcessStateCallback)(int32_t state);

struct TraceImageEngine;
struct PaletteSettings;
typedef TraceImageEngine* TraceImageEngineHandle;

// Creates an engine without image and without workers; starts and reports nothing.
// Returns null when memory runs out.
TraceImageEngineHandle createTraceImageEngine(int32_t traceType, int32_t edgeModeLowThreshold,
                                              int32_t colorModeSmoothPara, int32_t colorModeColorNumber, bool scanStack,
                                              PreviewCallback previewCallback, ResultCallback resultCallback,
                                              ProcessStateCallback processStateCallback);

// Cancels and joins both workers (state 0 is reported twice), then releases the engine.
// No callback runs after it returns. The source image is not touched.
void destroyTraceImageEngine(TraceImageEngineHandle handle);

// Replaces the source image (borrowed: it must stay alive and unchanged until its successor is set
// or the engine is destroyed) and starts a new preview. Returns false, keeping the previous image,
// preview and state, when the image is null, its size is outside 1 × 1 … width × height × 4 ≤ 2^31 − 1,
// or the preview buffer cannot be allocated.
bool setTraceImage(TraceImageEngineHandle handle, TraceImage image);

// Optional, any thread, without an engine: has the memory that the first steps of a preview of a
// width × height image in the given mode take prepared now, so that a caller can have it done on a
// spare core while it decodes the image, instead of the preview waiting for the system to hand out
// fresh pages. Stops after the part under way once stop (may be null) is set, for a caller whose
// image is decoded before the memory is ready. Does nothing for sizes outside the limit or other modes.
void prepareTraceImageMemory(int32_t traceType, int32_t width, int32_t height, const std::atomic<bool>* stop = nullptr);

// Memory: for callers that run several engines at once and must stay within the memory there is.
// About how many bytes a preview and a trace of a width × height image in the given mode take at
// their peak, the borrowed source image not counted: the preview buffer, the stages' temporaries and
// the tables every run has; a detail above 1 (setDetail) adds the trace of the enlarged picture. 0 for
// sizes outside the limit. Any thread.
size_t traceImagePeakBytes(int32_t traceType, int32_t width, int32_t height, int32_t detail = 1);

// Parameter setters: with an image present they cancel and join the preview, store the value and
// restart the preview; before the first image they only store the value.
void setTraceType(TraceImageEngineHandle handle, int32_t traceType);
void setEdgeModeLowThreshold(TraceImageEngineHandle handle, int32_t threshold);
void setColorModeSmoothPara(TraceImageEngineHandle handle, int32_t smoothPara);
void setColorModeColorNumber(TraceImageEngineHandle handle, int32_t colorNumber);
void setScanStack(TraceImageEngineHandle handle, bool scanStack);

// Black-and-white mode, kept transparency and removed background, set as the parameters above.
// The black-and-white cutoff: pixels whose grey is below it are black; 0 is automatic (Otsu's
// threshold of the picture's grey levels).
void setBlackWhiteCutoff(TraceImageEngineHandle handle, int32_t cutoff);
// The cutoff the newest black-and-white or line art preview cut at: the one set, or the automatic one
// it chose. It is stored before that preview is delivered; 0 before the first. Any thread.
int32_t blackWhiteCutoffUsed(TraceImageEngineHandle handle);
// Colour and black-and-white modes: transparent pixels belong to no layer and take no palette colour.
void setKeepTransparency(TraceImageEngineHandle handle, bool keepTransparency);
// Colour modes: the bottom layer, the lightest, is left out of the list.
void setRemoveBackground(TraceImageEngineHandle handle, bool removeBackground);

// Tracing controls, for every mode, set like the parameters above; each value is brought into its
// range in TraceParameters.h (a value that is not a number becomes the default).
// Outlines that enclose speckleLimit pixels or fewer are dropped.
void setSpeckleLimit(TraceImageEngineHandle handle, int32_t speckleLimit);
// A vertex whose alpha is greater than the threshold becomes a corner; 0 makes every vertex one.
void setCornerThreshold(TraceImageEngineHandle handle, double cornerThreshold);
// How far a merged curve may stray from the curves it replaces; 0 merges nothing.
void setCurveTolerance(TraceImageEngineHandle handle, double curveTolerance);

// Precise traces, set like the parameters above and brought into their ranges in TraceParameters.h.
// Precision 0 delivers whole-number coordinates (the tracer's values truncated toward zero); from 1 on
// the tracer's fractions are delivered as they are and the writers round them.
void setPrecision(TraceImageEngineHandle handle, int32_t precision);
// The picture is traced enlarged detail times (every mode but Centreline; Edge mode its preview) and its
// coordinates divided by detail; a detail at which the enlargement would pass the size limit traces at
// the largest that fits (largestDetailFor).
void setDetail(TraceImageEngineHandle handle, int32_t detail);

// The Colour modes' palette, set like the parameters above: the octree's, the clean palette or fixed
// colours (PaletteSettings in TraceParameters.h); a fixed palette without colours, or with more than
// kFixedPaletteMaximum, is the octree's.
void setPalette(TraceImageEngineHandle handle, const PaletteSettings& palette);

// Cancels and joins a running trace (its list is dropped), then starts a new trace of the last preview.
void startTraceImage(TraceImageEngineHandle handle);
// Cancels and joins a running trace; reports state 0 in every case.
void cancelTraceImage(TraceImageEngineHandle handle);

// Stopping a preview.
// Cancels and joins a running preview; a preview that had begun reports state 2 first, and state 0
// follows in every case. No preview bitmap is delivered once it returns. The preview buffer may then
// hold part of the stopped run, so the caller starts no trace before a later preview has completed;
// the next image or parameter setter starts a new preview as usual.
void cancelPreview(TraceImageEngineHandle handle);
