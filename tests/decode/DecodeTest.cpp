// Files that decode: their size and the premultiplied RGBA bytes they leave in the buffer.
#include "CGContextAPI.h"
#include "DecodeTestFiles.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

// Decodes generated files and pictures and compares the resulting bytes, four per pixel in the
// order red, green, blue, alpha. The file cases write their contents to a temporary folder, read
// them with readImageFile and then have GetNSImageData fill a buffer of the decoded size. The
// tests after them hand GetNSImageData a picture directly, to cover copying, scaling and refused
// arguments. The last ones check the surface laid over a caller's buffer and the list of accepted
// file name endings.
struct Rgba {
    int r, g, b, a;
};

// Counted from the top left corner of the decoded picture, with y growing downwards.
struct PixelCheck {
    int x, y;
    Rgba expected;
};

// fWidth and fHeight are the nominal size, which may have a fraction; nWidth and nHeight are the
// whole pixels it is cut down to, so 100.7 × 50.2 gives 100 × 50. An empty pixels list checks the
// size alone.
struct DecodeCase {
    const char* name;
    const char* fileName;
    std::function<QByteArray()> contents;
    double fWidth, fHeight;
    int nWidth, nHeight;
    std::vector<PixelCheck> pixels;
};

QByteArray svg(const char* rootAttributes, const char* body = "")
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + rootAttributes + ">" + body + "</svg>";
}

// The rows differ in colour so that a picture decoded upside down is noticed.
QImage twoRows(QColor top, QColor bottom)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    for (int x = 0; x < 3; ++x) {
        image.setPixelColor(x, 0, top);
        image.setPixelColor(x, 1, bottom);
    }
    return image;
}

QByteArray jpegBytes(int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    solidImage(width, height, Qt::gray).save(&buffer, "JPEG");
    return bytes;
}

const Rgba kRed{255, 0, 0, 255};
const Rgba kClear{0, 0, 0, 0};

// SVG lengths with a unit come out in points, 72 to the inch: 2in gives 144, and 100.7pt stays
// 100.7. Half-transparent red (255 at alpha 128) is stored as 128, 0, 0, 128, and a fully
// transparent colour as four zeros, whatever its red, green and blue were. The PNG named .jpg must
// be read by its content, as its name would pick the wrong format.
std::vector<DecodeCase> decodeCases()
{
    return {
        {"HalfTransparentRedIsPremultiplied",
         "half.png",
         [] { return pngBytes(solidImage(2, 2, QColor(255, 0, 0, 128))); },
         2,
         2,
         2,
         2,
         {{1, 1, {128, 0, 0, 128}}}},
        {"TransparentBecomesZero",
         "clear.png",
         [] { return pngBytes(solidImage(2, 2, QColor(40, 200, 90, 0))); },
         2,
         2,
         2,
         2,
         {{0, 0, kClear}}},
        {"TopRowComesFirst",
         "rows.png",
         [] { return pngBytes(twoRows(Qt::red, Qt::blue)); },
         3,
         2,
         3,
         2,
         {{0, 0, kRed}, {2, 0, kRed}, {0, 1, {0, 0, 255, 255}}, {2, 1, {0, 0, 255, 255}}}},
        {"PixelSizeNotDotsPerInch",
         "print.png",
         [] { return pngBytes(solidImage(600, 600, Qt::white), 300); },
         600,
         600,
         600,
         600,
         {{599, 599, {255, 255, 255, 255}}}},
        {"UpperCaseCameraName", "IMG_0001.JPG", [] { return jpegBytes(40, 30); }, 40, 30, 40, 30, {}},
        {"ContentDecidesNotName",
         "really-a-png.jpg",
         [] { return pngBytes(solidImage(5, 4, Qt::red)); },
         5,
         4,
         5,
         4,
         {{4, 3, kRed}}},
        {"SvgNominalSizeTruncated",
         "drawing.svg",
         [] { return svg("width=\"100.7\" height=\"50.2\"", "<rect width=\"50\" height=\"50.2\" fill=\"red\"/>"); },
         100.7,
         50.2,
         100,
         50,
         {{10, 10, kRed}, {90, 40, kClear}}},
        {"SvgPointUnits",
         "points.svg",
         [] { return svg("width=\"100.7pt\" height=\"50.2pt\" viewBox=\"0 0 10 5\""); },
         100.7,
         50.2,
         100,
         50,
         {}},
        {"SvgInches", "inches.svg", [] { return svg("width=\"2in\" height=\"0.5in\""); }, 144, 36, 144, 36, {}},
        {"SvgViewBoxOnly", "box.svg", [] { return svg("viewBox=\"0 0 30.5 20.9\""); }, 30.5, 20.9, 30, 20, {}},
        {"SvgWidthAndViewBox",
         "wide.svg",
         [] {
             // The missing height follows from the viewBox: 50 × 40 / 100 = 20. At that scale of
             // one half the rectangle covers x from 25 to 50, so pixel 10 is clear and pixel 40 is
             // red.
             return svg("width=\"50\" viewBox=\"0 0 100 40\"",
                        "<rect x=\"50\" width=\"50\" height=\"40\" fill=\"red\"/>");
         },
         50,
         20,
         50,
         20,
         {{10, 10, kClear}, {40, 10, kRed}}},
        {"PdfFirstPageInPoints",
         "page.pdf",
         [] { return pdfLeftHalfRed(200.5, 100.25); },
         200.5,
         100.25,
         200,
         100,
         {{20, 50, kRed}}},
    };
}

