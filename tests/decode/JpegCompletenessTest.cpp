// JPEG data that ends early (whatever markers follow it), whose scans leave out part of the picture,
// or that is far too short for the size it claims, is refused before the picture is allocated, by
// Qt's reader and the direct JPEG path alike.
#include "CGContextAPI.h"
#include "DecodeTestFiles.h"
#include "JpegFile.h"
#include "JpegScanData.h"
#include "PlainJpeg.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A fixed pattern with much change from pixel to pixel, the same on every run. It keeps the
// compressed scan long; an even picture would shrink to so little that cutting off 200 or 300
// bytes could reach into the headers.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x * y) & 255));
    return image;
}

QByteArray jpeg(const QImage& image, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // QImageWriter instead of QImage::save, because only the writer lets the progressive form be
    // chosen.
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

const QByteArray kEnd("\xFF\xD9", 2);
const QByteArray kScan("\xFF\xDA", 2);

// The file cut `percent` per cent into the data after its first scan header, with the end-of-image
// marker put back after the cut.
QByteArray cutWithEnd(const QByteArray& bytes, int percent)
{
    const qsizetype data = bytes.indexOf(kScan) + 14;
    return bytes.left(data + (bytes.size() - data) * percent / 100) + kEnd;
}

// The file cut halfway through the data of its first scan (the blocks' mean values in a progressive
// file), with the end-of-image marker put back after the cut.
QByteArray firstScanCutWithEnd(const QByteArray& bytes)
{
    const auto at = [&](qsizetype i) { return uchar(bytes[i]); };
    const qsizetype scan = bytes.indexOf(kScan);
    const qsizetype data = scan + 2 + (at(scan + 2) << 8 | at(scan + 3));
    qsizetype end = data; // the next marker that is neither a stuffed byte nor a restart
    while (end + 1 < bytes.size() && !(at(end) == 0xFF && at(end + 1) != 0 && (at(end + 1) & 0xF8) != 0xD0))
        ++end;
    return bytes.left((data + end) / 2) + kEnd;
}

// The file up to `into` bytes into its first scan header, then end-of-image markers.
QByteArray scanHeaderCut(const QByteArray& bytes, int into)
{
    return bytes.left(bytes.indexOf(kScan) + into) + kEnd.repeated(6);
}

// A progressive file up to its second scan, then the end-of-image marker: only the first scan's
// coefficients (the blocks' mean values) are there.
QByteArray firstScanOnly(const QByteArray& progressive)
{
    return progressive.left(progressive.indexOf(kScan, progressive.indexOf(kScan) + 2)) + kEnd;
}

// The first scan header's length field set to `length`.
QByteArray scanHeaderLength(QByteArray bytes, int length)
{
    bytes[bytes.indexOf(kScan) + 3] = char(length);
    return bytes;
}

// The file with its frame header's size set to width × height.
QByteArray claimingSize(QByteArray bytes, uint16_t width, uint16_t height)
{
    // This marker opens a baseline frame, so the file must not be a progressive one. After the
    // marker come two bytes of length and one of precision, which puts the height at 5 and 6 and
    // the width at 7 and 8, high byte first. A size of 23170 is written as 0x5A, 0x82.
    const qsizetype frame = bytes.indexOf("\xFF\xC0");
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 255);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 255);
    return bytes;
}

// An Exif block carrying a whole small JPEG (a thumbnail), inserted after the start-of-image marker.
QByteArray withThumbnail(const QByteArray& bytes)
{
    // The thumbnail brings its own start and end markers into the file. A reader must step over
    // the block by its length; one that merely searches for an end marker finds the thumbnail's
    // first.
    const QByteArray thumbnail = jpeg(noise(8, 8));
    const QByteArray payload = QByteArray("Exif\0\0", 6) + thumbnail;
    // A segment's length counts its own two bytes but not the marker before it. It has 16 bits, so
    // the payload may be at most 65533 bytes, which an 8 by 8 thumbnail stays far below.
    const uint16_t length = uint16_t(payload.size() + 2);
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 255);
    // The first two bytes are the start-of-image marker, which has to stay in front.
    return bytes.left(2) + segment + payload + bytes.mid(2);
}

struct CompletenessCase {
    const char* name;
    std::function<QByteArray()> bytes;
    Completeness expected;
};

