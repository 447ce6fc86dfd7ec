// The presets' values were chosen with bench/rate_distortion.py and bench/presets.sh on the sample
// pictures: each lowers the error against today's defaults at no more bytes, or far fewer bytes at
// a like error, on its kind of picture.
#include "TracePresets.h"

namespace {

// Flat colour art: the clean palette (up to 16 of the regions' own colours, none to anti-aliasing),
// fractions kept, specks up to 4 pixels dropped and curves merged a little more.
TraceSettings flatColourArt()
{
    TraceSettings settings;
    settings.traceType = kModeColor;
    settings.colorModeColorNumber = 16;
    settings.palette.kind = PaletteKind::Clean;
    settings.precision = 1;
    settings.speckleLimit = 4;
    settings.curveTolerance = 0.3;
    return settings;
}

// Photographs: the octree's 16 colours of the smoothed picture, fractions kept, specks up to 8
// pixels dropped and curves merged within half a pixel.
TraceSettings photograph()
{
    TraceSettings settings;
    settings.traceType = kModeColor;
    settings.colorModeColorNumber = 16;
    settings.precision = 1;
    settings.speckleLimit = 8;
    settings.curveTolerance = 0.5;
    return settings;
}

// Scans and drawings in black and white: the grey picture traced enlarged twice, fractions kept.
TraceSettings lineArt()
{
    TraceSettings settings;
    settings.traceType = kModeBlackWhite;
    settings.precision = 1;
    settings.detail = 2;
    settings.speckleLimit = 4;
    return settings;
}

// Strokes down the middle of the ink, for plotters and engravers.
TraceSettings sketch()
{
    TraceSettings settings;
    settings.traceType = kModeCenterline;
    return settings;
}

// Pixel art: every colour its own layer up to 256, outlined along the pixel edges.
TraceSettings pixelArt()
{
    TraceSettings settings;
    settings.traceType = kModePixel;
    settings.colorModeColorNumber = kColorModeColorNumber.maximum;
    settings.precision = kPixelImpliedPrecision;
    return settings;
}

} // namespace

const std::vector<TracePreset>& tracePresets()
{
    static const std::vector<TracePreset> presets = {
        {"defaults", "the values at start-up: edge mode", TraceSettings{}},
        {"logo", "flat colours: the regions' own, with clean edges", flatColourArt()},
        {"clipart", "flat colour art, as logo", flatColourArt()},
        {"photo", "16 colours of the photograph, small specks dropped", photograph()},
        {"lineart", "black and white, in detail for thin lines and text", lineArt()},
        {"sketch", "centerline strokes, for plotters and engravers", sketch()},
        {"pixel", "pixel art: up to 256 colours along the pixel edges", pixelArt()},
    };
    return presets;
}

const TracePreset* tracePresetNamed(std::string_view name)
{
    for (const TracePreset& preset : tracePresets())
        if (name == preset.name)
            return &preset;
    return nullptr;
}