class DecodeFile : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFile, SizeAndPixels)
{
    const DecodeCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(c.fileName));
    ASSERT_TRUE(writeBytes(path, c.contents()));

    DecodedImage decoded;
    DecodeError error;
    // Stops the test on failure, as the sizes and pixels checked below mean nothing without a
    // decoded picture.
    ASSERT_TRUE(readImageFile(path, decoded, error)) << error.logText.toStdString();
    EXPECT_NEAR(decoded.fWidth, c.fWidth, 0.01);
    EXPECT_NEAR(decoded.fHeight, c.fHeight, 0.01);
    ASSERT_EQ(decoded.nWidth, c.nWidth);
    ASSERT_EQ(decoded.nHeight, c.nHeight);

    // The filler 0xAB makes bytes that were never written stand out; with a zeroed buffer, a
    // transparent pixel that was skipped would pass.
    std::vector<unsigned char> buffer(size_t(c.nWidth) * c.nHeight * 4, 0xAB);
    ASSERT_EQ(GetNSImageData(decoded, c.nWidth, c.nHeight, buffer.data(), 1), 0);
    for (const PixelCheck& check : c.pixels) {
        // Rows follow each other without padding: in the 5 × 4 case, pixel 4,3 starts at (3 × 5 +
        // 4) × 4 = 76, the last four of 80 bytes. The cast makes the product a size_t, so it does
        // not overflow an int.
        const unsigned char* p = &buffer[(size_t(check.y) * c.nWidth + check.x) * 4];
        const Rgba& e = check.expected;
        SCOPED_TRACE(testing::Message() << "pixel " << check.x << "," << check.y);
        // One step of difference is allowed for rounding in premultiplication and in lossy or
        // drawn sources.
        EXPECT_LE(std::abs(p[0] - e.r), 1);
        EXPECT_LE(std::abs(p[1] - e.g), 1);
        EXPECT_LE(std::abs(p[2] - e.b), 1);
        EXPECT_LE(std::abs(p[3] - e.a), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DecodeFile, ::testing::ValuesIn(decodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An opaque picture of the buffer's size is copied rather than painted: the bytes are those of the
// picture converted to premultiplied RGBA, on an odd number of rows so the halves differ.
TEST(GetNSImageData, OpaquePictureOfTheBuffersSizeGivesItsPixelsInRgbaOrder)
{
    QImage picture(37, 23, QImage::Format_RGB32);
    // The fixed seed gives the same picture on each run, so a failure can be repeated.
    std::mt19937 random(4);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
    // Qt's own conversion serves as the reference. RGB32 keeps a pixel as one 32-bit number, so
    // its bytes in memory are not in RGBA order on a little-endian machine and a plain memory copy
    // would fail.
    const QImage expected = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    DecodedImage decoded{picture, 37, 23, 37, 23};
    std::vector<unsigned char> buffer(37 * 23 * 4, 0xAB);
    ASSERT_EQ(GetNSImageData(decoded, 37, 23, buffer.data(), 1), 0);
    for (int y = 0; y < 23; ++y)
        ASSERT_EQ(std::memcmp(&buffer[size_t(y) * 37 * 4], expected.constScanLine(y), 37 * 4), 0) << "row " << y;
}

// A picture of the buffer's size in each format the readers give (an SVG document's, drawn, is
// premultiplied; PNG files give grey, palette and straight-alpha pictures) is copied, not painted: the
// bytes are those that painting it over the cleared buffer gives, translucent pixels included.
TEST(GetNSImageData, PictureOfTheBuffersSizeGivesWhatPaintingGives)
{
    std::mt19937 random(5);
    // Makes sure both ends of the alpha range occur: multiples of 5 are fully transparent, other
    // multiples of 7 opaque, the rest random. So 0 and 35 give alpha 0, and 7 gives 255.
    const auto translucent = [&](int x) {
        const int alpha = x % 5 == 0 ? 0 : x % 7 == 0 ? 255 : int(random() % 256);
        return qRgba(int(random() % 256), int(random() % 256), int(random() % 256), alpha);
    };
    QImage premultiplied(37, 23, QImage::Format_ARGB32_Premultiplied);
    QImage straight(37, 23, QImage::Format_ARGB32);
    QImage grey(37, 23, QImage::Format_Grayscale8);
    QImage palette(37, 23, QImage::Format_Indexed8);
    QList<QRgb> table;
    // Here the argument is the palette index, not a column. The table has 200 colours, and the
    // pixels below take their index modulo 200, so none points past its end.
    for (int i = 0; i < 200; ++i)
        table.push_back(translucent(i));
    palette.setColorTable(table);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const QRgb colour = translucent(x);
            // For this format setPixel stores the value as given, so the colour has to be
            // premultiplied first.
            premultiplied.setPixel(x, y, qPremultiply(colour));
            straight.setPixel(x, y, colour);
            // Written straight into the scan line, as this format holds one byte of grey per
            // pixel.
            grey.scanLine(y)[x] = uchar(random() % 256);
            palette.setPixel(x, y, uint(random() % 200));
        }
    const struct {
        const char* name;
        QImage picture;
    } cases[] = {{"premultiplied", premultiplied}, {"straight alpha", straight}, {"grey", grey}, {"palette", palette}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage painted(37, 23, QImage::Format_RGBA8888_Premultiplied);
        // A new QImage has undefined contents, and translucent pixels blend with what lies
        // beneath, so the reference needs clearing first.
        painted.fill(Qt::transparent);
        {
            // The block ends the painter, and with it the painting, before the image's rows are
            // read.
            QPainter painter(&painted);
            painter.drawImage(QRectF(0, 0, 37, 23), c.picture);
        }
        DecodedImage decoded{c.picture, 37, 23, 37, 23};
        std::vector<unsigned char> buffer(37 * 23 * 4, 0xAB);
        ASSERT_EQ(GetNSImageData(decoded, 37, 23, buffer.data(), 1), 0);
        // Compared exactly, with no tolerance, and row by row: each row is 37 × 4 = 148 bytes, and
        // constScanLine finds its start in the reference.
        for (int y = 0; y < 23; ++y)
            ASSERT_EQ(std::memcmp(&buffer[size_t(y) * 37 * 4], painted.constScanLine(y), 37 * 4), 0) << "row " << y;
    }
}

TEST(GetNSImageData, ScalesThePictureToFillTheBuffer)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, Qt::blue);
    DecodedImage decoded{picture, 2, 1, 2, 1};
    std::vector<unsigned char> buffer(8 * 4 * 4, 0xAB);
    ASSERT_EQ(GetNSImageData(decoded, 8, 4, buffer.data(), 1), 0);
    // Only the four corners have their colour checked, since the blend where red meets blue
    // depends on how the picture is smoothed.
    const auto pixel = [&](int x, int y) { return &buffer[(size_t(y) * 8 + x) * 4]; };
    EXPECT_EQ(pixel(0, 0)[0], 255);
    EXPECT_EQ(pixel(0, 3)[0], 255);
    EXPECT_EQ(pixel(7, 0)[2], 255);
    EXPECT_EQ(pixel(7, 3)[2], 255);
    // Steps through the alpha bytes: 3 belongs to pixel 0, 7 to pixel 1. An edge that scaling left
    // partly transparent fails as well as a pixel left at 0xAB.
    for (int i = 3; i < int(buffer.size()); i += 4)
        ASSERT_EQ(buffer[i], 255) << "pixel " << i / 4 << " not painted";
}

