// Fixed palettes written as text: "#rrggbb" values separated by commas, and GIMP palette files
// (.gpl). Read by `quillmark convert` and the window alike. Any thread.
#pragma once

#include "TraceParameters.h"

#include <string>
#include <string_view>
#include <vector>

// Reads "#rrggbb" values separated by commas (blanks around them are allowed; the '#' may be left
// out). False with a message naming the bad value when one is not a colour, when none is given or
// when there are more than kFixedPaletteMaximum.
bool parsePaletteColours(std::string_view text, std::vector<PaletteColour>& colours, std::string& problem);

// Reads the text of a GIMP palette: the line "GIMP Palette" first, then "Name:" and "Columns:" lines,
// comments starting with '#' and blank lines, which are skipped, and one colour a line: red, green
// and blue from 0 to 255 separated by blanks, then an optional name. False with a message naming the
// first bad line by its number.
bool parseGimpPalette(std::string_view text, std::vector<PaletteColour>& colours, std::string& problem);
