// The parameters a person chooses for a trace: the values the engine accepts and the ones it starts
// with. The engine, the window's controls and `quillmark convert` all read them from here.
#pragma once

#include "TraceImageEngine.h"
#include "TraceResult.h"

#include <cstdint>
#include <vector>

// A whole-number parameter: the smallest and largest accepted value and the value at start-up.
struct TraceParameterRange {
    int32_t minimum;
    int32_t maximum;
    int32_t defaultValue;
};

// Edge mode at start-up; Colour, Colour in grey and black-and-white are the other modes.
constexpr int32_t kTraceTypeDefault = kModeEdge;
// The low threshold of Edge mode's edge detection.
constexpr TraceParameterRange kEdgeModeLowThreshold{1, 255, 60};
// The smoothing strength of the Colour modes.
constexpr TraceParameterRange kColorModeSmoothPara{1, 30, 8};
// The number of colours of the Colour modes; the quantizer's palette holds at most 256.
constexpr TraceParameterRange kColorModeColorNumber{1, 256, 8};
// Stack Scan: each colour layer also covers the darker colours.
constexpr bool kScanStackDefault = true;

// Black-and-white mode, kept transparency and removed background.
// The black-and-white cutoff: a pixel whose grey (0.299 R + 0.587 G + 0.114 B of the picture over
// white) is below it is black. 0 is automatic: Otsu's threshold of the picture's grey levels.
constexpr TraceParameterRange kBlackWhiteCutoff{0, 255, 0};
constexpr int32_t kBlackWhiteCutoffAuto = 0;
// Keep transparency: pixels whose alpha is below kOpaqueAlphaMinimum belong to no layer. Pixel art
// always keeps it.
constexpr bool kKeepTransparencyDefault = false;
constexpr int32_t kOpaqueAlphaMinimum = 128;
// Remove background: the bottom layer of the Colour modes, the one painted first, is not written.
constexpr bool kRemoveBackgroundDefault = false;

// A real-number parameter: the smallest and largest accepted value and the value at start-up.
struct TraceParameterRealRange {
    double minimum;
    double maximum;
    double defaultValue;
};

// Tracing controls, for every mode. Outlines that enclose this many pixels or fewer are dropped.
constexpr TraceParameterRange kSpeckleLimit{0, 1000, 2};
// A vertex whose smoothness alpha (0 … 4/3) exceeds the threshold becomes a corner; 0 makes every
// vertex a corner, so outlines are polygons, and above 4/3 none is.
constexpr TraceParameterRealRange kCornerThreshold{0.0, 1.34, 1.0};
// How far, in pixels, a merged curve may stray from the curves it replaces; 0 merges nothing.
constexpr TraceParameterRealRange kCurveTolerance{0.0, 2.0, 0.2};

// Centreline mode: the tracing controls as it reads them. Strokes shorter than the speckle limit, in
// pixels, are dropped. The curve tolerance X becomes a fitting tolerance of base + perUnit × X
// pixels, so that the default 0.2 fits within one pixel and 0 still leaves room for the skeleton's
// steps.
constexpr double kCenterlineToleranceBase = 0.25;
constexpr double kCenterlineTolerancePerUnit = 3.75;
constexpr double centerlineFitTolerance(double curveTolerance)
{
    return kCenterlineToleranceBase + kCenterlineTolerancePerUnit * curveTolerance;
}

// Precise traces. Precision: the digits after the decimal point of every coordinate written. 0
// writes whole numbers, the tracer's value truncated toward zero; from 1 on the tracer's own
// fractions reach the result and each writer rounds them to that many digits.
constexpr TraceParameterRange kPrecision{0, 3, 0};
// Detail: the tracer sees the picture enlarged this many times by cubic interpolation, and its
// coordinates come back divided by it, so edges fall where the anti-aliasing puts them.
constexpr TraceParameterRange kDetail{1, 4, 1};
// The modes that trace an enlargement at a detail above 1: every mode but Centreline, whose rules
// (pen widths, filled areas, where strokes join) are measured in pixels of the picture it strokes,
// and Pixel art, whose outlines are the pixel edges.
constexpr bool detailActsIn(int32_t traceType)
{
    return traceType != kModeCenterline && traceType != kModePixel;
}
// The precision a detail above 1 brings when none is chosen: whole numbers would undo the detail.
constexpr int32_t kDetailImpliedPrecision = 2;
// The precision Pixel art brings when none is chosen: its whole-number edges then go out as compact
// path data.
constexpr int32_t kPixelImpliedPrecision = 1;

