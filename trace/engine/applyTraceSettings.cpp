// An engine made with one record of trace settings: the window and the command line both use it.
#include "TraceParameters.h"

TraceImageEngineHandle createTraceImageEngineWith(const TraceSettings& settings, PreviewCallback previewCallback,
                                                  ResultCallback resultCallback,
                                                  ProcessStateCallback processStateCallback)
{
    TraceImageEngineHandle engine = createTraceImageEngine(
        settings.traceType, settings.edgeModeLowThreshold, settings.colorModeSmoothPara, settings.colorModeColorNumber,
        settings.scanStack, previewCallback, resultCallback, processStateCallback);
    if (engine)
        applyTraceSettings(engine, settings);
    return engine;
}
