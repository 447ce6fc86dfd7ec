// The engine's handle functions and its two joinable worker threads.
#include "engine/EngineState.h"

#include "support/BlockCache.h"
#include "Core.h"
#include "support/CachedMatAllocator.h"
#include "support/MemoryWarmer.h"
#include "quantize/ImageMaps.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <exception>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>
#include <sys/resource.h>
#include <utility>

void reportProcessState(TraceImageEngine* engine, int32_t state)
{
    if (engine->m_processStateCallback)
        engine->m_processStateCallback(state);
}

namespace {

// Runs one stage of a worker. Memory that runs out inside it (an allocation that throws, or the
// matrix library's own out-of-memory error) ends the stage as a failed allocation does: it delivers
// nothing, and the worker still reports its end. Any other error of the libraries means the same
// here, as no exception may leave a worker: the matrix library's thread pool, for one, throws when
// the process may not start another thread (a capped address space).
void runStage(void (*stage)(TraceImageEngine*), TraceImageEngine* engine)
{
    try {
        stage(engine);
    } catch (const std::exception&) {
    }
}

// Under a capped address space the matrix library's loops run on the calling thread: its thread pool
// ends the process when it cannot start a thread, which such a cap makes likely (a stack and a heap
// arena for each). The stages split their own work in two halves all the same.
void keepMatrixLoopsOnCallingThreadUnderAddressCap()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct rlimit limit;
        if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            cv::setNumThreads(0);
    });
}

void* previewThreadMain(void* argument)
{
    auto* engine = static_cast<TraceImageEngine*>(argument);
    if (isCancelled(engine->m_bCancelPreview))
        return nullptr;
    reportProcessState(engine, kStatePreviewBegins);
    switch (engine->m_traceType) {
    case kModeEdge:
        runStage(previewWithEdgeMode, engine);
        break;
    case kModeColor:
    case kModeColorGray:
    case kModePixel:
        runStage(previewWithColorMode, engine);
        break;
    case kModeBlackWhite:
    case kModeCenterline:
        // The centreline mode strokes the black-and-white picture, so it previews it.
        runStage(previewWithBlackWhiteMode, engine);
        break;
    default:
        break;
    }
    reportProcessState(engine, kStatePreviewEnds);
    // The run's temporaries go back to the system after its end is reported, while a trace may start.
    blockCacheRelease();
    return nullptr;
}

void* traceThreadMain(void* argument)
{
    auto* engine = static_cast<TraceImageEngine*>(argument);
    if (isCancelled(engine->m_bCancelTraceImage))
        return nullptr;
    reportProcessState(engine, kStateTraceBegins);
    switch (engine->m_traceType) {
    case kModeEdge:
        runStage(traceImageWithEdgeMode, engine);
        break;
    case kModeColor:
    case kModeColorGray:
    case kModePixel:
        runStage(traceImageWithColorMode, engine);
        break;
    case kModeBlackWhite:
        runStage(traceImageWithBlackWhiteMode, engine);
        break;
    case kModeCenterline:
        traceImageWithCenterlineMode(engine);
        break;
    default:
        break;
    }
    reportProcessState(engine, kStateTraceEnds);
    blockCacheRelease();
    return nullptr;
}

// Clears the worker's cancel flag and starts its thread. A thread that cannot be created (the process
// may start no more: its address space or its stack limit is spent) ends the work as memory running
// out does: the worker's begin and end are reported, with nothing delivered between them.
void startWorker(TraceImageEngine* engine, std::atomic<bool>& cancel, pthread_t& thread, void* (*threadMain)(void*),
                 int32_t beginState, int32_t endState)
{
    cancel.store(false);
    thread = 0;
    if (pthread_create(&thread, nullptr, threadMain, engine) == 0)
        return;
    std::fputs("pthread_create fail\n", stdout);
    std::fflush(stdout);
    thread = 0;
    reportProcessState(engine, beginState);
    reportProcessState(engine, endState);
}

// Asks the worker to stop, joins it if one was started, and reports state 0 in every case.
void waitWorker(TraceImageEngine* engine, std::atomic<bool>& cancel, pthread_t& thread)
{
    cancel.store(true);
    if (thread != 0) {
        int nRet = pthread_join(thread, nullptr);
        CORE_ASSERT(nRet == 0, "nRet == 0");
    }
    thread = 0;
    reportProcessState(engine, kStateWaitFinished);
}

void previewWithThread(TraceImageEngine* engine)
{
    startWorker(engine, engine->m_bCancelPreview, engine->m_thrIdPreview, previewThreadMain, kStatePreviewBegins,
                kStatePreviewEnds);
}

void traceImageWithThread(TraceImageEngine* engine)
{
    startWorker(engine, engine->m_bCancelTraceImage, engine->m_thrIdTraceImage, traceThreadMain, kStateTraceBegins,
                kStateTraceEnds);
}

