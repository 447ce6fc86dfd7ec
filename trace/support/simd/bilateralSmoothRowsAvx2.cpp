// The library's filter walks the neighbours in the outer loop and whole rows in the inner one, so
// four float sums per pixel go to memory and back for every neighbour. Here each run of 16 pixels
// keeps its sums in registers over all neighbours, and the neighbours are read from three padded
// planes, one per channel. Each pixel still gets the library's operations in the library's order:
// for the pixels its vector loop covers (whole runs of 32 from the left), one product, one sum and
// three fused multiply-adds per neighbour, neighbours in table order; for the pixels of the row's
// end, groups of four neighbours summed pairwise, then the neighbours left over one by one.
#include "support/simd/KernelVersions.h"

#include "Core.h"
#include "support/TwoThreads.h"

#include <opencv2/imgproc.hpp>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The library's vector loop takes 32 pixels a step; the pixels after the last whole step of a row
// are summed another way.
constexpr int kLibraryStep = 32;

struct Neighbourhood {
    int radius = 0;
    int count = 0;                   // neighbours within the radius, the centre included
    std::vector<float> colourWeight; // by the sum of the three channels' differences, 0-765
    std::vector<float> spaceWeight;  // by neighbour
    std::vector<int> dy, dx;         // by neighbour
};

// The weights as the library computes them, in double precision and then rounded to float, with its
// neighbour order: rows from the top, columns from the left, the disc of the radius.
Neighbourhood neighbourhood(int d, double sigmaColor, double sigmaSpace)
{
    if (sigmaColor <= 0)
        sigmaColor = 1;
    if (sigmaSpace <= 0)
        sigmaSpace = 1;
    const double colourCoeff = -0.5 / (sigmaColor * sigmaColor);
    const double spaceCoeff = -0.5 / (sigmaSpace * sigmaSpace);
    Neighbourhood n;
    n.radius = std::max(d <= 0 ? cvRound(sigmaSpace * 1.5) : d / 2, 1);
    n.colourWeight.resize(3 * 256);
    for (int i = 0; i < 3 * 256; ++i)
        n.colourWeight[i] = static_cast<float>(std::exp(i * i * colourCoeff));
    for (int i = -n.radius; i <= n.radius; ++i) {
        for (int j = -n.radius; j <= n.radius; ++j) {
            const double r = std::sqrt(static_cast<double>(i) * i + static_cast<double>(j) * j);
            if (r > n.radius)
                continue;
            n.spaceWeight.push_back(static_cast<float>(std::exp(r * r * spaceCoeff)));
            n.dy.push_back(i);
            n.dx.push_back(j);
        }
    }
    n.count = static_cast<int>(n.spaceWeight.size());
    return n;
}

// Rows of the picture smoothed from one filling of the planes: with the planes' border rows, a band
// takes a few megabytes on a large photo instead of three bytes for every pixel of it.
constexpr int kBandRows = 64;

// A band of the picture's three channels as separate planes with a border of radius pixels on every
// side, mirrored as BORDER_DEFAULT mirrors (the edge pixel itself not repeated). Padded row py is the
// picture's row py − radius; plane row 0 holds the band's first padded row.
struct Planes {
    unsigned char* plane[3] = {};
    ptrdiff_t stride = 0; // bytes from one row of a plane to the next
};

// The first three bytes of each four-byte pixel into three rows, eight pixels a step; returns the
// number of pixels done (the rest of the row is left).
__attribute__((target("avx2"))) int splitEightPixelRuns(const unsigned char* pixels, int width, unsigned char* out0,
                                                        unsigned char* out1, unsigned char* out2)
{
    // Per 128-bit lane: the lane's four first bytes, then the four second bytes, and so on; then the
    // lanes' groups side by side.
    const __m256i byChannel = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5,
                                               9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i lanesTogether = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 4 * x));
        const __m256i split = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(eight, byChannel), lanesTogether);
        const __m128i low = _mm256_castsi256_si128(split);
        const __m128i high = _mm256_extracti128_si256(split, 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out0 + x), low);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out1 + x), _mm_unpackhi_epi64(low, low));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out2 + x), high);
    }
    return x;
}

// Fills the planes with padded rows [first, end), which they have room for; the columns of the
// border come from `column`. False when cancelled.
bool fillPlaneRows(const cv::Mat& src, int radius, const std::vector<int>& column, Planes& planes, int first, int end,
                   const std::atomic<bool>* cancel)
{
    const int width = src.cols;
    const int channels = src.channels();
    for (int py = first; py < end; ++py) {
        if (isCancelled(cancel))
            return false;
        const unsigned char* row
            = src.ptr<unsigned char>(cv::borderInterpolate(py - radius, src.rows, cv::BORDER_DEFAULT));
        unsigned char* out[3];
        for (int c = 0; c < 3; ++c)
            out[c] = planes.plane[c] + static_cast<ptrdiff_t>(py - first) * planes.stride;
        for (int x = 0; x < radius; ++x) {
            for (int c = 0; c < 3; ++c) {
                out[c][x] = row[column[x] * channels + c];
                out[c][planes.stride - 1 - x] = row[column[planes.stride - 1 - x] * channels + c];
            }
        }
        int x = channels == 4 ? splitEightPixelRuns(row, width, out[0] + radius, out[1] + radius, out[2] + radius) : 0;
        for (const unsigned char* pixel = row + x * channels; x < width; ++x, pixel += channels) {
            for (int c = 0; c < 3; ++c)
                out[c][radius + x] = pixel[c];
        }
    }
    return true;
}

