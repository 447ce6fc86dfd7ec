// BMP, GIF and XBM files cut short are refused: Qt's readers leave the missing rows blank and succeed.
#include "CGContextAPI.h"
#include "DecodeTestFiles.h"
#include "BmpFile.h"
#include "GifFile.h"
#include "XbmFile.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The size is passed beside the pointer because image files hold zero bytes: the walk has to stop
// at the array's own length, which is what the cuts below shorten.
Completeness bmpOf(const QByteArray& bytes)
{
    return bmpCompleteness(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
}

Completeness gifOf(const QByteArray& bytes)
{
    return gifCompleteness(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
}

// Reads a little-endian number by taking its highest byte first and shifting it up: the bytes 18
// 00 give 0 × 256 + 0x18, or 24. `length` may be at most 4, and `at + length` must not pass the
// end of the array.
uint32_t field(const QByteArray& bytes, int at, int length)
{
    uint32_t value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = value << 8 | uchar(bytes[at + i]);
    return value;
}

// Overwrites four bytes in place, lowest first, and leaves the file's size as it was. A negative
// number goes in as its two's complement: -5 is stored as FB FF FF FF.
void setField(QByteArray& bytes, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 255);
}

// Drawn in ARGB32 first, since setPixel takes a colour only in formats without a colour table, and
// converted afterwards. Alpha falls by one per column, so it stays above zero for widths up to
// 255.
QImage pattern(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255, 255 - x));
    return image.convertToFormat(format);
}

QByteArray bmpBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray xbmBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // XBM holds one bit per pixel, so the picture is reduced to two colours before it is saved.
    image.convertToFormat(QImage::Format_Mono).save(&buffer, "XBM");
    return bytes;
}

// Bytes that a walk is given, with what they are.
struct NamedBytes {
    const char* name;
    QByteArray bytes;
};

// `name` becomes the end of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct BmpCase {
    const char* name;
    QImage::Format format;
    int width;
    int height;
};

class BmpCut : public ::testing::TestWithParam<BmpCase> {};

// Cut anywhere in the pixel rows the file ends early; only the last row's padding may go.
TEST_P(BmpCut, EndsEarlyUnlessOnlyTheLastRowsPaddingIsMissing)
{
    const BmpCase& c = GetParam();
    QByteArray whole = bmpBytes(pattern(c.width, c.height, c.format));
    // The first pass takes the file as Qt writes it, rows stored bottom up. The second negates the
    // height, BMP's mark for rows stored top down. The change stays in `whole`, so the bottom-up
    // pass has to come first.
    for (const bool fromTop : {false, true}) {
        if (fromTop)
            setField(whole, 22, uint32_t(-c.height));
        // The offset and depth are read back from the file, because the writer decides the colour
        // table's size and may store another depth than the QImage has.
        const int pixelsAt = int(field(whole, 10, 4));
        const uint32_t rowBits = uint32_t(c.width) * field(whole, 28, 2);
        // Rows are filled up to a multiple of four bytes. 13 pixels at 1 bit need (13 + 7) / 8 = 2
        // bytes and occupy (13 + 31) / 32 * 4 = 4, which leaves 2 of padding.
        const int padding = int((rowBits + 31) / 32 * 4 - (rowBits + 7) / 8);
        ASSERT_EQ(bmpOf(whole), Completeness::Complete) << c.name;
        for (int cut = pixelsAt; cut < whole.size(); ++cut) {
            // With 2 bytes of padding the last two cuts still count as complete; one byte less
            // takes away pixels. Padding of earlier rows gives no such leave, since rows follow
            // it.
            const Completeness expected
                = cut >= whole.size() - padding ? Completeness::Complete : Completeness::EndsEarly;
            ASSERT_EQ(bmpOf(whole.left(cut)), expected) << c.name << " cut at " << cut << " of " << whole.size();
        }
    }
}

