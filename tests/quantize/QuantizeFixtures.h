// Small maps for the quantizer tests: drawn in ASCII with a colour legend, or random.
#pragma once

#include "quantize/ImageMaps.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>
using RgbMapPtr = RgbMapOwner;
using IndexedMapPtr = IndexedMapOwner;

inline uint32_t packRgb(uint32_t red, uint32_t green, uint32_t blue)
{
    return red | (green << 8) | (blue << 16);
}

// One character per pixel, rows top first; legend gives each character's packed colour.
inline RgbMapPtr rgbMapFromDrawing(const std::vector<std::string>& rows, const std::map<char, uint32_t>& legend)
{
    RgbMapPtr map(rgbMapCreate(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size())));
    for (int32_t y = 0; y < map->height; ++y) {
        for (int32_t x = 0; x < map->width; ++x) {
            map->setPacked(map.get(), x, y, legend.at(rows[y][x]));
        }
    }
    return map;
}

// Pixels drawn from a pool of `colours` random colours with components up to maxComponent; a small
// pool repeats colours often, a small maxComponent makes colours share long bit prefixes.
inline RgbMapPtr randomRgbMap(std::mt19937& rng, int32_t width, int32_t height, int32_t colours,
                              uint32_t maxComponent = 255)
{
    std::uniform_int_distribution<uint32_t> component(0, maxComponent);
    std::vector<uint32_t> pool(colours);
    for (uint32_t& c : pool) {
        c = packRgb(component(rng), component(rng), component(rng));
    }
    std::uniform_int_distribution<int32_t> pick(0, colours - 1);
    RgbMapPtr map(rgbMapCreate(width, height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            map->setPacked(map.get(), x, y, pool[pick(rng)]);
        }
    }
    return map;
}
