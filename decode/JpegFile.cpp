#include "JpegFile.h"

#include "JpegScanData.h"
#include "SourceFile.h"

#include <array>

namespace {

// A frame has at most 255 components; readers take at most four of them, and a scan names at most four.
constexpr int kMaxComponents = 4;

// The components of the frame and the coefficients of each that a scan has started to carry.
struct Coverage {
    std::array<int, kMaxComponents> ids{};
    std::array<uint64_t, kMaxComponents> coefficients{}; // bit k: coefficient k in zigzag order
    int count = 0;
    bool progressive = false;
};

struct Walk {
    const unsigned char* data;
    size_t size;
    size_t at = 2; // after the start-of-image marker
    uint32_t width = 0;
    uint32_t height = 0;
    bool arithmetic = false;
    bool scanHeaderCut = false;
    Coverage coverage;
};

bool isStartOfFrame(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Skips the scan's entropy-coded data up to the next marker that is not a restart; false when the
// data ends first.
bool skipScanData(Walk& walk)
{
    while (walk.at + 1 < walk.size) {
        if (walk.data[walk.at] != 0xFF) {
            ++walk.at;
            continue;
        }
        const unsigned char next = walk.data[walk.at + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
            walk.at += next == 0xFF ? 1 : 2;
            continue;
        }
        return true;
    }
    return false;
}

// The frame header's size and coding, and the first frame's components (a later one adds none).
void readFrame(Walk& walk, unsigned char marker, const unsigned char* frame, size_t length)
{
    walk.height = uint32_t(frame[1]) << 8 | frame[2];
    walk.width = uint32_t(frame[3]) << 8 | frame[4];
    walk.arithmetic = marker >= 0xC9;
    Coverage& coverage = walk.coverage;
    if (coverage.count > 0 || length < 8)
        return;
    coverage.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    const size_t components = frame[5];
    for (size_t i = 0; i < components && 9 + 3 * i <= length - 2 && coverage.count < kMaxComponents; ++i)
        coverage.ids[size_t(coverage.count++)] = frame[6 + 3 * i];
}

// Marks what the scan's first pass carries: a sequential scan every coefficient of its components,
// a progressive one the band from its start to its end; refinement passes add nothing new.
void readScanHeader(Walk& walk, const unsigned char* scan, size_t length)
{
    const size_t components = length > 2 ? scan[0] : 0;
    if (components == 0 || length != 6 + 2 * components) {
        walk.scanHeaderCut = true;
        return;
    }
    const unsigned start = scan[1 + 2 * components];
    const unsigned end = scan[2 + 2 * components];
    const bool refinement = (scan[3 + 2 * components] >> 4) != 0;
    uint64_t band = ~uint64_t(0);
    if (walk.coverage.progressive) {
        if (refinement || start > end || end > 63)
            return;
        band = (end == 63 ? ~uint64_t(0) : (uint64_t(1) << (end + 1)) - 1) & ~((uint64_t(1) << start) - 1);
    }
    for (size_t i = 0; i < components; ++i)
        for (int c = 0; c < walk.coverage.count; ++c)
            if (walk.coverage.ids[size_t(c)] == scan[1 + 2 * i])
                walk.coverage.coefficients[size_t(c)] |= band;
}

// Reads the segment at walk.at (its marker already found there); false when it runs past the data
// or is a scan header cut short.
bool readSegment(Walk& walk, unsigned char marker)
{
    if (walk.at + 4 > walk.size)
        return false;
    const size_t length = size_t(walk.data[walk.at + 2]) << 8 | walk.data[walk.at + 3];
    if (length < 2 || walk.at + 2 + length > walk.size)
        return false;
    const unsigned char* body = walk.data + walk.at + 4;
    if (isStartOfFrame(marker) && length >= 7)
        readFrame(walk, marker, body, length);
    if (marker == 0xDA)
        readScanHeader(walk, body, length);
    if (walk.scanHeaderCut)
        return false;
    walk.at += 2 + length;
    return marker != 0xDA || skipScanData(walk);
}

bool tooShortForSize(const Walk& walk)
{
    if (walk.arithmetic)
        return false;
    const uint64_t blocks = uint64_t((walk.width + 7) / 8) * uint64_t((walk.height + 7) / 8);
    return uint64_t(walk.size) < blocks / 8;
}

bool everyComponentScanned(const Coverage& coverage)
{
    for (int c = 0; c < coverage.count; ++c)
        if (coverage.coefficients[size_t(c)] != ~uint64_t(0))
            return false;
    return true;
}

Completeness atEndOfImage(const Walk& walk)
{
    if (tooShortForSize(walk))
        return Completeness::TooShort;
    return everyComponentScanned(walk.coverage) ? Completeness::Complete : Completeness::ScansMissing;
}

} // namespace

Completeness jpegCompleteness(const unsigned char* data, size_t size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return Completeness::NotChecked;
    Walk walk{data, size};
    while (walk.at + 1 < walk.size) {
        if (walk.data[walk.at] != 0xFF) {
            ++walk.at; // stray bytes between segments, which readers pass over
            continue;
        }
        const unsigned char marker = walk.data[walk.at + 1];
        if (marker == 0xD9)
            return atEndOfImage(walk);
        if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            ++walk.at;
            continue;
        }
        if (!readSegment(walk, marker))
            break;
        if (tooShortForSize(walk))
            return Completeness::TooShort;
    }
    return tooShortForSize(walk) ? Completeness::TooShort : Completeness::EndsEarly;
}

