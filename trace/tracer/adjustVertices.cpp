/*
 * Places each polygon vertex near its outline corner, where it best fits the lines through the two
 * adjoining edges. adjustVertices turns every edge into a quadratic form with fitLine and
 * lineForm, adds the two forms meeting at a vertex and minimises the sum with closestPoint, or
 * with squareMinimum when that point strays too far from the corner. It needs pPolygon and the
 * coordinate sums filled beforehand. All fitting is relative to nOriginX and nOriginY, as the sums
 * are; the origin is added back only for ptVertex.
 */
#include "tracer/outlineCurves.h"

#include "tracer/TracerAllocation.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

struct LineFit {
    OutlineDPoint centre;
    OutlineDPoint direction;
};

void lineForm(const LineFit& line, QuadForm& q)
{
    const OutlineDPoint dir = line.direction;
    const OutlineDPoint ctr = line.centre;
    const double d = dir.x * dir.x + dir.y * dir.y;
    if (d == 0) {
        // An edge without direction adds nothing, so the other edge at the vertex decides.
        std::memset(q, 0, sizeof(QuadForm));
        return;
    }
    // v · (x, y, 1) is zero on the line, and its square over d is the squared distance to it:
    // direction (1, 0) through (0, 2) gives v = (0, −1, 2), hence 9 at y = 5.
    const double v[3] = {dir.y, -dir.x, dir.x * ctr.y - dir.y * ctr.x};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            q[r][k] = v[r] * v[k] / d;
        }
    }
}

// Where the two lines of q cross. Parallel lines get a third line through s, so that the point
// closest to s on them is taken; q then holds that line too.
OutlineDPoint closestPoint(QuadForm& q, OutlineDPoint s)
{
    double det = q[0][0] * q[1][1] - q[0][1] * q[1][0];
    if (det == 0) {
        // u becomes the normal of a line at right angles to the parallel ones, taken from the row
        // with the larger diagonal entry so that it does not vanish; u[2] makes the line pass
        // through s.
        double u[3] = {1, 0, 0};
        if (q[0][0] > q[1][1]) {
            u[0] = -q[0][1];
            u[1] = q[0][0];
        } else if (q[1][1] != 0) {
            u[0] = -q[1][1];
            u[1] = q[1][0];
        }
        const double d = u[0] * u[0] + u[1] * u[1];
        u[2] = -u[1] * s.y - u[0] * s.x;
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) {
                q[r][k] += u[r] * u[k] / d;
            }
        }
        det = q[0][0] * q[1][1] - q[0][1] * q[1][0];
    }
    if (det == 0) {
        // Only when both edges have no direction at all: the vertex stays on its corner.
        return s;
    }
    return {(-q[0][2] * q[1][1] + q[1][2] * q[0][1]) / det, (q[0][2] * q[1][0] - q[1][2] * q[0][0]) / det};
}

// The minimum of q on the square of side 1 centred on s: its edges' minima, then its corners.
OutlineDPoint squareMinimum(const QuadForm& q, OutlineDPoint s)
{
    OutlineDPoint best = s;
    double min = quadForm(q, s);
    const auto consider = [&](OutlineDPoint w) {
        double value = quadForm(q, w);
        if (value < min) {
            min = value;
            best = w;
        }
    };
    if (q[0][0] != 0) {
        for (int z = 0; z < 2; ++z) {
            OutlineDPoint w;
            w.y = s.y - 0.5 + z;
            // With y fixed on an edge, q is a parabola in x and this is its lowest point. If that
            // lies off the edge, the edge's minimum is at a corner, tried below.
            w.x = -(q[0][1] * w.y + q[0][2]) / q[0][0];
            if (std::fabs(w.x - s.x) <= 0.5) {
                consider(w);
            }
        }
    }
    if (q[1][1] != 0) {
        for (int z = 0; z < 2; ++z) {
            OutlineDPoint w;
            w.x = s.x - 0.5 + z;
            w.y = -(q[1][0] * w.x + q[1][2]) / q[1][1];
            if (std::fabs(w.y - s.y) <= 0.5) {
                consider(w);
            }
        }
    }
    for (int l = 0; l < 2; ++l) {
        for (int k = 0; k < 2; ++k) {
            consider({s.x - 0.5 + l, s.y - 0.5 + k});
        }
    }
    return best;
}

} // namespace

