/*
 * Replaces runs of curve segments by single curves, using dynamic programming over the segment at
 * which each run ends. Convexities and area sums come first because mergePenalty reads them for
 * each candidate run. The best predecessor of every end is then recorded, and a walk back from the
 * last end writes the chosen segments. Ends run from 0 to m, where m stands for segment 0 again,
 * reached after a full round; the tables therefore have m + 1 entries.
 */
#include "tracer/outlineCurves.h"

#include "tracer/TracerAllocation.h"

#include <cmath>
#include <memory>

namespace {

// 0.3·alpha·(4 − alpha) is the area factor of a curve with that alpha.
constexpr double kCurveAreaFactor = 0.3;

// Stores the sign of the turn at each curve vertex. Corners get 0, and so do curve vertices on a
// straight line, which keeps both out of merges.
void computeConvexity(OutlinePath* outline)
{
    const int32_t m = outline->nVertices;
    const OutlineSegment* seg = outline->pSegments;
    for (int32_t i = 0; i < m; ++i) {
        if (seg[i].nKind == kSegmentCurve) {
            const OutlineDPoint before = seg[tracerMod(i - 1, m)].ptVertex;
            const OutlineDPoint after = seg[(i + 1) % m].ptVertex;
            outline->pConvexity[i] = tracerSign(crossProduct(seg[i].ptVertex - before, after - before));
        } else {
            outline->pConvexity[i] = 0;
        }
    }
}

// Entry i + 1 adds segment (i + 1) % m, so entry m is the whole outline and a difference of two
// entries is the area of a run. Corners add nothing, which does no harm because a mergeable run
// contains none.
void computeAreaSums(OutlinePath* outline)
{
    const int32_t m = outline->nVertices;
    const OutlineSegment* seg = outline->pSegments;
    const OutlineDPoint v0 = seg[0].ptVertex;
    double area = 0;
    outline->pAreaSums[0] = 0;
    for (int32_t i = 0; i < m; ++i) {
        const int32_t i1 = (i + 1) % m;
        if (seg[i1].nKind == kSegmentCurve) {
            const double a = seg[i1].dAlpha;
            // First the area between the curve and its chord, as a share of the triangle chord and
            // vertex form (0.9 of it at alpha 1), then the triangle from v0 to the chord.
            area += kCurveAreaFactor * a * (4 - a)
                * crossProduct(seg[i1].ptVertex - seg[i].ptEnd, seg[i1].ptEnd - seg[i].ptEnd) / 2;
            area += crossProduct(seg[i].ptEnd - v0, seg[i1].ptEnd - v0) / 2;
        }
        outline->pAreaSums[i + 1] = area;
    }
}

// The fewest segments, then the smallest penalty; the scan for each end stops at the first failing
// merge. Fills prev, len and the merge records of each end j.
void chooseMerges(const OutlinePath* outline, double tolerance, int32_t* prev, double* pen, int32_t* len,
                  CurveMerge* records)
{
    const int32_t m = outline->nVertices;
    prev[0] = -1;
    pen[0] = 0;
    len[0] = 0;
    for (int32_t j = 1; j <= m; ++j) {
        // The starting choice keeps segment j unmerged, at no extra penalty. It stands unless a
        // merge below beats it, and with a tolerance of 0 it stands for every j.
        prev[j] = j - 1;
        pen[j] = pen[j - 1];
        len[j] = len[j - 1] + 1;
        if (tolerance <= 0) {
            continue;
        }
        for (int32_t i = j - 2; i >= 0; --i) {
            CurveMerge merge;
            if (!mergePenalty(outline, i, j % m, tolerance, merge)) {
                break;
            }
            // Length outweighs penalty: if single steps give len[j] = 3, a merge from an i with
            // len[i] = 1 wins at any penalty. On a full tie the shorter run, found first, is kept.
            if (len[i] + 1 < len[j] || (len[i] + 1 == len[j] && pen[i] + merge.dPenalty < pen[j])) {
                prev[j] = i;
                pen[j] = pen[i] + merge.dPenalty;
                len[j] = len[i] + 1;
                records[j] = merge;
            }
        }
    }
}

} // namespace

bool optimizeCurve(OutlinePath* outline, double tolerance)
{
    const int32_t m = outline->nVertices;
    const size_t count = static_cast<size_t>(m) + 1;
    outline->pConvexity = tracerNewArray<int32_t>(static_cast<size_t>(m));
    outline->pAreaSums = tracerNewArray<double>(count);
    TracerArray<int32_t> prev(tracerNewArray<int32_t>(count));
    TracerArray<double> pen(tracerNewArray<double>(count));
    TracerArray<int32_t> len(tracerNewArray<int32_t>(count));
    TracerArray<CurveMerge> records(tracerNewArray<CurveMerge>(count));
    if (outline->pConvexity == nullptr || outline->pAreaSums == nullptr || !prev || !pen || !len || !records) {
        return false;
    }
    computeConvexity(outline);
    computeAreaSums(outline);
    chooseMerges(outline, tolerance, prev.get(), pen.get(), len.get(), records.get());

    const int32_t om = len[m];
    outline->pOptSegments = tracerNewArray<OutlineSegment>(static_cast<size_t>(om));
    TracerArray<double> s(tracerNewArray<double>(static_cast<size_t>(om)));
    TracerArray<double> t(tracerNewArray<double>(static_cast<size_t>(om)));
    if (outline->pOptSegments == nullptr || !s || !t) {
        return false;
    }
    const OutlineSegment* seg = outline->pSegments;
    // Fills the slots from the back. With m = 5 and prev[5] = 2, prev[2] = 1, prev[1] = 0, slot 2
    // gets the merge of segments 3, 4 and 0, slot 1 gets segment 2 and slot 0 gets segment 1.
    for (int32_t i = om - 1, j = m; i >= 0; --i, j = prev[j]) {
        OutlineSegment& out = outline->pOptSegments[i];
        const OutlineSegment& original = seg[j % m];
        // Merges start at j − 2 or earlier, so this means an unmerged segment, whose entry in
        // records was never filled.
        if (prev[j] == j - 1) {
            out = original;
            s[i] = 1;
            t[i] = 1;
        } else {
            const CurveMerge& merge = records[j];
            out = OutlineSegment{};
            out.nKind = kSegmentCurve;
            out.ptControl1 = merge.ptControl1;
            out.ptControl2 = merge.ptControl2;
            out.ptEnd = original.ptEnd;
            // The new vertex is the apex where the end tangents of the merged curve meet.
            out.ptVertex = pointBetween(original.ptEnd, original.ptVertex, merge.dS);
            out.dAlpha = merge.dAlpha;
            out.dAlphaRaw = merge.dAlpha;
            s[i] = merge.dS;
            t[i] = merge.dT;
        }
    }
    for (int32_t i = 0; i < om; ++i) {
        // The share of the way from this vertex to the next at which the end point lies. Two
        // unmerged neighbours give 1 / (1 + 1) = 0.5, while s = 2 followed by t = 1 gives 2/3.
        outline->pOptSegments[i].dBeta = s[i] / (s[i] + t[(i + 1) % om]);
    }
    outline->nOptSegments = om;
    // The final segments are the same array as the optimized ones, not a copy.
    outline->pFinalSegments = outline->pOptSegments;
    outline->nFinalSegments = om;
    return true;
}