void waitPreviewThreadFinished(TraceImageEngine* engine)
{
    waitWorker(engine, engine->m_bCancelPreview, engine->m_thrIdPreview);
}

void waitTraceImageThreadFinished(TraceImageEngine* engine)
{
    waitWorker(engine, engine->m_bCancelTraceImage, engine->m_thrIdTraceImage);
}

// Every parameter setter: with an image, restart the preview once around store(); before it, only store.
template <typename Store> void changeParameters(TraceImageEngine* engine, const Store& store)
{
    if (engine->m_traceImage.pImage == nullptr) {
        store();
        return;
    }
    waitPreviewThreadFinished(engine);
    store();
    previewWithThread(engine);
}

template <typename Value> void setParameter(TraceImageEngine* engine, Value TraceImageEngine::*field, Value value)
{
    changeParameters(engine, [&] { engine->*field = value; });
}

} // namespace

void prepareTraceImageMemory(int32_t traceType, int32_t width, int32_t height, const std::atomic<bool>* stop)
{
    if (!traceImageSizeIsValid(width, height))
        return;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Colour: the intermediate picture (four bytes a pixel) and the quantizer's map (three). Edge: the
    // blurred picture and the edge map the detector writes beside it (one byte a pixel each).
    if (traceType == kModeColor || traceType == kModeColorGray || traceType == kModePixel)
        MemoryWarmer::forBlockCache(7 * pixels).warmHere(stop);
    else if (traceType == kModeEdge)
        MemoryWarmer::forBlockCache(2 * pixels).warmHere(stop);
}

TraceImageEngineHandle createTraceImageEngine(int32_t traceType, int32_t edgeModeLowThreshold,
                                              int32_t colorModeSmoothPara, int32_t colorModeColorNumber, bool scanStack,
                                              PreviewCallback previewCallback, ResultCallback resultCallback,
                                              ProcessStateCallback processStateCallback)
{
    auto* engine = new (std::nothrow) TraceImageEngine;
    if (!engine)
        return nullptr;
    useBlockCacheForMatrices();
    keepMatrixLoopsOnCallingThreadUnderAddressCap();
    engine->m_traceType = traceType;
    engine->m_nEdgeModeLowThreshold = edgeModeLowThreshold;
    engine->m_nColorModeSmoothPara = colorModeSmoothPara;
    engine->m_nColorModeColorNumber = colorModeColorNumber;
    engine->m_bScanStack = scanStack;
    engine->m_previewCallback = previewCallback;
    engine->m_resultCallback = resultCallback;
    engine->m_processStateCallback = processStateCallback;
    return engine;
}

void destroyTraceImageEngine(TraceImageEngineHandle engine)
{
    if (!engine)
        return;
    waitPreviewThreadFinished(engine);
    waitTraceImageThreadFinished(engine);
    if (engine->m_iMap)
        engine->m_iMap->destroy(engine->m_iMap);
    delete engine;
    blockCacheRelease();
}

bool setTraceImage(TraceImageEngineHandle engine, TraceImage image)
{
    if (image.pImage == nullptr || !traceImageSizeIsValid(image.nWidth, image.nHeight))
        return false;
    // The new preview buffer is obtained before anything changes, so a refusal leaves the engine
    // with its previous image, preview and running work.
    PreviewBuffer preview = PreviewBuffer::white(image.nWidth, image.nHeight);
    if (preview.empty())
        return false;

    waitPreviewThreadFinished(engine);
    engine->m_traceImage = image;
    engine->m_preview = std::move(preview);
    previewWithThread(engine);
    return true;
}

void setTraceType(TraceImageEngineHandle engine, int32_t traceType)
{
    setParameter(engine, &TraceImageEngine::m_traceType, traceType);
}

void setEdgeModeLowThreshold(TraceImageEngineHandle engine, int32_t threshold)
{
    setParameter(engine, &TraceImageEngine::m_nEdgeModeLowThreshold, threshold);
}

void setColorModeSmoothPara(TraceImageEngineHandle engine, int32_t smoothPara)
{
    setParameter(engine, &TraceImageEngine::m_nColorModeSmoothPara, smoothPara);
}

void setColorModeColorNumber(TraceImageEngineHandle engine, int32_t colorNumber)
{
    setParameter(engine, &TraceImageEngine::m_nColorModeColorNumber, colorNumber);
}

void setScanStack(TraceImageEngineHandle engine, bool scanStack)
{
    setParameter(engine, &TraceImageEngine::m_bScanStack, scanStack);
}

void setBlackWhiteCutoff(TraceImageEngineHandle engine, int32_t cutoff)
{
    setParameter(engine, &TraceImageEngine::m_nBlackWhiteCutoff, cutoff);
}

int32_t blackWhiteCutoffUsed(TraceImageEngineHandle engine)
{
    return engine->m_nCutoffUsed.load();
}