void fitLine(const OutlinePath* outline, int64_t i, int64_t j, OutlineDPoint& centre, OutlineDPoint& direction)
{
    const int64_t n = outline->nPoints;
    int64_t r = 0;
    for (; j >= n; j -= n)
        ++r;
    for (; i >= n; i -= n)
        --r;
    for (; j < 0; j += n)
        --r;
    for (; i < 0; i += n)
        ++r;
    // A range of points is a difference of two running sums, and r adds whole turns. For n = 10, i
    // = 8, j = 12, j becomes 2 and r becomes 1: the sums cover points 8, 9, 0, 1, 2 and k is 5.
    const double sx = static_cast<double>(outline->pSumX[j + 1] - outline->pSumX[i] + r * outline->pSumX[n]);
    const double sy = static_cast<double>(outline->pSumY[j + 1] - outline->pSumY[i] + r * outline->pSumY[n]);
    const double sxx = static_cast<double>(outline->pSumXX[j + 1] - outline->pSumXX[i] + r * outline->pSumXX[n]);
    const double sxy = static_cast<double>(outline->pSumXY[j + 1] - outline->pSumXY[i] + r * outline->pSumXY[n]);
    const double syy = static_cast<double>(outline->pSumYY[j + 1] - outline->pSumYY[i] + r * outline->pSumYY[n]);
    const double k = static_cast<double>(j + 1 - i + r * n);
    centre = {sx / k, sy / k};
    double vxx = (sxx - sx * sx / k) / k;
    double vxy = (sxy - sx * sy / k) / k;
    double vyy = (syy - sy * sy / k) / k;
    // lambda is the larger eigenvalue of the covariance matrix. After it is subtracted, the line's
    // direction is at right angles to the matrix rows, and the row with the larger diagonal entry
    // is used. A single point leaves both rows zero and direction at (0, 0).
    const double lambda = (vxx + vyy + std::sqrt((vxx - vyy) * (vxx - vyy) + 4 * vxy * vxy)) / 2;
    vxx -= lambda;
    vyy -= lambda;
    direction = {0, 0};
    if (std::fabs(vxx) >= std::fabs(vyy)) {
        const double l = std::sqrt(vxx * vxx + vxy * vxy);
        if (l != 0) {
            direction = {-vxy / l, vxx / l};
        }
    } else {
        const double l = std::sqrt(vyy * vyy + vxy * vxy);
        if (l != 0) {
            direction = {-vyy / l, vxy / l};
        }
    }
}

double quadForm(const QuadForm& q, OutlineDPoint w)
{
    const double v[3] = {w.x, w.y, 1};
    double sum = 0;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            sum += v[r] * q[r][k] * v[k];
        }
    }
    return sum;
}

bool adjustVertices(OutlinePath* outline)
{
    const int32_t m = outline->nVertices;
    const int32_t n = outline->nPoints;
    outline->pSegments = tracerNewArray<OutlineSegment>(static_cast<size_t>(m));
    std::unique_ptr<QuadForm[], FreeDeleter> forms(tracerNewArray<QuadForm>(static_cast<size_t>(m)));
    if (outline->pSegments == nullptr || !forms) {
        return false;
    }
    for (int32_t i = 0; i < m; ++i) {
        outline->pSegments[i] = OutlineSegment{};
        const int64_t a = outline->pPolygon[i];
        // b is unwrapped so that the range runs forward from a: a = 8, next vertex 2 and n = 10
        // give b = 12.
        const int64_t b = tracerMod(outline->pPolygon[(i + 1) % m] - a, n) + a;
        LineFit line;
        fitLine(outline, a, b, line.centre, line.direction);
        lineForm(line, forms[i]);
    }
    for (int32_t i = 0; i < m; ++i) {
        const OutlinePoint& corner = outline->pPoints[outline->pPolygon[i]];
        const OutlineDPoint s{static_cast<double>(corner.x - outline->nOriginX),
                              static_cast<double>(corner.y - outline->nOriginY)};
        QuadForm q;
        // Edge i starts at vertex i, so the vertex joins edges i − 1 and i; vertex 0 takes the
        // last edge.
        const int32_t before = static_cast<int32_t>(tracerMod(i - 1, m));
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) {
                q[r][k] = forms[before][r][k] + forms[i][r][k];
            }
        }
        OutlineDPoint w = closestPoint(q, s);
        // Written as a negation so that a NaN coordinate takes this branch too.
        if (!(std::fabs(w.x - s.x) <= 0.5 && std::fabs(w.y - s.y) <= 0.5)) {
            w = squareMinimum(q, s);
        }
        outline->pSegments[i].ptVertex = {w.x + outline->nOriginX, w.y + outline->nOriginY};
    }
    return true;
}
