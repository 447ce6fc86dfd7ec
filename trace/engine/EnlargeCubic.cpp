#include "engine/EnlargeCubic.h"

#include "Core.h"
#include "support/TwoThreads.h"

#include <opencv2/imgproc.hpp>

#include <exception>
#include <algorithm>
#include <new>

namespace {

// Source rows enlarged at once: enough that the margins below cost little, few enough that a band's
// temporary stays small beside the picture.
constexpr int32_t kBandRows = 32;
// The cubic's four taps reach two source rows beyond the row a sample falls in; one more row keeps
// every row of a band clear of the edge of the piece that is enlarged.
constexpr int32_t kBandMargin = 3;

// Enlarges source rows [first, end) of picture, from a piece that reaches kBandMargin rows further
// on each side where the picture has them, and hands over the enlarged rows of [first, end).
bool enlargeBand(const cv::Mat& picture, int32_t detail, int32_t first, int32_t end, int32_t part, cv::Mat& enlarged,
                 const std::atomic<bool>& cancel, const EnlargedRowSink& sink)
{
    const int32_t pieceFirst = std::max(0, first - kBandMargin);
    const int32_t pieceEnd = std::min(picture.rows, end + kBandMargin);
    const cv::Mat piece = picture.rowRange(pieceFirst, pieceEnd);
    cv::resize(piece, enlarged, cv::Size(picture.cols * detail, piece.rows * detail), 0, 0, cv::INTER_CUBIC);
    for (int32_t y = first * detail; y < end * detail; ++y) {
        sink(part, y, enlarged.ptr<unsigned char>(y - pieceFirst * detail));
        if (isCancelled(cancel))
            return false;
    }
    return true;
}

} // namespace

bool enlargeRowsCubic(const cv::Mat& picture, int32_t detail, const std::atomic<bool>& cancel,
                      const EnlargedRowSink& sink)
{
    const int32_t bands = (picture.rows + kBandRows - 1) / kBandRows;
    const int32_t middle = bands / 2;
    bool completed[2] = {false, false};
    runInTwoHalves([&](int32_t part) {
        const int32_t firstBand = part == 0 ? 0 : middle;
        const int32_t endBand = part == 0 ? middle : bands;
        cv::Mat enlarged;
        try {
            for (int32_t band = firstBand; band < endBand; ++band) {
                const int32_t first = band * kBandRows;
                const int32_t end = std::min(picture.rows, first + kBandRows);
                if (!enlargeBand(picture, detail, first, end, part, enlarged, cancel, sink))
                    return;
            }
            completed[part] = true;
        } catch (const std::exception&) {
            // The matrix library's errors, memory that ran out, a thread its pool could not start.
        }
    });
    return completed[0] && completed[1];
}
