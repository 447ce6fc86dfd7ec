// One record of trace settings handed to the engine: the window and the command line both use it.
#include "TraceParameters.h"

// Makes an engine from one settings record. Creation itself takes just five of the fields; the
// others, from the black-and-white cutoff to the palette, reach the engine through
// applyTraceSettings, which also works alone on an engine that already exists.
TraceImageEngineHandle createTraceImageEngineWith(const TraceSettings& settings, PreviewCallback previewCallback,
                                                  ResultCallback resultCallback,
                                                  ProcessStateCallback processStateCallback)
{
    TraceImageEngineHandle engine = createTraceImageEngine(
        settings.traceType, settings.edgeModeLowThreshold, settings.colorModeSmoothPara, settings.colorModeColorNumber,
        settings.scanStack, previewCallback, resultCallback, processStateCallback);
    // A failed creation skips the setters, and the null handle goes back to the caller, who has to
    // test it.
    if (engine)
        applyTraceSettings(engine, settings);
    return engine;
}

// Sends the five creation values again, so an engine made earlier with other values also ends up
// matching this record. The handle is not tested here.
void applyTraceSettings(TraceImageEngineHandle engine, const TraceSettings& settings)
{
    setTraceType(engine, settings.traceType);
    setEdgeModeLowThreshold(engine, settings.edgeModeLowThreshold);
    setColorModeSmoothPara(engine, settings.colorModeSmoothPara);
    setColorModeColorNumber(engine, settings.colorModeColorNumber);
    setScanStack(engine, settings.scanStack);
    setBlackWhiteCutoff(engine, settings.blackWhiteCutoff);
    setKeepTransparency(engine, settings.keepTransparency);
    setRemoveBackground(engine, settings.removeBackground);
    setSpeckleLimit(engine, settings.speckleLimit);
    setCornerThreshold(engine, settings.cornerThreshold);
    setCurveTolerance(engine, settings.curveTolerance);
    setPrecision(engine, settings.precision);
    setDetail(engine, settings.detail);
    setPalette(engine, settings.palette);
}