TEST(GetNSImageData, RefusesMissingBufferAndBadSizes)
{
    DecodedImage decoded{solidImage(1, 1, Qt::red), 1, 1, 1, 1};
    EXPECT_EQ(GetNSImageData(decoded, 1, 1, nullptr, 1), -1);
    // Far smaller than the 65536 × 65536 asked for below, which would take 2^34 bytes. The call
    // has to refuse before it writes, and the first byte must still be 7 afterwards.
    unsigned char guard[4] = {7, 7, 7, 7};
    EXPECT_EQ(GetNSImageData(decoded, 0, 1, guard, 1), -1);
    EXPECT_EQ(GetNSImageData(decoded, 65536, 65536, guard, 1), -1);
    EXPECT_EQ(guard[0], 7);
}

TEST(MyCreateBitmapContext, WrapsTheCallersBufferWithoutCopying)
{
    unsigned char buffer[3 * 2 * 4] = {};
    // The surface writes into the caller's memory, so the buffer has to outlive it.
    QImage surface = MyCreateBitmapContext(3, 2, buffer, 1);
    ASSERT_FALSE(surface.isNull());
    EXPECT_EQ(surface.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(surface.bytesPerLine(), 12);
    surface.setPixelColor(2, 1, QColor(0, 255, 0, 255));
    // The green byte of pixel 2,1: (1 × 3 + 2) × 4 + 1 = 21. Finding it in the buffer shows that
    // the surface holds no copy of its own.
    EXPECT_EQ(buffer[(1 * 3 + 2) * 4 + 1], 255);
    EXPECT_TRUE(MyCreateBitmapContext(3, 2, nullptr, 1).isNull());
}

TEST(AcceptedImageTypes, EveryExtensionInBothCasesAndInTheFilter)
{
    const QStringList suffixes = acceptedImageSuffixes();
    for (const char* name : {"png", "jpg", "jpeg", "svg", "pdf", "tif", "webp", "gif", "bmp"}) {
        const QString lower = QString::fromLatin1(name);
        EXPECT_TRUE(suffixes.contains(lower)) << name;
        EXPECT_TRUE(suffixes.contains(lower.toUpper())) << name;
    }
    // Goes the other way, from the list itself, so a suffix added in one case only fails even when
    // it is not among the names above. Suffixes carry no leading dot.
    for (const QString& suffix : suffixes) {
        EXPECT_TRUE(suffixes.contains(suffix.toLower()) && suffixes.contains(suffix.toUpper())) << suffix.toStdString();
        EXPECT_FALSE(suffix.startsWith(QLatin1Char('.')));
    }
    const QString filter = acceptedImageNameFilter();
    // The space after *.png checks that the pattern ends there and is set apart from the one that
    // follows.
    EXPECT_TRUE(filter.contains(QLatin1String("*.png ")) && filter.contains(QLatin1String("*.PNG")))
        << filter.toStdString();
    EXPECT_TRUE(filter.contains(QLatin1String("*.pdf")));
}

} // namespace