// The library's rounding of a float to the nearest integer, ties to even.
int roundToInt(float value)
{
    return _mm_cvtss_si32(_mm_set_ss(value));
}

unsigned char saturateByte(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

// One pixel at the end of a row, as the library's loop for the remainder sums it: per group of four
// neighbours, the four weights and the four weighted values of each channel summed as
// (0 + 2) + (1 + 3) before they join the sums; the neighbours after the last whole group one by one,
// each weighted value added in one rounding (the library's build fuses that multiply-add).
void smoothEndPixel(const Planes& planes, ptrdiff_t centre, const Neighbourhood& n, const ptrdiff_t* offset,
                    unsigned char* out)
{
    const unsigned char* const* plane = planes.plane;
    const int c0 = plane[0][centre];
    const int c1 = plane[1][centre];
    const int c2 = plane[2][centre];
    float wsum = 0;
    float sum[3] = {0, 0, 0};
    int k = 0;
    for (; k <= n.count - 4; k += 4) {
        float w[4];
        float weighted[3][4];
        for (int i = 0; i < 4; ++i) {
            const ptrdiff_t at = centre + offset[k + i];
            const int v0 = plane[0][at];
            const int v1 = plane[1][at];
            const int v2 = plane[2][at];
            w[i] = n.spaceWeight[k + i] * n.colourWeight[std::abs(v0 - c0) + std::abs(v1 - c1) + std::abs(v2 - c2)];
            weighted[0][i] = static_cast<float>(v0) * w[i];
            weighted[1][i] = static_cast<float>(v1) * w[i];
            weighted[2][i] = static_cast<float>(v2) * w[i];
        }
        wsum += (w[0] + w[2]) + (w[1] + w[3]);
        for (int c = 0; c < 3; ++c)
            sum[c] += (weighted[c][0] + weighted[c][2]) + (weighted[c][1] + weighted[c][3]);
    }
    for (; k < n.count; ++k) {
        const ptrdiff_t at = centre + offset[k];
        const int v[3] = {plane[0][at], plane[1][at], plane[2][at]};
        const float w
            = n.spaceWeight[k] * n.colourWeight[std::abs(v[0] - c0) + std::abs(v[1] - c1) + std::abs(v[2] - c2)];
        wsum += w;
        for (int c = 0; c < 3; ++c)
            sum[c] = std::fma(static_cast<float>(v[c]), w, sum[c]);
    }
    const float inverse = 1.f / wsum;
    for (int c = 0; c < 3; ++c)
        out[c] = saturateByte(roundToInt(sum[c] * inverse));
}

__attribute__((target("avx2,fma"))) inline __m256i loadEight(const unsigned char* p)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx2,fma"))) inline __m256i channelDistance(__m256i value, __m256i centre)
{
    return _mm256_abs_epi32(_mm256_sub_epi32(value, centre));
}

// The weight sum and the three channels' sums of eight pixels.
struct EightSums {
    __m256 w, s0, s1, s2;
};

// One neighbour's share for eight pixels: w = space weight × colour weight, the weight sum w + sum,
// each channel's sum value × w + sum in one rounding.
__attribute__((target("avx2,fma"), always_inline)) inline void addNeighbour(EightSums& sums,
                                                                            const unsigned char* const* plane,
                                                                            ptrdiff_t at, const __m256i centre[3],
                                                                            __m256 spaceWeight,
                                                                            const float* colourWeight)
{
    const __m256i v0 = loadEight(plane[0] + at);
    const __m256i v1 = loadEight(plane[1] + at);
    const __m256i v2 = loadEight(plane[2] + at);
    const __m256i distance
        = _mm256_add_epi32(_mm256_add_epi32(channelDistance(v0, centre[0]), channelDistance(v1, centre[1])),
                           channelDistance(v2, centre[2]));
    const __m256 w = _mm256_mul_ps(spaceWeight, _mm256_i32gather_ps(colourWeight, distance, 4));
    sums.w = _mm256_add_ps(w, sums.w);
    sums.s0 = _mm256_fmadd_ps(_mm256_cvtepi32_ps(v0), w, sums.s0);
    sums.s1 = _mm256_fmadd_ps(_mm256_cvtepi32_ps(v1), w, sums.s1);
    sums.s2 = _mm256_fmadd_ps(_mm256_cvtepi32_ps(v2), w, sums.s2);
}

// Each channel's sum over the weight sum, rounded to the nearest integer with ties to even.
__attribute__((target("avx2,fma"), always_inline)) inline void storeEight(const EightSums& sums, int32_t* value0,
                                                                          int32_t* value1, int32_t* value2)
{
    const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.f), sums.w);
    _mm256_store_si256(reinterpret_cast<__m256i*>(value0), _mm256_cvtps_epi32(_mm256_mul_ps(inverse, sums.s0)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(value1), _mm256_cvtps_epi32(_mm256_mul_ps(inverse, sums.s1)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(value2), _mm256_cvtps_epi32(_mm256_mul_ps(inverse, sums.s2)));
}

// Sixteen pixels of a row's vector part, as two runs of eight.
__attribute__((target("avx2,fma"))) void smoothSixteen(const Planes& planes, ptrdiff_t centre, const Neighbourhood& n,
                                                       const ptrdiff_t* offset, unsigned char* out)
{
    const unsigned char* const* plane = planes.plane;
    const __m256i first[3] = {loadEight(plane[0] + centre), loadEight(plane[1] + centre), loadEight(plane[2] + centre)};
    const __m256i second[3]
        = {loadEight(plane[0] + centre + 8), loadEight(plane[1] + centre + 8), loadEight(plane[2] + centre + 8)};
    EightSums a = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    EightSums b = a;
    const float* colourWeight = n.colourWeight.data();
    const float* spaceWeight = n.spaceWeight.data();
    for (int k = 0; k < n.count; ++k) {
        const __m256 weight = _mm256_broadcast_ss(spaceWeight + k);
        const ptrdiff_t at = centre + offset[k];
        addNeighbour(a, plane, at, first, weight, colourWeight);
        addNeighbour(b, plane, at + 8, second, weight, colourWeight);
    }
    alignas(32) int32_t value[3][16];
    storeEight(a, value[0], value[1], value[2]);
    storeEight(b, value[0] + 8, value[1] + 8, value[2] + 8);
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c)
            out[3 * i + c] = saturateByte(value[c][i]);
    }
}

} // namespace

