// Whole conversions with the black-and-white mode, the transparency options and the precise-trace
// options, the SVG rendered by a real reader and compared with the picture it was traced from.
#include "ProcessRun.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// rsvg-convert's picture of an SVG at one pixel per point, over `background` (none: transparent).
QImage renderSvg(const std::string& dir, const std::string& svg, const char* background = nullptr)
{
    std::vector<std::string> args = {svg, "-w", std::to_string(kWidth), "-h", std::to_string(kHeight), "-o", "r.png"};
    if (background) {
        args.push_back("-b");
        args.push_back(background);
    }
    const ProcessOutput rendered = runProcess("rsvg-convert", args, dir);
    EXPECT_EQ(rendered.exitStatus, 0) << rendered.err;
    return QImage(QString::fromStdString(dir + "/r.png")).convertToFormat(QImage::Format_RGB32);
}

// The picture painted over an opaque colour.
QImage over(const QImage& picture, const QColor& background)
{
    QImage result(picture.size(), QImage::Format_RGB32);
    result.fill(background);
    QPainter painter(&result);
    painter.drawImage(0, 0, picture);
    return result;
}

// Mean absolute difference of the colour channels, 0 to 255.
double meanDifference(const QImage& a, const QImage& b)
{
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

// Black shapes on white, as a scanned drawing: a thick stroke, a ring, a disc and a bar.
QImage blackOnWhite()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 6));
    painter.drawLine(10, 100, 70, 20);
    painter.drawEllipse(QPointF(110, 40), 25, 25);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 20, 20));
    painter.drawEllipse(QPointF(120, 95), 12, 12);
    painter.drawRect(20, 108, 60, 6);
    return image;
}

// A two-colour logo on a transparent background, with anti-aliased edges.
QImage transparentLogo()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 40));
    painter.drawEllipse(QPointF(60, 60), 45, 40);
    painter.setBrush(QColor(250, 200, 30));
    painter.drawRoundedRect(QRectF(85, 30, 60, 60), 12, 12);
    return image;
}

std::string save(const QImage& image, const std::string& dir, const char* name)
{
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
}

// The counts of the summary line.
struct Summary {
    int layers = -1;
    int outlines = -1;
};

Summary summaryOf(const ProcessOutput& run)
{
    const std::regex line(".* -> .*: (\\d+) layers?, (\\d+) outlines?, \\d+ segments?, \\d+\\.\\d\\d s\n");
    std::smatch match;
    Summary summary;
    if (std::regex_match(run.out, match, line)) {
        summary.layers = std::stoi(match[1]);
        summary.outlines = std::stoi(match[2]);
    }
    return summary;
}

TEST(ConvertBlackWhite, RenderedSvgIsCloseToTheDrawing)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const QImage drawing = blackOnWhite();
    const std::string input = save(drawing, dir, "drawing.png");
    const ProcessOutput run = runConvertProcess({"-m", "bw", input, "-o", "bw.svg"}, dir);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Summary summary = summaryOf(run);
    EXPECT_EQ(summary.layers, 1) << run.out;
    // The stroke, the ring with its hole, the disc and the bar.
    EXPECT_EQ(summary.outlines, 5) << run.out;
    const QImage rendered = renderSvg(dir, "bw.svg", "white");
    const double difference = meanDifference(rendered, drawing);
    // What remains is the anti-aliasing along the edges, about 5.
    EXPECT_LT(difference, 7.0);
    // The same drawing in Edge mode outlines both sides of each stroke: far from it.
    const ProcessOutput edge = runConvertProcess({"-m", "edge", input, "-o", "edge.svg"}, dir);
    ASSERT_EQ(edge.exitStatus, 0) << edge.err;
    EXPECT_GT(meanDifference(renderSvg(dir, "edge.svg", "white"), drawing), 3 * difference);
}

// Over a coloured background the kept transparency shows the background around the logo, as the
// original does; without it the logo sits in a white box.
TEST(ConvertKeepTransparency, LogoOverAColourLooksLikeTheOriginalOverIt)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const QImage logo = transparentLogo();
    const std::string input = save(logo, dir, "logo.png");
    const QColor background(48, 128, 192);
    const QImage expected = over(logo, background);
    const ProcessOutput kept = runConvertProcess({"-m", "color", "--keep-transparency", input, "-o", "k.svg"}, dir);
    ASSERT_EQ(kept.exitStatus, 0) << kept.err;
    const ProcessOutput plain = runConvertProcess({"-m", "color", input, "-o", "p.svg"}, dir);
    ASSERT_EQ(plain.exitStatus, 0) << plain.err;
    const double keptDifference = meanDifference(renderSvg(dir, "k.svg", "#3080c0"), expected);
    const double plainDifference = meanDifference(renderSvg(dir, "p.svg", "#3080c0"), expected);
    EXPECT_LT(keptDifference, 4.0);
    EXPECT_GT(plainDifference, 40.0);
}

