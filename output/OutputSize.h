// What is asked of the writers beside the trace, by `quillmark convert` (--dpi, --width, --height,
// --cut-lines) and by the window's export dialog: the size of the drawings and cut lines, turned into
// the writers' settings per picture. Runs on any thread and keeps no state.
#pragma once

#include "TraceParameters.h"
#include "VectorOutput.h"

#include <cstdint>
#include <string>

// Which size was asked for: none (one pixel is one point), the picture's resolution, or one side.
enum class SizeRequest { Pixels, Resolution, Width, Height };

struct OutputChoices {
    SizeRequest size = SizeRequest::Pixels;
    double sizeValue = 0; // dots per inch for Resolution; points for Width and Height
    bool cutLines = false;
};

// The range of --dpi, dots per inch; at 72 one pixel is one point, as without a size.
constexpr TraceParameterRealRange kOutputResolution{1.0, 100000.0, 72.0};
// The range of --width and --height in millimetres: from a hundredth of a millimetre, a cutter's
// finest step, to 100 m, longer than any roll a cutter or plotter takes.
constexpr TraceParameterRealRange kOutputLengthMillimetres{0.01, 100000.0, 0.0};

// Reads a length with its unit, "100mm", "10.5cm", "4in" or "288pt", into points. Returns false for
// another unit, a missing one and a length out of kOutputLengthMillimetres.
bool parseOutputLength(const std::string& text, double& points);

// The writers' settings for a picture of width × height pixels (both at least 1): those of written
// (the precision, the G-code profile) with the points per pixel the size asks for and cut lines.
OutputSettings outputSettingsFor(const OutputChoices& choices, int32_t width, int32_t height,
                                 const OutputSettings& written);