SmoothingOutcome bilateralSmoothRowsAvx2(const cv::Mat& src, int d, double sigmaColor, double sigmaSpace,
                                         const std::atomic<bool>* cancel,
                                         const std::function<bool(int y, const unsigned char* row)>& sink)
{
    const Neighbourhood n = neighbourhood(d, sigmaColor, sigmaSpace);
    const int width = src.cols;
    const ptrdiff_t stride = width + 2 * n.radius;
    const int bandRows = kBandRows + 2 * n.radius;
    const size_t planeBytes = static_cast<size_t>(stride) * static_cast<size_t>(bandRows);
    // Both halves' bands at once, before any row is handed out, so that a lack of memory leaves the
    // whole picture to the library's filter.
    std::unique_ptr<unsigned char[]> memory(new (std::nothrow) unsigned char[2 * 3 * planeBytes]);
    std::vector<int> column(static_cast<size_t>(stride));
    std::vector<ptrdiff_t> offset(static_cast<size_t>(n.count));
    if (!memory)
        return SmoothingOutcome::kNoMemory;
    for (int x = 0; x < stride; ++x)
        column[x] = cv::borderInterpolate(x - n.radius, width, cv::BORDER_DEFAULT);
    for (int k = 0; k < n.count; ++k)
        offset[k] = static_cast<ptrdiff_t>(n.dy[k]) * stride + n.dx[k];
    const int vectorEnd = width - width % kLibraryStep;
    const bool complete = splitInTwoHalves(src.rows, [&](int first, int end) {
        std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[3 * static_cast<size_t>(width)]);
        if (!row)
            return false;
        Planes planes;
        planes.stride = stride;
        unsigned char* own = memory.get() + (first == 0 ? 0 : 3 * planeBytes);
        for (int c = 0; c < 3; ++c)
            planes.plane[c] = own + c * planeBytes;
        for (int top = first; top < end; top += kBandRows) {
            const int bottom = std::min(top + kBandRows, end);
            // The band's rows and radius rows more on each side.
            if (!fillPlaneRows(src, n.radius, column, planes, top, bottom + 2 * n.radius, cancel))
                return false;
            for (int y = top; y < bottom; ++y) {
                if (isCancelled(cancel))
                    return false;
                const ptrdiff_t rowCentre = static_cast<ptrdiff_t>(y - top + n.radius) * stride + n.radius;
                unsigned char* out = row.get();
                int x = 0;
                for (; x < vectorEnd; x += 16)
                    smoothSixteen(planes, rowCentre + x, n, offset.data(), out + 3 * x);
                for (; x < width; ++x)
                    smoothEndPixel(planes, rowCentre + x, n, offset.data(), out + 3 * x);
                if (!sink(y, out))
                    return false;
            }
        }
        return true;
    });
    return complete ? SmoothingOutcome::kDone : SmoothingOutcome::kStopped;
}
