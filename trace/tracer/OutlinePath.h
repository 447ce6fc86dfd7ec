// The tracer's record of one outline through all stages, and its segments.
#pragma once

#include "tracer/TracerMath.h"

#include <cstdint>
#include <memory>

// A pixel corner of an outline.
struct OutlinePoint {
    int64_t x = 0;
    int64_t y = 0;
};

constexpr int32_t kSegmentCorner = 1;
constexpr int32_t kSegmentCurve = 2;

// One corner or Bézier segment. A corner is a straight line to ptControl2 and on to ptEnd; a curve
// is the cubic Bézier with control points ptControl1, ptControl2 ending at ptEnd.
struct OutlineSegment {
    int32_t nKind = 0;
    OutlineDPoint ptControl1;
    OutlineDPoint ptControl2;
    OutlineDPoint ptEnd;
    OutlineDPoint ptVertex;
    double dAlpha = 0;
    double dAlphaRaw = 0;
    double dBeta = 0;
};

constexpr int32_t kOutlineShape = '+';
constexpr int32_t kOutlineHole = '-';

// One outline. Owns every array; pFinalSegments refers to pSegments or pOptSegments. pChildren and
// pSibling are meaningful only while the outlines are ordered by nesting.
struct OutlinePath {
    int32_t nPoints;
    OutlinePoint* pPoints;
    int32_t nArea;
    int32_t nSign;
    int32_t* pLongest;
    int32_t nOriginX;
    int32_t nOriginY;
    int64_t* pSumXX;
    int64_t* pSumXY;
    int64_t* pSumYY;
    int64_t* pSumX;
    int64_t* pSumY;
    int32_t nVertices;
    int32_t* pPolygon;
    OutlineSegment* pSegments;
    int32_t* pConvexity;
    double* pAreaSums;
    int32_t nOptSegments;
    OutlineSegment* pOptSegments;
    int32_t nFinalSegments;
    OutlineSegment* pFinalSegments;
    OutlinePath* pChildren;
    OutlinePath* pSibling;
    OutlinePath* pNext;
};

// A new zero-filled record; null on allocation failure. Any thread.
OutlinePath* newOutlinePath();

// Releases one record and every array it owns; null is accepted. Any thread.
void freeOutlinePath(OutlinePath* outline);

// Releases the list linked through pNext, record by record; null is accepted. Any thread.
void freeOutlineList(OutlinePath* first);

struct OutlineListDeleter {
    void operator()(OutlinePath* first) const { freeOutlineList(first); }
};

// Owner of an outline list, releasing it on every exit.
using OutlineList = std::unique_ptr<OutlinePath, OutlineListDeleter>;
