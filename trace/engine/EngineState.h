// The engine record and the stage functions its workers run; private to the engine.
#pragma once

#include "Core.h"
#include "TraceImageEngine.h"
#include "TraceParameters.h"
#include "support/PreviewBuffer.h"

#include <opencv2/core.hpp>
#include <pthread.h>

#include <atomic>
#include <cstddef>

struct IndexedMap;

struct TraceImageEngine {
    TraceImage m_traceImage; // borrowed source image
    int32_t m_traceType = kTraceTypeDefault;
    int32_t m_nEdgeModeLowThreshold = kEdgeModeLowThreshold.defaultValue;
    int32_t m_nColorModeSmoothPara = kColorModeSmoothPara.defaultValue;
    int32_t m_nColorModeColorNumber = kColorModeColorNumber.defaultValue;
    bool m_bScanStack = kScanStackDefault;
    // Black-and-white mode, kept transparency and removed background.
    int32_t m_nBlackWhiteCutoff = kBlackWhiteCutoff.defaultValue;
    bool m_bKeepTransparency = kKeepTransparencyDefault;
    bool m_bRemoveBackground = kRemoveBackgroundDefault;

    // Tracing controls, read by the trace stage.
    int32_t m_nSpeckleLimit = kSpeckleLimit.defaultValue;
    double m_dCornerThreshold = kCornerThreshold.defaultValue;
    double m_dCurveTolerance = kCurveTolerance.defaultValue;
    // Precise traces, read by the trace stage.
    int32_t m_nPrecision = kPrecision.defaultValue;
    int32_t m_nDetail = kDetail.defaultValue;
    // The Colour modes' palette, read by the Colour preview.
    PaletteSettings m_palette;

    pthread_t m_thrIdPreview = 0;    // 0: no preview worker waiting to be joined
    pthread_t m_thrIdTraceImage = 0; // 0: no trace worker waiting to be joined
    std::atomic<bool> m_bCancelPreview{false};
    std::atomic<bool> m_bCancelTraceImage{false};

    PreviewCallback m_previewCallback = nullptr;
    ResultCallback m_resultCallback = nullptr;
    ProcessStateCallback m_processStateCallback = nullptr;

    PreviewBuffer m_preview; // same size as the source image; white for a new image
    // Owned; index map of the last colour quantization, one byte a pixel (quantize/ByteIndexedMap.h).
    IndexedMap* m_iMap = nullptr;
    // With kept transparency, the pixels of m_pOpaquePixelsMap's image that may belong to a layer,
    // made by the Colour preview for the trace.
    BitmapOwner m_pOpaquePixels;
    const IndexedMap* m_pOpaquePixelsMap = nullptr;
    // Detail above 1 only: the smoothed picture seen on white that m_pDetailSourceMap was quantized
    // from, kept by the Colour preview for the trace to enlarge.
    RgbMapOwner m_pDetailSource;
    const IndexedMap* m_pDetailSourceMap = nullptr;
    // Where a detailed trace cuts the enlarged grey: the cutoff of the last complete black-and-white
    // preview, or with the automatic cutoff the middle of the two classes it separated.
    int32_t m_nEnlargedCutoff = 0;
    // The cutoff the newest black-and-white preview cut at, read by the controlling thread.
    std::atomic<int32_t> m_nCutoffUsed{0};
};

// Reports a process state code when a callback is installed.
void reportProcessState(TraceImageEngine* engine, int32_t state);

// Whether the transparent pixels belong to no layer: with kept transparency, and always in Pixel art.
inline bool keepsTransparency(const TraceImageEngine* engine)
{
    return engine->m_bKeepTransparency || engine->m_traceType == kModePixel;
}

// Preview stages, run on the preview worker.
void previewWithEdgeMode(TraceImageEngine* engine);
void previewWithColorMode(TraceImageEngine* engine);
void previewWithBlackWhiteMode(TraceImageEngine* engine);

// Trace stages, run on the trace worker.
void traceImageWithEdgeMode(TraceImageEngine* engine);
void traceImageWithColorMode(TraceImageEngine* engine);
void traceImageWithBlackWhiteMode(TraceImageEngine* engine);

// Centreline mode: the preview is the black-and-white mode's; the trace is the strokes of its black.
void traceImageWithCenterlineMode(TraceImageEngine* engine);