std::vector<CompletenessCase> completenessCases()
{
    const auto whole = [] { return jpeg(noise(64, 48)); };
    return {
        {"Whole", whole, Completeness::Complete},
        {"WholeProgressive", [] { return jpeg(noise(64, 48), true); }, Completeness::Complete},
        {"BytesAfterTheEnd", [=] { return whole() + "trailing words"; }, Completeness::Complete},
        {"CutInTheScan", [=] { return whole().left(whole().size() / 2); }, Completeness::EndsEarly},
        {"CutInTheProgressiveScans", [] { return jpeg(noise(64, 48), true).chopped(200); }, Completeness::EndsEarly},
        {"OnlyTheEndMarkerMissing", [=] { return whole().chopped(2); }, Completeness::EndsEarly},
        {"CutInAHeaderSegment", [=] { return whole().left(30); }, Completeness::EndsEarly},
        {"ThumbnailsEndIsNotTheImagesEnd",
         [=] {
             const QByteArray full = withThumbnail(whole());
             return full.left(full.indexOf("\xFF\xDA", 200) + 40);
         },
         Completeness::EndsEarly},
        {"WholeWithThumbnail", [=] { return withThumbnail(whole()); }, Completeness::Complete},
        {"HugeClaimInASmallFile", [] { return claimingSize(jpeg(noise(8, 8)), 23170, 23170); }, Completeness::TooShort},
        {"NotAJpeg", [] { return QByteArray("GIF89a...."); }, Completeness::NotChecked},
        {"ProgressiveUpToItsSecondScan", [] { return firstScanOnly(jpeg(noise(64, 48), true)); },
         Completeness::ScansMissing},
        {"ScanHeaderShorterThanItsComponents", [=] { return scanHeaderLength(whole(), 8); }, Completeness::EndsEarly},
        // Entropy-coded data cut short is the decoder's to find: the walk sees its end marker.
        {"CutInTheScanWithTheEndPutBack", [=] { return cutWithEnd(whole(), 30); }, Completeness::Complete},
    };
}

class JpegData : public ::testing::TestWithParam<CompletenessCase> {};

