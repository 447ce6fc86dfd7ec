// The pixel buffer and row table that both image maps are built on; private to the maps.
#pragma once

#include "Core.h"

#include "support/BlockCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// A single block of rowLength × height elements and a table whose entry y points at row y.
template <typename Element> struct MapRows {
    std::unique_ptr<Element, BlockCacheDeleter> pixels;
    std::unique_ptr<Element*, FreeDeleter> rows;
};

// Allocates the buffer (from the block cache) and fills the row table; false (nothing kept) when memory runs out. The
// caller has checked that the sizes fit.
template <typename Element> bool allocateMapRows(size_t rowLength, int32_t height, MapRows<Element>& out)
{
    const size_t rowCount = static_cast<size_t>(height);
    out.pixels.reset(static_cast<Element*>(blockCacheTake(sizeof(Element) * rowLength * rowCount)));
    out.rows.reset(static_cast<Element**>(std::malloc(sizeof(Element*) * rowCount)));
    if (!out.pixels || !out.rows) {
        out = MapRows<Element>{};
        return false;
    }
    for (size_t y = 0; y < rowCount; ++y) {
        out.rows.get()[y] = out.pixels.get() + rowLength * y;
    }
    return true;
}
