// An SVG document is drawn tile by tile: the tiles give the picture that drawing it in one go gives,
// a stop asked for between tiles ends the drawing and the reading, and a document whose dashes would
// be made again for each of many tiles is counted and refused before it is drawn.
#include "CGContextAPI.h"
#include "DecodeTestFiles.h"
#include "SvgCanvas.h"
#include "SvgDashWork.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Antialiased edges, a gradient, a dashed stroke and a translucent fill, all crossing tile seams.
QByteArray drawing(int width, int height)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 90 90\">"
                          "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#c03\"/>"
                          "<stop offset=\"1\" stop-color=\"#03c\"/></linearGradient></defs>"
                          "<circle cx=\"45\" cy=\"45\" r=\"40.3\" fill=\"url(#g)\" stroke=\"#000\" stroke-width=\"1.7\""
                          " stroke-dasharray=\"3 1.3\"/><rect x=\"10.2\" y=\"20.6\" width=\"70\" height=\"50.1\""
                          " fill=\"#0a0\" fill-opacity=\"0.4\" transform=\"rotate(17 45 45)\"/></svg>")
        .arg(width)
        .arg(height)
        .toUtf8();
}

QImage cleared(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The largest difference of one channel of one pixel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* rowA = a.constScanLine(y);
        const uchar* rowB = b.constScanLine(y);
        for (int i = 0; i < a.width() * 4; ++i)
            largest = std::max(largest, std::abs(int(rowA[i]) - int(rowB[i])));
    }
    return largest;
}

// A gradient's colour is stepped along each row of a tile from the tile's left edge, so across
// a seam between columns of tiles it may round a level or two apart; shapes' coverage does not.
struct TileCase {
    const char* name;
    int width;
    int height;
    int tolerance;
};

class SvgTiles : public ::testing::TestWithParam<TileCase> {};