// The summary counts the layers written: one fewer without the background, in every colour mode.
TEST(ConvertRemoveBackground, SummaryCountsTheLayersWritten)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const std::string input = save(over(transparentLogo(), QColor(240, 240, 240)), dir, "logo.png");
    for (const char* mode : {"color", "gray"}) {
        SCOPED_TRACE(mode);
        const ProcessOutput full = runConvertProcess({"-m", mode, "-c", "4", input, "-o", "full.svg"}, dir);
        const ProcessOutput removed
            = runConvertProcess({"-m", mode, "-c", "4", "--remove-background", input, "-o", "removed.svg"}, dir);
        ASSERT_EQ(full.exitStatus, 0) << full.err;
        ASSERT_EQ(removed.exitStatus, 0) << removed.err;
        const Summary fullSummary = summaryOf(full), removedSummary = summaryOf(removed);
        ASSERT_GE(fullSummary.layers, 2) << full.out;
        EXPECT_EQ(removedSummary.layers, fullSummary.layers - 1) << removed.out;
        EXPECT_LT(removedSummary.outlines, fullSummary.outlines);
    }
    const ProcessOutput bw = runConvertProcess({"-m", "bw", "--remove-background", input, "-o", "bw.svg"}, dir);
    ASSERT_EQ(bw.exitStatus, 0) << bw.err;
    EXPECT_EQ(summaryOf(bw).layers, 1) << bw.out;
}

// Thin pen lines of whole pixels, as a clean scan has them: one and two pixels wide, across and down.
QImage thinLines()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(20, 30, 120, 1, Qt::black);
    painter.fillRect(20, 60, 120, 2, Qt::black);
    painter.fillRect(150, 10, 1, 100, Qt::black);
    painter.fillRect(8, 10, 2, 100, Qt::black);
    return image;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Precise traces keep thin lines: each renders dark across its full width along its length but for
// the last pixels of its ends, which the tracer rounds (a strip two pixels wide or less has corners
// too small to stay sharp). Whole numbers lose the one-pixel lines and pinch the two-pixel ones; with
// fractions alone a one-pixel line is a sliver, and an enlargement gives it its width.
TEST(ConvertPrecision, ThinLinesKeepTheirWidthAlongTheirLength)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const std::string input = save(thinLines(), dir, "lines.png");
    struct Line {
        const char* name;
        int x0, y0, x1, y1; // the pixels of the line, inclusive
        int width;
    };
    const Line lines[] = {
        {"one pixel across", 20, 30, 139, 30, 1},
        {"two pixels across", 20, 60, 139, 61, 2},
        {"one pixel down", 150, 10, 150, 109, 1},
        {"two pixels down", 8, 10, 9, 109, 2},
    };
    struct Case {
        std::vector<std::string> options;
        int endOfOnePixel; // pixels at each end that may be pale; -1: the line is not required
        int endOfTwoPixels;
    };
    const Case cases[] = {
        {{"--precision", "2"}, -1, 6},
        {{"--detail", "2"}, 7, 1},
        {{"--detail", "3"}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        std::vector<std::string> args = {"-m", "bw", input, "-o", "p.svg"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProcessOutput run = runConvertProcess(args, dir);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const QImage rendered = renderSvg(dir, "p.svg", "white");
        for (const Line& line : lines) {
            SCOPED_TRACE(line.name);
            const int end = line.width == 1 ? c.endOfOnePixel : c.endOfTwoPixels;
            if (end < 0)
                continue;
            const bool across = line.y0 == line.y1 || line.width == 2 && line.y1 - line.y0 == 1;
            for (int x = line.x0; x <= line.x1; ++x) {
                for (int y = line.y0; y <= line.y1; ++y) {
                    const int along = across ? x - line.x0 : y - line.y0;
                    const int length = across ? line.x1 - line.x0 : line.y1 - line.y0;
                    if (along < end || along > length - end)
                        continue;
                    ASSERT_LT(qGray(rendered.pixel(x, y)), 128) << "at " << x << ", " << y;
                }
            }
        }
    }
}

// The options at their defaults give the bytes of a run without them, in every format.
TEST(ConvertPrecision, DefaultsGiveTheDefaultBytes)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const std::string input = save(over(transparentLogo(), Qt::white), dir, "logo.png");
    const std::vector<std::string> plain
        = {"-m", "color", "-c", "4", input, "-o", "a.svg", "-o", "a.pdf", "-o", "a.dxf"};
    std::vector<std::string> explicitDefaults = {"-m",  "color", "-c",    "4",  "--precision", "0",  "--detail", "1",
                                                 input, "-o",    "b.svg", "-o", "b.pdf",       "-o", "b.dxf"};
    ASSERT_EQ(runConvertProcess(plain, dir).exitStatus, 0);
    ASSERT_EQ(runConvertProcess(explicitDefaults, dir).exitStatus, 0);
    for (const char* extension : {".svg", ".pdf", ".dxf"}) {
        SCOPED_TRACE(extension);
        const std::string a = fileText(dir + "/a" + extension);
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, fileText(dir + "/b" + extension));
    }
    // A precise trace of the same picture writes fractions.
    ASSERT_EQ(runConvertProcess({"-m", "color", "-c", "4", "--precision", "2", input, "-o", "c.svg"}, dir).exitStatus,
              0);
    EXPECT_TRUE(std::regex_search(fileText(dir + "/c.svg"), std::regex("[0-9]?\\.[0-9]")));
}

// A detail whose enlargement would pass the size limit is refused before tracing, naming the largest
// detail that fits, and no file is written.
TEST(ConvertDetail, TooLargeAnEnlargementIsRefusedNamingTheLargestThatFits)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    // 5800 x 5800 enlarged 4 times passes 2^31 bytes; 3 times fits.
    QImage large(5800, 5800, QImage::Format_Grayscale8);
    large.fill(255);
    const std::string input = save(large, dir, "large.png");
    const ProcessOutput run = runConvertProcess({"-m", "bw", "--detail", "4", input, "-o", "large.svg"}, dir);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("--detail 4 would enlarge this 5800 x 5800 picture past the size limit; the largest detail "
                           "that fits is 3"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/large.svg")));
}

} // namespace