// The widths are odd, so that rows do not fill their four-byte units by themselves: 5 pixels at 24
// bits take 15 bytes of 16.
INSTANTIATE_TEST_SUITE_P(Depths, BmpCut,
                         ::testing::Values(BmpCase{"OneBit", QImage::Format_Mono, 13, 5},
                                           BmpCase{"EightBit", QImage::Format_Indexed8, 7, 4},
                                           BmpCase{"TwentyFourBit", QImage::Format_RGB32, 5, 3},
                                           BmpCase{"ThirtyTwoBit", QImage::Format_ARGB32, 3, 3},
                                           BmpCase{"OnePixel", QImage::Format_RGB32, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The oldest header (16-bit sizes), a 3 × 2 picture at 24 bits: rows of 9 bytes and 3 of padding.
QByteArray coreHeaderBmp()
{
    // Two bytes of signature, eight of zeros and sixteen of fields put the pixels at 26 (0x1a),
    // and two rows of 12 bytes make 50 in all. The explicit lengths keep the zero bytes inside the
    // literals.
    QByteArray bytes("BM", 2);
    bytes += QByteArray(8, '\0');
    bytes += QByteArray("\x1a\0\0\0\x0c\0\0\0\x03\0\x02\0\x01\0\x18\0", 16);
    bytes += QByteArray(2 * 12, '\x7f');
    return bytes;
}

TEST(BmpCompleteness, OldestHeaderMeasuredByItsOwnSizes)
{
    const QByteArray whole = coreHeaderBmp();
    EXPECT_EQ(bmpOf(whole), Completeness::Complete);
    // 47 bytes lack just the last row's padding, 46 lack a byte of its last pixel, and 27 hold a
    // single byte of pixels.
    EXPECT_EQ(bmpOf(whole.left(whole.size() - 3)), Completeness::Complete);
    EXPECT_EQ(bmpOf(whole.left(whole.size() - 4)), Completeness::EndsEarly);
    EXPECT_EQ(bmpOf(whole.left(27)), Completeness::EndsEarly);
}

// A size claim the data cannot back: 131 bytes for a picture of 12336 × 19458 at 24 bits, which Qt's
// reader took for a blank picture of 240 million pixels.
TEST(BmpCompleteness, HeaderClaimingAHugePictureEndsEarly)
{
    // Only the two size fields change, so the data is still that of 2 × 2 pixels, while the claim
    // asks for 12336 * 3 = 37008 bytes in each of 19458 rows, some 720 million.
    QByteArray bytes = bmpBytes(pattern(2, 2, QImage::Format_RGB32));
    setField(bytes, 18, 12336);
    setField(bytes, 22, 19458);
    EXPECT_EQ(bmpOf(bytes), Completeness::EndsEarly);
}

TEST(BmpCompleteness, WhatTheWalkDoesNotMeasureIsLeftToTheReader)
{
    const QByteArray whole = bmpBytes(pattern(9, 9, QImage::Format_Indexed8));
    // Half the file lacks pixel rows, yet with the compression field at 1 (run-length coding) the
    // row sizes no longer tell how many bytes there should be, so the answer must be NotChecked
    // and not EndsEarly.
    QByteArray runLength = whole.left(whole.size() / 2);
    setField(runLength, 30, 1);
    QByteArray zeroWidth = whole;
    setField(zeroWidth, 18, 0);
    QByteArray unknownHeader = whole;
    setField(unknownHeader, 14, 20);
    const NamedBytes cases[] = {
        {"run-length coded", runLength},
        {"zero width", zeroWidth},
        {"unknown header size", unknownHeader},
        {"header cut", whole.left(20)},
        {"a PNG", pngBytes(solidImage(4, 4, Qt::red))},
        {"a GIF", QByteArray("GIF89a")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bmpOf(c.bytes), Completeness::NotChecked) << c.name;
}

// Two pictures of 12 × 9 with looping, comment and frame-timing extensions before the first and a local
// colour table on the second; the first picture's data blocks end at byte 140.
const QByteArray kTwoPictureGif = QByteArray::fromHex(
    "4749463839610c000900810000000000ff00000000ffffffff21ff0b4e45545343415045322e30030100000021fe05647261776e00"
    "21f904000a0000002c000000000c0009000008420005041800a0a00000010a0e2098902042000c110a189050a0c48208174e1c20"
    "4060808a1c392a0c2070a1c18e26014c3418f220c786123f2e64a871e0c4891f03020021f904000a0000002c000000000c000900"
    "81000000ff00000000ffffffff084200070000100080808100060410505060c184042132247830c0808901160a187091e3438602"
    "0d76ac3890a3809325156e14b9f160c2831c152e6c4830e348951e0302003b");
// A length, not an index: the first 140 bytes hold the picture whole, and 139 do not.
constexpr int kFirstPictureEnd = 140;

TEST(GifCompleteness, EndsEarlyUntilTheFirstPicturesDataIsWhole)
{
    ASSERT_EQ(kTwoPictureGif.size(), 240);
    // Starts at 6, where the signature is whole; shorter data is not recognised as a GIF. From 140
    // on, cuts through the second picture count as complete, because only the first is measured.
    for (int cut = 6; cut <= kTwoPictureGif.size(); ++cut) {
        const Completeness expected = cut >= kFirstPictureEnd ? Completeness::Complete : Completeness::EndsEarly;
        ASSERT_EQ(gifOf(kTwoPictureGif.left(cut)), expected) << "cut at " << cut;
    }
}

TEST(GifCompleteness, WhatTheWalkDoesNotMeasureIsLeftToTheReader)
{
    QByteArray unknownBlock = kTwoPictureGif;
    // Byte 25 tells the kind of the first block. 0x55 is no kind that GIF defines, and 0x3b is the
    // trailer that ends the file.
    unknownBlock[25] = '\x55';
    QByteArray trailerFirst = kTwoPictureGif;
    trailerFirst[25] = '\x3b';
    const NamedBytes cases[] = {
        {"unknown block", unknownBlock},
        {"trailer before any picture", trailerFirst},
        {"signature cut", kTwoPictureGif.left(5)},
        {"another version", QByteArray("GIF88a") + kTwoPictureGif.mid(6)},
        {"a BMP", coreHeaderBmp()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gifOf(c.bytes), Completeness::NotChecked) << c.name;
}

TEST(XbmCompleteness, EndsEarlyUntilTheListOfBytesIsClosed)
{
    const QByteArray whole = xbmBytes(pattern(20, 6, QImage::Format_RGB32));
    const qsizetype close = whole.lastIndexOf('}');
    // Without a closing brace lastIndexOf gives -1, which would turn into a huge size_t in the
    // cuts below.
    ASSERT_GT(close, 0);
    EXPECT_EQ(xbmCompleteness(reinterpret_cast<const unsigned char*>(whole.constData()), size_t(whole.size())),
              Completeness::Complete);
    // The cuts fall just before the closing brace, one byte earlier, just after the opening brace
    // and just before it. The text ahead of the list is thus enough to know the file as an XBM.
    for (const qsizetype cut : {close, close - 1, whole.indexOf('{') + 1, whole.indexOf('{')})
        EXPECT_EQ(xbmCompleteness(reinterpret_cast<const unsigned char*>(whole.constData()), size_t(cut)),
                  Completeness::EndsEarly)
            << "cut at " << cut;
    for (const QByteArray& other : {kTwoPictureGif, coreHeaderBmp(), QByteArray("just some words\n")})
        EXPECT_EQ(xbmCompleteness(reinterpret_cast<const unsigned char*>(other.constData()), size_t(other.size())),
                  Completeness::NotChecked);
}

// Through the decoder: the whole files read, and the same files cut short are refused with the reason.
TEST(RasterCompleteness, CutFilesAreRefusedAndWholeOnesRead)
{
    QTemporaryDir dir;
    const QByteArray bmp = bmpBytes(pattern(40, 30, QImage::Format_RGB32));
    const QByteArray xbm = xbmBytes(pattern(40, 30, QImage::Format_RGB32));
    const struct {
        const char* fileName;
        QByteArray whole;
        // The number of bytes kept, which must fall inside the measured data. For the GIF that is
        // 120: a cut at 140 or later would be accepted.
        int cut;
    } cases[] = {
        {"picture.bmp", bmp, int(bmp.size()) * 2 / 3},
        {"picture.gif", kTwoPictureGif, kFirstPictureEnd - 20},
        {"picture.xbm", xbm, int(xbm.size()) * 2 / 3},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.fileName));
        DecodedImage decoded;
        DecodeError error;
        ASSERT_TRUE(writeBytes(path, c.whole));
        EXPECT_TRUE(readImageFile(path, decoded, error)) << c.fileName << ": " << error.logText.toStdString();
        ASSERT_TRUE(writeBytes(path, c.whole.left(c.cut)));
        EXPECT_FALSE(readImageFile(path, decoded, error)) << c.fileName;
        EXPECT_EQ(error.reason.toStdString(), "not an image this program can read (the image data ends early)");
        // `decoded` still held the picture of the successful read above, so this also shows that a
        // refused read clears it.
        EXPECT_TRUE(decoded.image.isNull());
        std::unique_ptr<unsigned char[]> buffer;
        EXPECT_FALSE(readImageFileIntoBuffer(path, decoded, buffer, error)) << c.fileName;
        EXPECT_FALSE(buffer);
    }
}

} // namespace