TEST_P(SvgTiles, SameAsInOneGo)
{
    const TileCase& c = GetParam();
    QSvgRenderer renderer(drawing(c.width, c.height));
    ASSERT_TRUE(renderer.isValid());
    QImage whole = cleared(c.width, c.height);
    {
        QPainter painter(&whole);
        renderer.render(&painter, QRectF(0, 0, c.width, c.height));
    }
    QImage tiled = cleared(c.width, c.height);
    ASSERT_TRUE(renderSvgInTiles(renderer, tiled, nullptr));
    EXPECT_LE(largestDifference(tiled, whole), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Svg, SvgTiles,
                         ::testing::ValuesIn(std::vector<TileCase>{
                             {"OneTile", 300, 200, 0},
                             {"TallCanvas", 40, 3 * kSvgTileSide + 17, 0},
                             {"WideCanvas", 2 * kSvgTileSide + 5, 30, 2},
                             {"SeamsBothWays", kSvgTileSide + 60, kSvgTileSide + 40, 2},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SvgTilesStopped, PolledBeforeEachTile)
{
    QSvgRenderer renderer(drawing(10, 4 * kSvgTileSide));
    QImage image = cleared(10, 4 * kSvgTileSide);
    StopAfter never(1 << 30);
    EXPECT_TRUE(renderSvgInTiles(renderer, image, &never));
    EXPECT_EQ(never.polls(), 4);
    StopAfter third(3);
    EXPECT_FALSE(renderSvgInTiles(renderer, image, &third));
    EXPECT_EQ(third.polls(), 3);
}

TEST(SvgTilesStopped, ReadingFailsAsStoppedAndDeliversNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tall.svg"));
    ASSERT_TRUE(writeBytes(path, drawing(10, 3 * kSvgTileSide)));
    StopAfter second(2);
    DecodedImage decoded;
    std::unique_ptr<unsigned char[]> buffer;
    DecodeError error;
    EXPECT_FALSE(readImageFileIntoBuffer(path, decoded, buffer, error, &second));
    EXPECT_TRUE(error.stopped);
    EXPECT_EQ(error.reason.toStdString(), "reading was stopped");
    EXPECT_FALSE(buffer);
    EXPECT_EQ(decoded.nWidth, 0);
}

// One stroked element on a canvas of width × height.
QByteArray strokedOn(int width, int height, const char* viewBox, const char* element)
{
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"%3\">%4</svg>")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(viewBox), QLatin1String(element))
        .toUtf8();
}

struct DashCase {
    const char* name;
    QByteArray document;
    QSize canvas;
    int64_t dashes;
};

std::vector<DashCase> dashCases()
{
    const int tall = 3 * kSvgTileSide;
    const QByteArray threeTiles = QStringLiteral("0 0 20 %1").arg(tall).toLatin1();
    return {
        {"SolidStrokeCountsNothing",
         strokedOn(200, 20, "0 0 200 20",
                   "<line x1=\"10\" y1=\"10\" x2=\"110\" y2=\"10\" stroke=\"#000\" stroke-width=\"2\"/>"),
         QSize(200, 20), 0},
        {"HairlineIsDashedPixelByPixel",
         strokedOn(200, 20, "0 0 200 20",
                   "<line x1=\"10\" y1=\"10\" x2=\"110\" y2=\"10\" stroke=\"#000\" stroke-dasharray=\"5 5\"/>"),
         QSize(200, 20), 0},
        // 100 units of 10-unit patterns (5 on, 5 off) in one tile.
        {"DashedLineInOneTile",
         strokedOn(200, 20, "0 0 200 20",
                   "<line x1=\"10\" y1=\"10\" x2=\"110\" y2=\"10\" stroke=\"#000\" stroke-width=\"2\""
                   " stroke-dasharray=\"5 5\"/>"),
         QSize(200, 20), 10},
        // 8190 units down three tiles: 819 patterns made three times.
        {"DashedLineAcrossThreeTiles",
         strokedOn(20, tall, threeTiles.constData(),
                   "<path d=\"M10 10V8200\" stroke=\"#000\" stroke-width=\"2\" stroke-dasharray=\"5 5\"/>"),
         QSize(20, tall), 3 * 819},
        // The same document at twice its size: the outline, twice as long on the device, reaches five
        // tiles of six; its dashes are as many as before.
        {"DashesScaledWithTheCanvas",
         strokedOn(40, 2 * tall, threeTiles.constData(),
                   "<path d=\"M10 10V8200\" stroke=\"#000\" stroke-width=\"2\" stroke-dasharray=\"5 5\"/>"),
         QSize(40, 2 * tall), 5 * 819},
    };
}

class SvgDashes : public ::testing::TestWithParam<DashCase> {};

TEST_P(SvgDashes, CountedPerTile)
{
    const DashCase& c = GetParam();
    QSvgRenderer renderer(c.document);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(svgDashesDrawn(renderer, c.canvas), c.dashes);
}

INSTANTIATE_TEST_SUITE_P(Svg, SvgDashes, ::testing::ValuesIn(dashCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// 121 bytes: a circle stretched down 59,652,323 rows with dashes a hundredth of its width long, each
// of them tens of thousands of rows tall. Drawn, it takes hours; it is refused before a pixel is
// allocated.
TEST(SvgDashes, ManyTimesRedrawnDashesAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dashes.svg"));
    ASSERT_TRUE(writeBytes(path,
                           strokedOn(9, 59652323, "0 0 9 9",
                                     "<circle cx=\"4\" cy=\"4\" r=\"4\" fill=\"none\" stroke=\"#000\""
                                     " stroke-dasharray=\".01\"/>")));
    DecodedImage decoded;
    DecodeError error;
    EXPECT_FALSE(readImageFile(path, decoded, error));
    EXPECT_FALSE(error.stopped);
    EXPECT_EQ(error.reason.toStdString(),
              "too complex (its dashed lines take over 16,777,216 dashes to draw at this size)");
    EXPECT_EQ(decoded.nWidth, 0);
}

} // namespace