namespace {

QString jpegStructureDetail(Completeness completeness)
{
    switch (completeness) {
    case Completeness::TooShort:
        return QStringLiteral("far too short for the size it claims");
    case Completeness::ScansMissing:
        return QStringLiteral("no scan carries some of the picture's components or coefficients");
    default:
        return QStringLiteral("no end-of-image marker, or a scan header cut short");
    }
}

} // namespace

bool jpegDataIsComplete(QFile& file, const QString& path, DecodeError& error, const DecodeCancel* cancel)
{
    Completeness completeness = Completeness::Complete;
    JpegScanOutcome scans = JpegScanOutcome::Complete;
    if (!readMapped(file, path, error, [&](const uchar* data, size_t size) {
            completeness = jpegCompleteness(data, size);
            if (completeness == Completeness::Complete)
                scans = jpegScanData(data, size, cancel);
        }))
        return false;
    if (completeness != Completeness::Complete && completeness != Completeness::NotChecked) {
        setEndsEarly(error, path, jpegStructureDetail(completeness));
        return false;
    }
    switch (scans) {
    case JpegScanOutcome::EndsEarly:
        setEndsEarly(error, path, QStringLiteral("a scan's data ends before its last block"));
        return false;
    case JpegScanOutcome::NoMemory:
        setError(error, path, QLatin1String(kNoMemory), QStringLiteral("reading the JPEG's scans"));
        return false;
    case JpegScanOutcome::Stopped:
        setStopped(error, path);
        return false;
    case JpegScanOutcome::Complete:
    case JpegScanOutcome::Unreadable:
        break;
    }
    return true;
}

PlainJpegOutcome readPlainJpegIntoBuffer(const QString& path, DecodedImage& out,
                                         std::unique_ptr<unsigned char[]>& buffer, DecodeError& error,
                                         const DecodeCancel* cancel)
{
    QFile file;
    DecodeError openError;
    if (!openSource(path, file, openError) || sniffKind(file) != SourceKind::Jpeg || !file.seek(0))
        return PlainJpegOutcome::NotPlain;
    const QByteArray bytes = file.readAll();
    // Qt's reader, which the caller falls back to, refuses a file whose data ends early.
    if (jpegCompleteness(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()))
        != Completeness::Complete)
        return PlainJpegOutcome::NotPlain;
    int32_t width = 0;
    int32_t height = 0;
    if (!plainJpegSize(bytes, width, height))
        return PlainJpegOutcome::NotPlain;
    DecodedImage sized;
    DecodeError sizeError;
    if (!acceptSize(width, height, path, sized, sizeError))
        return PlainJpegOutcome::NotPlain;
    const PlainJpegOutcome outcome = decodePlainJpeg(bytes, width, height, buffer, cancel);
    if (outcome == PlainJpegOutcome::Decoded)
        out = std::move(sized);
    else if (outcome == PlainJpegOutcome::NoMemory)
        setError(error, path, QLatin1String(kNoMemory), QStringLiteral("decoding buffer"));
    else if (outcome == PlainJpegOutcome::Stopped)
        setStopped(error, path);
    return outcome;
}
