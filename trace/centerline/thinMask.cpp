// Zhang–Suen thinning over a list of border pixels, so each pass visits only the pixels that can change.
#include "centerline/thinMask.h"
#include "centerline/CenterlineTuning.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace {

// Number of steps from background to ink around the ring north, north-east, ..., north-west.
int crossings(int bits)
{
    int count = 0;
    for (int i = 0; i < 8; ++i)
        count += !(bits >> i & 1) && (bits >> ((i + 1) & 7) & 1);
    return count;
}

bool has(int bits, int bit)
{
    return (bits >> bit & 1) != 0;
}

enum : int { kN = 0, kE = 2, kS = 4, kW = 6 };

// Which neighbourhoods let the centre pixel go in the first and the second sub-pass: between three
// and six neighbours (with two, the end of a diagonal two pixels thick would be eaten pass by pass:
// the amendment of Lü and Wang, 1986), one run of them around the ring, and not the last link on the side that pass
// peels (south-east first, north-west second).
struct DeletionTables {
    std::array<bool, 256> pass[2];
    DeletionTables()
    {
        for (int bits = 0; bits < 256; ++bits) {
            const int count = std::popcount(static_cast<unsigned>(bits));
            const bool removable = count >= 3 && count <= 6 && crossings(bits) == 1;
            pass[0][bits] = removable && !(has(bits, kN) && has(bits, kE) && has(bits, kS))
                && !(has(bits, kE) && has(bits, kS) && has(bits, kW));
            pass[1][bits] = removable && !(has(bits, kN) && has(bits, kE) && has(bits, kW))
                && !(has(bits, kN) && has(bits, kS) && has(bits, kW));
        }
    }
};

const DeletionTables& deletionTables()
{
    static const DeletionTables tables;
    return tables;
}

// Offsets of the eight neighbours in a matrix with the given row step.
std::array<ptrdiff_t, 8> neighbourOffsets(size_t step)
{
    std::array<ptrdiff_t, 8> offsets{};
    for (int i = 0; i < 8; ++i)
        offsets[i] = static_cast<ptrdiff_t>(kNeighbourDy[i]) * static_cast<ptrdiff_t>(step) + kNeighbourDx[i];
    return offsets;
}

// Pixels of ink with a background neighbour: the only ones the first pass can remove.
std::vector<ptrdiff_t> borderPixels(const cv::Mat& image)
{
    std::vector<ptrdiff_t> border;
    const size_t step = image.step;
    for (int y = 1; y + 1 < image.rows; ++y) {
        const unsigned char* row = image.ptr<unsigned char>(y);
        for (int x = 1; x + 1 < image.cols; ++x)
            if (row[x] && neighbourBits(row + x, step) != 255)
                border.push_back(row + x - image.data);
    }
    return border;
}

// Per-pixel marks of the thinning: whether the pixel is in the list being built, whether a neighbour
// went in this pass, and whether one pass has kept it since a neighbour last went.
constexpr unsigned char kQueued = 1;
constexpr unsigned char kChanged = 2;
constexpr unsigned char kTriedOnce = 4;

// One sub-pass over the candidates: the pixels the table allows on the picture before the pass are
// removed in order, each only if the table still allows it once the earlier ones are gone, so that a
// stroke two pixels wide or a 2 × 2 block keeps a pixel line instead of vanishing. Leaves in
// `candidates` the ink pixels that may change next. A pixel that both sub-passes have kept with the
// same neighbours can only go once a neighbour goes, which queues it again: until then it waits in
// `settled`, so that the skeleton already found is not read again in every pass.
bool thinningPass(cv::Mat& image, std::vector<ptrdiff_t>& candidates, const std::array<bool, 256>& table,
                  std::vector<unsigned char>& marks, std::vector<ptrdiff_t>& settled)
{
    unsigned char* data = image.data;
    const size_t step = image.step;
    std::vector<ptrdiff_t> removed;
    for (ptrdiff_t offset : candidates)
        if (data[offset] && table[neighbourBits(data + offset, step)])
            removed.push_back(offset);
    std::erase_if(removed, [&](ptrdiff_t offset) {
        if (!table[neighbourBits(data + offset, step)])
            return true;
        data[offset] = 0;
        return false;
    });
    // The survivors among the candidates and the ink around every removed pixel are next; around a
    // removed pixel both tables are tried anew.
    const std::array<ptrdiff_t, 8> around = neighbourOffsets(step);
    for (ptrdiff_t offset : removed)
        for (ptrdiff_t delta : around)
            marks[offset + delta] = kChanged;
    std::vector<ptrdiff_t> next;
    next.reserve(candidates.size());
    auto enqueue = [&](ptrdiff_t offset) {
        if (data[offset] && !(marks[offset] & kQueued)) {
            marks[offset] |= kQueued;
            next.push_back(offset);
        }
    };
    for (ptrdiff_t offset : candidates) {
        if (!data[offset])
            continue;
        if (marks[offset] & kChanged) {
            enqueue(offset);
        } else if (marks[offset] & kTriedOnce) {
            marks[offset] = 0;
            settled.push_back(offset);
        } else {
            marks[offset] = kTriedOnce;
            enqueue(offset);
        }
    }
    for (ptrdiff_t offset : removed)
        for (ptrdiff_t delta : around)
            enqueue(offset + delta);
    for (ptrdiff_t offset : next)
        marks[offset] &= kTriedOnce;
    candidates.swap(next);
    return !removed.empty();
}

