/*
 * Checks map dimensions before their byte count is used.
 */
#include "quantize/ImageMaps.h"

bool imageMapSizeIsValid(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    if (width < 1 || height < 1 || bytesPerPixel < 1) {
        return false;
    }
    // Dividing the limit avoids overflow: 4 bytes per pixel allow 536870911 pixels.
    return static_cast<int64_t>(width) * height <= INT32_MAX / bytesPerPixel;
}
