// A stroke cut where its width changes a lot, so that each piece can carry a width of its own.
#include "centerline/CenterlineGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The widths along the stroke, each the median of the widths within `reach` points of it: single
// pixels where the distance map jumps do not count as a change.
std::vector<float> steadyWidths(const std::vector<float>& widths, int reach)
{
    const int n = static_cast<int>(widths.size());
    std::vector<float> steady(widths.size());
    std::vector<float> window;
    for (int i = 0; i < n; ++i) {
        window.assign(widths.begin() + std::max(0, i - reach), widths.begin() + std::min(n, i + reach + 1));
        steady[static_cast<size_t>(i)] = medianOf(window);
    }
    return steady;
}

// Two widths belong to one piece while they differ by little.
bool alike(float narrow, float wide)
{
    return wide - narrow <= std::max(kAlikeWidthPixels, narrow / kAlikeWidthDivisor);
}

} // namespace

std::vector<StrokeLine> splitAtWidthChanges(StrokeLine line)
{
    const int n = static_cast<int>(line.points.size());
    if (line.closed || n < 3)
        return {std::move(line)};
    const int reach = std::clamp(static_cast<int>(std::lround(medianOf(line.widths) / 2.0f)), kSplitSteadyLeastReach,
                                 kSplitSteadyMostReach);
    const std::vector<float> steady = steadyWidths(line.widths, reach);
    std::vector<int> cuts{0};
    float narrow = steady[0];
    float wide = steady[0];
    for (int i = 1; i < n; ++i) {
        const float lo = std::min(narrow, steady[static_cast<size_t>(i)]);
        const float hi = std::max(wide, steady[static_cast<size_t>(i)]);
        if (!alike(lo, hi) && i - cuts.back() >= std::max(kLeastPieceLength, narrow)
            && n - 1 - i >= kLeastLastPiecePoints) {
            cuts.push_back(i);
            narrow = wide = steady[static_cast<size_t>(i)];
            continue;
        }
        narrow = lo;
        wide = hi;
    }
    if (cuts.size() == 1)
        return {std::move(line)};
    cuts.push_back(n - 1);
    std::vector<StrokeLine> pieces;
    for (size_t k = 0; k + 1 < cuts.size(); ++k)
        pieces.push_back(pieceOfLine(line, cuts[k], cuts[k + 1]));
    return pieces;
}
