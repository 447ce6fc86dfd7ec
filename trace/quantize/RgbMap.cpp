/*
 * Holds an image as three bytes per pixel, red, green, blue, in one block with a table of row
 * pointers. A map is created blank in size only, or filled from a four-byte-per-pixel image by
 * blending it onto white on two threads. Pixel access and destruction go through function pointers
 * set at creation.
 */
#include "quantize/ImageMaps.h"
#include "quantize/MapRows.h"
#include "support/TwoThreads.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace {

void rgbMapSetRgb(RgbMap* map, int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue)
{
    // The offset is widened before use as a byte position; each component then keeps its low 8
    // bits, so 256 is stored as 0.
    unsigned char* p = map->rows[y] + static_cast<ptrdiff_t>(x) * 3;
    p[0] = static_cast<unsigned char>(red & 0xFF);
    p[1] = static_cast<unsigned char>(green & 0xFF);
    p[2] = static_cast<unsigned char>(blue & 0xFF);
}

void rgbMapSetPacked(RgbMap* map, int32_t x, int32_t y, uint32_t value)
{
    unsigned char* p = map->rows[y] + static_cast<ptrdiff_t>(x) * 3;
    p[0] = static_cast<unsigned char>(value & 0xFF);
    p[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
    p[2] = static_cast<unsigned char>((value >> 16) & 0xFF);
}

uint32_t rgbMapGetPacked(const RgbMap* map, int32_t x, int32_t y)
{
    const unsigned char* p = map->rows[y] + static_cast<ptrdiff_t>(x) * 3;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

void rgbMapDestroy(RgbMap* map)
{
    std::free(map->rows);
    blockCacheGive(map->pixels);
    delete map;
}

} // namespace

// Tells whether the three pixel functions are still the ones set at creation. Code that reads the
// row bytes directly, as colour counting does, relies on this, because a replaced getPacked could
// give other colours than the bytes.
bool rgbMapHasOwnOperations(const RgbMap* map)
{
    return map->setRgb == rgbMapSetRgb && map->setPacked == rgbMapSetPacked && map->getPacked == rgbMapGetPacked;
}

RgbMap* rgbMapCreate(int32_t width, int32_t height)
{
    if (!imageMapSizeIsValid(width, height, 3)) {
        return nullptr;
    }
    std::unique_ptr<RgbMap> map(new (std::nothrow) RgbMap{});
    MapRows<unsigned char> buffer;
    // A row is width * 3 bytes without padding. If either allocation fails, the smart pointers
    // free whatever was obtained.
    if (!map || !allocateMapRows(static_cast<size_t>(width) * 3, height, buffer)) {
        return nullptr;
    }
    map->setRgb = rgbMapSetRgb;
    map->setPacked = rgbMapSetPacked;
    map->getPacked = rgbMapGetPacked;
    map->destroy = rgbMapDestroy;
    map->width = width;
    map->height = height;
    map->pixels = buffer.pixels.release();
    map->rows = buffer.rows.release();
    return map.release();
}

RgbMap* rgbMapFromImage(const TraceImage* image)
{
    if (!image || !image->pImage || !traceImageSizeIsValid(image->nWidth, image->nHeight)) {
        return nullptr;
    }
    RgbMap* map = rgbMapCreate(image->nWidth, image->nHeight);
    if (!map) {
        return nullptr;
    }
    // The upper and lower halves of the rows on two threads; each writes only its own rows.
    splitInTwoHalves(map->height, [&](int32_t first, int32_t end) {
        // Source rows are packed, so each half finds its start from its first row alone, and p
        // then runs on across row ends.
        const unsigned char* p = image->pImage + static_cast<size_t>(first) * static_cast<size_t>(map->width) * 4;
        for (int32_t y = first; y < end; ++y) {
            unsigned char* out = map->rows[y];
            for (int32_t x = 0; x < map->width; ++x, p += 4, out += 3) {
                // Premultiplied colours never exceed their alpha, so this is the pixel seen on white;
                // a colour above its alpha wraps around modulo 256, as setRgb keeps the low 8 bits.
                const unsigned char white = static_cast<unsigned char>(255 - p[3]);
                // For example, component 100 with alpha 128 gives white 127 and a result of 227;
                // alpha 0 with component 0 gives 255.
                out[0] = static_cast<unsigned char>(p[0] + white);
                out[1] = static_cast<unsigned char>(p[1] + white);
                out[2] = static_cast<unsigned char>(p[2] + white);
            }
        }
        return true;
    });
    return map;
}