void setKeepTransparency(TraceImageEngineHandle engine, bool keepTransparency)
{
    setParameter(engine, &TraceImageEngine::m_bKeepTransparency, keepTransparency);
}

void setRemoveBackground(TraceImageEngineHandle engine, bool removeBackground)
{
    setParameter(engine, &TraceImageEngine::m_bRemoveBackground, removeBackground);
}

namespace {

int32_t inRange(int32_t value, const TraceParameterRange& range)
{
    return std::clamp(value, range.minimum, range.maximum);
}

double inRange(double value, const TraceParameterRealRange& range)
{
    return std::isnan(value) ? range.defaultValue : std::clamp(value, range.minimum, range.maximum);
}

} // namespace

void setSpeckleLimit(TraceImageEngineHandle engine, int32_t speckleLimit)
{
    setParameter(engine, &TraceImageEngine::m_nSpeckleLimit, inRange(speckleLimit, kSpeckleLimit));
}

void setCornerThreshold(TraceImageEngineHandle engine, double cornerThreshold)
{
    setParameter(engine, &TraceImageEngine::m_dCornerThreshold, inRange(cornerThreshold, kCornerThreshold));
}

void setCurveTolerance(TraceImageEngineHandle engine, double curveTolerance)
{
    setParameter(engine, &TraceImageEngine::m_dCurveTolerance, inRange(curveTolerance, kCurveTolerance));
}

void setPrecision(TraceImageEngineHandle engine, int32_t precision)
{
    setParameter(engine, &TraceImageEngine::m_nPrecision, inRange(precision, kPrecision));
}

void setDetail(TraceImageEngineHandle engine, int32_t detail)
{
    setParameter(engine, &TraceImageEngine::m_nDetail, inRange(detail, kDetail));
}

namespace {

// A fixed palette without colours, or with more than a layer list holds, is the octree's.
PaletteSettings usablePalette(const PaletteSettings& palette)
{
    const bool usable = palette.kind != PaletteKind::Fixed
        || (!palette.colours.empty() && palette.colours.size() <= static_cast<size_t>(kFixedPaletteMaximum));
    return usable ? palette : PaletteSettings{};
}

} // namespace

void setPalette(TraceImageEngineHandle engine, const PaletteSettings& palette)
{
    setParameter(engine, &TraceImageEngine::m_palette, usablePalette(palette));
}

namespace {

void storeSettings(TraceImageEngine* engine, const TraceSettings& settings)
{
    engine->m_traceType = settings.traceType;
    engine->m_nEdgeModeLowThreshold = settings.edgeModeLowThreshold;
    engine->m_nColorModeSmoothPara = settings.colorModeSmoothPara;
    engine->m_nColorModeColorNumber = settings.colorModeColorNumber;
    engine->m_bScanStack = settings.scanStack;
    engine->m_nBlackWhiteCutoff = settings.blackWhiteCutoff;
    engine->m_bKeepTransparency = settings.keepTransparency;
    engine->m_bRemoveBackground = settings.removeBackground;
    engine->m_nSpeckleLimit = inRange(settings.speckleLimit, kSpeckleLimit);
    engine->m_dCornerThreshold = inRange(settings.cornerThreshold, kCornerThreshold);
    engine->m_dCurveTolerance = inRange(settings.curveTolerance, kCurveTolerance);
    engine->m_nPrecision = inRange(settings.precision, kPrecision);
    engine->m_nDetail = inRange(settings.detail, kDetail);
    engine->m_palette = usablePalette(settings.palette);
}

// The settings without the values only the trace reads.
TraceSettings previewPart(TraceSettings settings)
{
    const TraceSettings defaults;
    settings.speckleLimit = defaults.speckleLimit;
    settings.cornerThreshold = defaults.cornerThreshold;
    settings.curveTolerance = defaults.curveTolerance;
    settings.precision = defaults.precision;
    return settings;
}

} // namespace

void applyTraceSettings(TraceImageEngineHandle engine, const TraceSettings& settings)
{
    changeParameters(engine, [&] { storeSettings(engine, settings); });
}

void storeTraceSettings(TraceImageEngineHandle engine, const TraceSettings& settings)
{
    waitPreviewThreadFinished(engine);
    waitTraceImageThreadFinished(engine);
    storeSettings(engine, settings);
}

bool samePreview(const TraceSettings& a, const TraceSettings& b)
{
    return previewPart(a) == previewPart(b);
}

void startTraceImage(TraceImageEngineHandle engine)
{
    waitTraceImageThreadFinished(engine);
    traceImageWithThread(engine);
}

void cancelTraceImage(TraceImageEngineHandle engine)
{
    waitTraceImageThreadFinished(engine);
}

void cancelPreview(TraceImageEngineHandle engine)
{
    waitPreviewThreadFinished(engine);
}