// The largest detail at which a width × height picture, enlarged, still fits the core's size limit
// (width × height × 4 bytes within a signed 32-bit integer); 0 when the picture itself does not.
constexpr int32_t largestDetailFor(int64_t width, int64_t height)
{
    for (int32_t detail = kDetail.maximum; detail >= kDetail.minimum; --detail)
        if (traceImageSizeIsValid(width * detail, height * detail))
            return detail;
    return 0;
}

// Where the Colour modes' palette comes from: the octree's of the smoothed picture (at start-up), a
// clean palette of the regions' colours without their anti-aliased borders, or fixed colours.
enum class PaletteKind : int32_t { Octree, Clean, Fixed };
// A colour of a fixed palette.
struct PaletteColour {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    friend bool operator==(const PaletteColour&, const PaletteColour&) = default;
};
// A fixed palette holds at most as many colours as a layer list can (the quantizer's 256).
constexpr int32_t kFixedPaletteMaximum = 256;
struct PaletteSettings {
    PaletteKind kind = PaletteKind::Octree;
    std::vector<PaletteColour> colours; // Fixed only: 1 to kFixedPaletteMaximum colours
    friend bool operator==(const PaletteSettings&, const PaletteSettings&) = default;
};

// The settings of one trace: the mode and every value the engine is handed before it starts. The
// window and `quillmark convert` both keep theirs in this record.
struct TraceSettings {
    int32_t traceType = kTraceTypeDefault;
    int32_t edgeModeLowThreshold = kEdgeModeLowThreshold.defaultValue;
    int32_t colorModeSmoothPara = kColorModeSmoothPara.defaultValue;
    int32_t colorModeColorNumber = kColorModeColorNumber.defaultValue;
    bool scanStack = kScanStackDefault;
    // Black-and-white mode, kept transparency and removed background.
    int32_t blackWhiteCutoff = kBlackWhiteCutoff.defaultValue;
    bool keepTransparency = kKeepTransparencyDefault;
    bool removeBackground = kRemoveBackgroundDefault;
    // Tracing controls.
    int32_t speckleLimit = kSpeckleLimit.defaultValue;
    double cornerThreshold = kCornerThreshold.defaultValue;
    double curveTolerance = kCurveTolerance.defaultValue;
    // Precise traces.
    int32_t precision = kPrecision.defaultValue;
    int32_t detail = kDetail.defaultValue;
    // The Colour modes' palette.
    PaletteSettings palette;
    friend bool operator==(const TraceSettings&, const TraceSettings&) = default;
};

// Creates an engine with every value of settings and the three callbacks; null when memory runs
// out. Controlling thread, as createTraceImageEngine.
TraceImageEngineHandle createTraceImageEngineWith(const TraceSettings& settings, PreviewCallback previewCallback,
                                                  ResultCallback resultCallback,
                                                  ProcessStateCallback processStateCallback);

// Hands every value of settings to the engine, as its setters would, at once: before the first image
// it only stores them; with an image it restarts the preview once. Controlling thread.
void applyTraceSettings(TraceImageEngineHandle handle, const TraceSettings& settings);

// Hands every value of settings to the engine, as applyTraceSettings does, but starts nothing: a
// running preview and a running trace are cancelled and joined first (state 0 follows each), and the
// preview buffer keeps the last preview. A caller whose last preview completed with settings for which
// samePreview(settings, those) holds may start a trace of it at once; after any other change it starts
// no trace before a later preview. Controlling thread.
void storeTraceSettings(TraceImageEngineHandle handle, const TraceSettings& settings);

// Whether a preview made with a is the one b would make: they differ at most in the values only the
// trace reads (speckle, corners, tolerance and precision). Any thread.
bool samePreview(const TraceSettings& a, const TraceSettings& b);
