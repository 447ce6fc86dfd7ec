// The clean palette: region colours vote, border blends do not; maximin seeds refined by k-means in
// CIELAB (Katsavounidis, Kuo and Zhang's seeding, then Lloyd's iterations on weighted colour bins).
#include "quantize/PaletteChoice.h"

#include "quantize/OctreePalette.h"
#include "quantize/PaletteMap.h"
#include "quantize/rgbMapQuantize.h"

#include "Core.h"
#include "TraceParameters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

namespace {

// A pixel votes when no neighbour differs from it by more than this in any component: the inside of a
// region after smoothing, never the blend across an edge of a visible contrast.
constexpr int kUniformStep = 12;
// Votes are grouped by the top six bits of each component: 262,144 bins hold any picture.
constexpr int kBinBits = 6;
// A bin must hold this share of the votes (and at least kSolidMinimumPixels) to seed an entry, so
// that noise and single specks do not claim colours.
constexpr double kSolidMinimumShare = 0.0005;
constexpr double kSolidMinimumPixels = 12.0;
// Lloyd's iterations: the palette moves by less than a unit of CIELAB after a few.
constexpr int kRefineIterations = 10;

struct Lab {
    double l, a, b;
};

double distanceSquared(const Lab& p, const Lab& q)
{
    const double dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

// sRGB (D65) to CIELAB.
Lab labOf(double red, double green, double blue)
{
    auto linear = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = linear(red), g = linear(green), b = linear(blue);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// The votes of one bin: how many pixels, the sum of their colours, and their mean in CIELAB.
struct Bin {
    double weight = 0;
    double sum[3] = {0, 0, 0};
    Lab lab{};
};

bool leftOutAt(const TraceImage* leaveOut, int32_t x, int32_t y)
{
    return leaveOut
        && leaveOut->pImage[(static_cast<size_t>(y) * static_cast<size_t>(leaveOut->nWidth) + x) * 4 + 3]
        < kOpaqueAlphaMinimum;
}

bool uniformAt(const RgbMap* map, int32_t x, int32_t y, const TraceImage* leaveOut)
{
    if (leftOutAt(leaveOut, x, y))
        return false;
    const uint32_t centre = map->getPacked(map, x, y);
    for (int32_t ny = std::max(0, y - 1); ny <= std::min(map->height - 1, y + 1); ++ny) {
        for (int32_t nx = std::max(0, x - 1); nx <= std::min(map->width - 1, x + 1); ++nx) {
            if (leftOutAt(leaveOut, nx, ny))
                return false;
            const uint32_t other = map->getPacked(map, nx, ny);
            for (int shift = 0; shift < 24; shift += 8) {
                const int difference
                    = static_cast<int>((centre >> shift) & 0xFF) - static_cast<int>((other >> shift) & 0xFF);
                if (std::abs(difference) > kUniformStep)
                    return false;
            }
        }
    }
    return true;
}

// The bins of the uniform pixels' votes that hold any. False when cancelled.
bool collectVotes(const RgbMap* map, const TraceImage* leaveOut, const std::atomic<bool>* cancel,
                  std::vector<Bin>& bins)
{
    std::vector<Bin> all(size_t{1} << (3 * kBinBits));
    for (int32_t y = 0; y < map->height; ++y) {
        if (isCancelled(cancel))
            return false;
        for (int32_t x = 0; x < map->width; ++x) {
            if (!uniformAt(map, x, y, leaveOut))
                continue;
            const uint32_t rgb = map->getPacked(map, x, y);
            const uint32_t red = rgb & 0xFF, green = (rgb >> 8) & 0xFF, blue = (rgb >> 16) & 0xFF;
            constexpr int drop = 8 - kBinBits;
            Bin& bin = all[(red >> drop) << (2 * kBinBits) | (green >> drop) << kBinBits | (blue >> drop)];
            bin.weight += 1;
            bin.sum[0] += red;
            bin.sum[1] += green;
            bin.sum[2] += blue;
        }
    }
    for (Bin& bin : all) {
        if (bin.weight > 0) {
            bin.lab = labOf(bin.sum[0] / bin.weight, bin.sum[1] / bin.weight, bin.sum[2] / bin.weight);
            bins.push_back(bin);
        }
    }
    return true;
}

// Maximin seeds: the heaviest bin first, then again and again the solid bin farthest from every seed,
// while it is at least kCleanDistinctColour away.
std::vector<Lab> seedsOf(const std::vector<Bin>& bins, int32_t ncolor)
{
    double total = 0;
    for (const Bin& bin : bins)
        total += bin.weight;
    const double solid = std::max(kSolidMinimumPixels, total * kSolidMinimumShare);
    const auto heaviest
        = std::max_element(bins.begin(), bins.end(), [](const Bin& a, const Bin& b) { return a.weight < b.weight; });
    std::vector<Lab> seeds{heaviest->lab};
    std::vector<double> nearest(bins.size());
    for (size_t i = 0; i < bins.size(); ++i)
        nearest[i] = distanceSquared(bins[i].lab, seeds[0]);
    constexpr double distinct = kCleanDistinctColour * kCleanDistinctColour;
    while (static_cast<int32_t>(seeds.size()) < ncolor) {
        size_t farthest = bins.size();
        for (size_t i = 0; i < bins.size(); ++i) {
            if (bins[i].weight >= solid && nearest[i] >= distinct
                && (farthest == bins.size() || nearest[i] > nearest[farthest]))
                farthest = i;
        }
        if (farthest == bins.size())
            break;
        seeds.push_back(bins[farthest].lab);
        for (size_t i = 0; i < bins.size(); ++i)
            nearest[i] = std::min(nearest[i], distanceSquared(bins[i].lab, seeds.back()));
    }
    return seeds;
}

size_t nearestSeed(const std::vector<Lab>& seeds, const Lab& lab)
{
    size_t best = 0;
    for (size_t s = 1; s < seeds.size(); ++s) {
        if (distanceSquared(lab, seeds[s]) < distanceSquared(lab, seeds[best]))
            best = s;
    }
    return best;
}

// Lloyd's iterations on the weighted bins, then each cluster's mean colour; a seed left without a
// bin is dropped. False when cancelled.
bool refine(const std::vector<Bin>& bins, std::vector<Lab>& seeds, std::vector<std::array<unsigned char, 3>>& entries,
            const std::atomic<bool>* cancel)
{
    std::vector<Bin> clusters;
    for (int iteration = 0; iteration <= kRefineIterations; ++iteration) {
        if (isCancelled(cancel))
            return false;
        clusters.assign(seeds.size(), Bin{});
        for (const Bin& bin : bins) {
            Bin& cluster = clusters[nearestSeed(seeds, bin.lab)];
            cluster.weight += bin.weight;
            cluster.lab.l += bin.lab.l * bin.weight;
            cluster.lab.a += bin.lab.a * bin.weight;
            cluster.lab.b += bin.lab.b * bin.weight;
            for (int c = 0; c < 3; ++c)
                cluster.sum[c] += bin.sum[c];
        }
        for (size_t s = 0; s < seeds.size(); ++s) {
            const Bin& cluster = clusters[s];
            if (cluster.weight > 0)
                seeds[s]
                    = {cluster.lab.l / cluster.weight, cluster.lab.a / cluster.weight, cluster.lab.b / cluster.weight};
        }
    }
    for (const Bin& cluster : clusters) {
        if (cluster.weight <= 0)
            continue;
        std::array<unsigned char, 3> entry{};
        for (int c = 0; c < 3; ++c)
            entry[c] = static_cast<unsigned char>(std::lround(cluster.sum[c] / cluster.weight));
        if (std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.push_back(entry);
    }
    return true;
}

IndexedMap* cleanPaletteMap(const RgbMap* rgbmap, int32_t ncolor, const std::atomic<bool>* cancel,
                            const TraceImage* leaveOut)
{
    std::vector<Bin> bins;
    if (!collectVotes(rgbmap, leaveOut, cancel, bins))
        return nullptr;
    if (bins.empty())
        return rgbMapQuantize(rgbmap, ncolor, cancel, leaveOut);
    std::vector<Lab> seeds = seedsOf(bins, ncolor);
    std::vector<std::array<unsigned char, 3>> entries;
    if (!refine(bins, seeds, entries, cancel))
        return nullptr;
    bins = {};
    std::vector<ColourCount> counted;
    if (!octreeCountColours(rgbmap, counted, cancel, 0, leaveOut))
        return nullptr;
    unsigned char palette[256][3];
    for (size_t i = 0; i < entries.size(); ++i) {
        for (int c = 0; c < 3; ++c)
            palette[i][c] = entries[i][c];
    }
    return indexedMapOfPalette(rgbmap, palette, static_cast<int32_t>(entries.size()), counted, leaveOut);
}

} // namespace

IndexedMap* rgbMapQuantizeClean(const RgbMap* rgbmap, int32_t ncolor, const std::atomic<bool>* cancel,
                                const TraceImage* leaveOutTransparentOf)
{
    CORE_ASSERT(rgbmap, "rgbmap");
    CORE_ASSERT(ncolor > 0 && ncolor <= 256, "ncolor > 0 && ncolor <= 256");
    if (rgbmap->width < 1 || rgbmap->height < 1) {
        return nullptr;
    }
    try {
        return cleanPaletteMap(rgbmap, ncolor, cancel, leaveOutTransparentOf);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