// Yokoi's connectivity number for 8-connected ink: 1 when taking the pixel away leaves its
// neighbours one connected piece and opens no hole.
int connectivityNumber(int bits)
{
    auto blank = [bits](int i) { return 1 - (bits >> (i & 7) & 1); };
    int number = 0;
    for (int k = 0; k < 8; k += 2)
        number += blank(k) - blank(k) * blank(k + 1) * blank(k + 2);
    return number;
}

// The pixel goes unless it is the end of a line or taking it away changes a connection.
void removeIfLeftover(unsigned char* pixel, size_t step)
{
    const int bits = neighbourBits(pixel, step);
    const int count = std::popcount(static_cast<unsigned>(bits));
    const bool stepCorner = count == 2
        && (bits == (1 << kN | 1 << kE) || bits == (1 << kE | 1 << kS) || bits == (1 << kS | 1 << kW)
            || bits == (1 << kW | 1 << kN));
    if ((count >= 3 || stepCorner) && connectivityNumber(bits) == 1)
        *pixel = 0;
}

// The thinning leaves some lines two pixels thick: diagonals as a staircase of pairs, and the
// corner pixel of each single step. Going through the skeleton in rows, a pixel goes when taking it
// away changes no connection, unless it is the end of a line: a pixel with one neighbour, or with two
// that touch each other. The pixels looked at are those marked in `skeleton`, one byte a pixel of
// `image`: a scan in rows visits them in order without sorting millions of them. False when
// cancelled.
bool removeLeftoverPixels(cv::Mat& image, const std::vector<unsigned char>& skeleton, const CancelPoll& poll)
{
    unsigned char* data = image.data;
    const size_t step = image.step;
    for (int y = 1; y + 1 < image.rows; ++y) {
        if (y % kRowsPerCancelPoll == 0 && poll.cancelled())
            return false;
        const ptrdiff_t row = static_cast<ptrdiff_t>(y) * static_cast<ptrdiff_t>(step);
        for (ptrdiff_t offset = row + 1; offset + 1 < row + image.cols; ++offset)
            if (skeleton[static_cast<size_t>(offset)] && data[offset])
                removeIfLeftover(data + offset, step);
    }
    return true;
}

} // namespace

cv::Mat thinMask(const cv::Mat& mask, const CancelPoll& poll)
{
    CV_Assert(mask.type() == CV_8UC1);
    // A frame of background around the picture: every neighbour read stays inside.
    cv::Mat image(mask.rows + 2, mask.cols + 2, CV_8UC1, cv::Scalar(0));
    cv::Mat inner = image(cv::Rect(1, 1, mask.cols, mask.rows));
    cv::compare(mask, 0, inner, cv::CMP_NE);
    inner &= 1;
    const DeletionTables& tables = deletionTables();
    std::vector<unsigned char> marks(image.total(), 0);
    std::vector<ptrdiff_t> candidates = borderPixels(image);
    std::vector<ptrdiff_t> settled;
    for (bool changed = true; changed;) {
        if (poll.cancelled())
            return {};
        changed = thinningPass(image, candidates, tables.pass[0], marks, settled);
        if (poll.cancelled())
            return {};
        changed = thinningPass(image, candidates, tables.pass[1], marks, settled) || changed;
    }
    // A settled pixel may have been queued and settled again, or removed since: each is looked at once.
    std::fill(marks.begin(), marks.end(), 0);
    for (const std::vector<ptrdiff_t>* list : {&candidates, &settled})
        for (ptrdiff_t offset : *list)
            marks[static_cast<size_t>(offset)] = 1;
    if (!removeLeftoverPixels(image, marks, poll))
        return {};
    return inner.clone();
}
