// Detailed traces: the tracer reads the picture enlarged `detail` times by cubic interpolation, so
// that its outlines follow the edge the anti-aliasing holds, and its coordinates come back divided by
// detail. Engine-private; every function runs on the trace worker.
#pragma once

#include "engine/EngineState.h"
#include "quantize/ImageMaps.h"
#include "tracer/TraceParams.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The detail the trace stage of the engine's mode traces at: the chosen one, lowered to the largest
// whose enlargement of the source fits the size limit, and 1 in the modes that do not enlarge.
int32_t traceDetailOf(const TraceImageEngine* engine);

// The tracing controls of a trace at detail: the speckle area and the curve tolerance stay in source
// pixels, the coordinates are scaled back to them, and from precision 1 on they keep their fractions.
TraceParams traceParamsAt(const TraceImageEngine* engine, int32_t detail);

// Black-and-white mode: the bitmap of the enlarged grey picture's pixels below the preview's cut of an
// enlargement (m_nEnlargedCutoff), less, with kept transparency, those whose enlarged alpha is transparent. Null when
// cancelled or out of memory.
BitmapOwner detailedBlackWhiteBitmap(const TraceImageEngine* engine, int32_t detail, const std::atomic<bool>& cancel);

// Edge mode: the bitmap of the black pixels of a black-and-white preview enlarged detail times, cut
// half way between black and white. Null when cancelled or out of memory.
BitmapOwner detailedPreviewBitmap(const TraceImage& preview, int32_t detail, const std::atomic<bool>& cancel);

// The pixels of the source enlarged detail times whose enlarged alpha is not transparent. Null when
// cancelled or out of memory.
BitmapOwner detailedOpaquePixels(const TraceImage& source, int32_t detail, const std::atomic<bool>& cancel);

// One palette index byte per pixel of an enlarged picture, rows without gaps.
struct DetailedIndexPicture {
    std::unique_ptr<unsigned char[]> bytes;
    int32_t width = 0;
    int32_t height = 0;
};

// Colour modes: the smoothed picture seen on white enlarged detail times, each pixel given the index of
// its nearest colour of map's palette (at least one entry) as the quantizer finds it. False when
// cancelled; throws std::bad_alloc when memory runs out.
bool detailedIndexPicture(const RgbMap* smoothed, const IndexedMap* map, int32_t detail,
                          const std::atomic<bool>& cancel, DetailedIndexPicture& picture);
