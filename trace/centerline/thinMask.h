// Thinning of a binary mask to a skeleton one pixel wide; private to the centreline tracer.
#pragma once

#include "CancelPoll.h"

#include <opencv2/core.hpp>

// The skeleton of the ink of `mask` (CV_8U, ink where nonzero) as a CV_8U matrix of the same size
// holding 1 on the skeleton and 0 elsewhere: the parallel thinning of Zhang and Suen (1984), then the
// pixels it leaves two thick removed, so every pixel inside a stroke has two neighbours.
// Every 8-connected part of the ink stays one connected part and keeps its holes. Returns an empty
// matrix when `poll` is cancelled while it works; it is read before each pass.
cv::Mat thinMask(const cv::Mat& mask, const CancelPoll& poll);

// The eight neighbours of a pixel as bits: north 1, north-east 2, east 4, south-east 8, south 16,
// south-west 32, west 64, north-west 128 (clockwise from north, y downwards).
inline int neighbourBits(const unsigned char* pixel, size_t step)
{
    const unsigned char* above = pixel - step;
    const unsigned char* below = pixel + step;
    return (above[0] != 0) | (above[1] != 0) << 1 | (pixel[1] != 0) << 2 | (below[1] != 0) << 3 | (below[0] != 0) << 4
        | (below[-1] != 0) << 5 | (pixel[-1] != 0) << 6 | (above[-1] != 0) << 7;
}

// The offsets (dx, dy) of neighbour bit i of neighbourBits.
constexpr int kNeighbourDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kNeighbourDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