TEST_P(JpegData, Completeness)
{
    const CompletenessCase& c = GetParam();
    // Held in a local, since the pointer passed on below is valid only while this array lives.
    const QByteArray bytes = c.bytes();
    EXPECT_EQ(jpegCompleteness(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegData, ::testing::ValuesIn(completenessCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::function<QByteArray()> bytes;
};

// Both readers refuse: the direct path (three colour components) and Qt's (grey), and the claim of
// a size far beyond the data.
std::vector<RefusedCase> refusedCases()
{
    return {
        {"CutColourJpeg", [] { return jpeg(noise(64, 48)).chopped(300); }},
        {"CutGreyJpeg", [] { return jpeg(noise(64, 48).convertToFormat(QImage::Format_Grayscale8)).chopped(300); }},
        {"HugeClaimInASmallFile", [] { return claimingSize(jpeg(noise(8, 8)), 23170, 23170); }},
        {"ColourCutAtThirtyPercentEndPutBack", [] { return cutWithEnd(jpeg(noise(64, 48)), 30); }},
        {"GreyCutAtThirtyPercentEndPutBack",
         [] { return cutWithEnd(jpeg(noise(64, 48).convertToFormat(QImage::Format_Grayscale8)), 30); }},
        {"ProgressiveCutInItsFirstScanEndPutBack", [] { return firstScanCutWithEnd(jpeg(noise(64, 48), true)); }},
        {"ProgressiveFirstScanOnly", [] { return firstScanOnly(jpeg(noise(64, 48), true)); }},
        {"ScanHeaderCutInItsBand", [] { return scanHeaderCut(jpeg(noise(64, 48)), 11); }},
        {"ScanHeaderWithoutData", [] { return scanHeaderCut(jpeg(noise(64, 48)), 14); }},
        {"ScanHeaderLengthCut", [] { return scanHeaderLength(jpeg(noise(64, 48)), 8); }},
    };
}

class JpegEndingEarly : public ::testing::TestWithParam<RefusedCase> {};

// Sends one file through both entry points, the one that yields an image and the one that fills a
// buffer, and expects the same refusal from each.
TEST_P(JpegEndingEarly, RefusedByBothReaders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writeBytes(path, GetParam().bytes()));
    // Data cut short and data too small for its claimed size are reported in the same words, so
    // one text serves all cases.
    const std::string reason = "not an image this program can read (the image data ends early)";

    DecodedImage decoded;
    DecodeError error;
    EXPECT_FALSE(readImageFile(path, decoded, error));
    EXPECT_EQ(error.reason.toStdString(), reason);

    std::unique_ptr<unsigned char[]> buffer;
    EXPECT_FALSE(readImageFileIntoBuffer(path, decoded, buffer, error));
    EXPECT_EQ(error.reason.toStdString(), reason);
    // After a refusal the caller must be left without a buffer.
    EXPECT_FALSE(buffer);
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegEndingEarly, ::testing::ValuesIn(refusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct ScanCase {
    const char* name;
    std::function<QByteArray()> bytes;
    JpegScanOutcome expected;
};

std::vector<ScanCase> scanCases()
{
    const auto grey = [] { return jpeg(noise(64, 48).convertToFormat(QImage::Format_Grayscale8)); };
    return {
        {"Whole", [] { return jpeg(noise(64, 48)); }, JpegScanOutcome::Complete},
        {"WholeGrey", grey, JpegScanOutcome::Complete},
        {"WholeProgressive", [] { return jpeg(noise(64, 48), true); }, JpegScanOutcome::Complete},
        {"BytesAfterTheEnd", [] { return jpeg(noise(64, 48)) + "trailing words"; }, JpegScanOutcome::Complete},
        {"CutWithTheEndPutBack", [] { return cutWithEnd(jpeg(noise(64, 48)), 30); }, JpegScanOutcome::EndsEarly},
        {"CutWithoutAnEnd", [=] { return grey().left(grey().size() / 2); }, JpegScanOutcome::EndsEarly},
        {"ProgressiveCutWithTheEndPutBack", [] { return firstScanCutWithEnd(jpeg(noise(64, 48), true)); },
         JpegScanOutcome::EndsEarly},
        {"NoScanData", [] { return scanHeaderCut(jpeg(noise(64, 48)), 14); }, JpegScanOutcome::EndsEarly},
        {"NotAJpeg", [] { return QByteArray("GIF89a...."); }, JpegScanOutcome::Unreadable},
        {"NoFrame", [] { return QByteArray("\xFF\xD8\xFF\xD9", 4); }, JpegScanOutcome::Unreadable},
    };
}

class JpegScans : public ::testing::TestWithParam<ScanCase> {};

TEST_P(JpegScans, EveryBlocksData)
{
    const ScanCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    EXPECT_EQ(jpegScanData(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), nullptr),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegScans, ::testing::ValuesIn(scanCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegScansStopped, PolledWhileTheScansAreRead)
{
    const QByteArray bytes = jpeg(noise(512, 512).convertToFormat(QImage::Format_Grayscale8));
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    StopAfter never(1 << 30);
    EXPECT_EQ(jpegScanData(data, size_t(bytes.size()), &never), JpegScanOutcome::Complete);
    ASSERT_GT(never.polls(), 2);
    StopAfter midway(never.polls() / 2);
    EXPECT_EQ(jpegScanData(data, size_t(bytes.size()), &midway), JpegScanOutcome::Stopped);
    EXPECT_EQ(midway.polls(), never.polls() / 2);
}

TEST(JpegScansStopped, DirectDecodingPolledWhileItDecodes)
{
    const QByteArray bytes = jpeg(noise(512, 512));
    std::unique_ptr<unsigned char[]> buffer;
    StopAfter never(1 << 30);
    ASSERT_EQ(decodePlainJpeg(bytes, 512, 512, buffer, &never), PlainJpegOutcome::Decoded);
    ASSERT_GT(never.polls(), 2);
    buffer.reset();
    StopAfter midway(never.polls() / 2);
    EXPECT_EQ(decodePlainJpeg(bytes, 512, 512, buffer, &midway), PlainJpegOutcome::Stopped);
    EXPECT_EQ(midway.polls(), never.polls() / 2);
    EXPECT_FALSE(buffer);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("colour.jpg"));
    ASSERT_TRUE(writeBytes(path, bytes));
    StopAfter first(1);
    DecodedImage decoded;
    DecodeError error;
    EXPECT_FALSE(readImageFileIntoBuffer(path, decoded, buffer, error, &first));
    EXPECT_TRUE(error.stopped);
    EXPECT_FALSE(buffer);
}

TEST(JpegScansStopped, ReadingFailsAsStopped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grey.jpg"));
    ASSERT_TRUE(writeBytes(path, jpeg(noise(64, 48).convertToFormat(QImage::Format_Grayscale8))));
    DecodeCancel cancel;
    cancel.cancel();
    DecodedImage decoded;
    DecodeError error;
    EXPECT_FALSE(readImageFile(path, decoded, error, &cancel));
    EXPECT_TRUE(error.stopped);
    EXPECT_EQ(error.reason.toStdString(), "reading was stopped");
    EXPECT_TRUE(decoded.image.isNull());
    EXPECT_TRUE(readImageFile(path, decoded, error));
    EXPECT_FALSE(error.stopped);
}

} // namespace
