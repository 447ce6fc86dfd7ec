// JPEG data that ends early, or that is far too short for the size it claims, is refused before the
// picture is allocated, by Qt's reader and the direct JPEG path alike.
#include "CGContextAPI.h"
#include "DecodeTestFiles.h"
#include "JpegStructure.h"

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

// The bytes come from a function, so each file is encoded only when its own test runs.
struct CompletenessCase {
    const char* name;
    std::function<QByteArray()> bytes;
    JpegCompleteness expected;
};

std::vector<CompletenessCase> completenessCases()
{
    // The cases capture this by value, because they are called long after this function has
    // returned; a reference would dangle by then.
    const auto whole = [] { return jpeg(noise(64, 48)); };
    // Bytes after the end marker do no harm, but losing just the two bytes of the marker itself
    // counts as ending early. The huge claim keeps its end marker and is caught by proportion
    // instead: 23170 by 23170 is over 536 million pixels, for data that encodes 64.
    return {
        {"Whole", whole, JpegCompleteness::Complete},
        {"WholeProgressive", [] { return jpeg(noise(64, 48), true); }, JpegCompleteness::Complete},
        {"BytesAfterTheEnd", [=] { return whole() + "trailing words"; }, JpegCompleteness::Complete},
        {"CutInTheScan", [=] { return whole().left(whole().size() / 2); }, JpegCompleteness::EndsEarly},
        {"CutInTheProgressiveScans", [] { return jpeg(noise(64, 48), true).chopped(200); },
         JpegCompleteness::EndsEarly},
        {"OnlyTheEndMarkerMissing", [=] { return whole().chopped(2); }, JpegCompleteness::EndsEarly},
        {"CutInAHeaderSegment", [=] { return whole().left(30); }, JpegCompleteness::EndsEarly},
        {"ThumbnailsEndIsNotTheImagesEnd",
         [=] {
             const QByteArray full = withThumbnail(whole());
             return full.left(full.indexOf("\xFF\xDA", 200) + 40);
         },
         JpegCompleteness::EndsEarly},
        {"WholeWithThumbnail", [=] { return withThumbnail(whole()); }, JpegCompleteness::Complete},
        {"HugeClaimInASmallFile", [] { return claimingSize(jpeg(noise(8, 8)), 23170, 23170); },
         JpegCompleteness::TooShort},
        {"NotAJpeg", [] { return QByteArray("GIF89a...."); }, JpegCompleteness::NotAJpeg},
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
    // The first two are cut by 300 bytes and so lose their end marker. The third is whole and only
    // its claimed size is wrong, so it tests the other ground for refusal.
    return {
        {"CutColourJpeg", [] { return jpeg(noise(64, 48)).chopped(300); }},
        {"CutGreyJpeg", [] { return jpeg(noise(64, 48).convertToFormat(QImage::Format_Grayscale8)).chopped(300); }},
        {"HugeClaimInASmallFile", [] { return claimingSize(jpeg(noise(8, 8)), 23170, 23170); }},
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

} // namespace
