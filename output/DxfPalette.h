// The 256-entry DXF colour palette and the nearest colour number of a layer colour.
#pragma once

#include <cstdint>

struct DxfPaletteColor {
    int32_t red;
    int32_t green;
    int32_t blue;
};

// Palette entry `number` (0–255); entry 101 is (127, 255, 129).
DxfPaletteColor dxfPaletteColor(int number);

// The number whose entry is nearest to (red, green, blue) by the sum of the absolute component
// differences; ties keep the lowest number (black 0, white 7, pure red 1).
int dxfColorNumber(int32_t red, int32_t green, int32_t blue);
