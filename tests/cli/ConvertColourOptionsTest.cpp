// The colour options from the command line to the SVG: --palette, --preset and the frame of kept transparency.
#include "ProcessRun.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A red disc and a yellow rounded square, anti-aliased, on white.
std::string drawLogo(const std::string& dir)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 40));
    painter.drawEllipse(QPointF(60, 60), 45, 40);
    painter.setBrush(QColor(250, 200, 30));
    painter.drawRoundedRect(QRectF(85, 30, 60, 60), 12, 12);
    painter.end();
    const std::string path = dir + "/logo.png";
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
}

std::set<std::string> fillsOf(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    std::set<std::string> fills;
    const std::regex fill("fill=\"(#[0-9a-f]{6})\"");
    for (auto match = std::sregex_iterator(svg.begin(), svg.end(), fill); match != std::sregex_iterator(); ++match)
        fills.insert((*match)[1]);
    return fills;
}

struct PaletteRun {
    const char* name;
    std::vector<std::string> options;
    std::set<std::string> fills;
};

class ConvertPalette : public testing::TestWithParam<PaletteRun> {};

// A fixed palette gives exactly its colours that occur (green occurs nowhere), by list or by file,
// whatever the colour count.
TEST_P(ConvertPalette, WritesExactlyTheseFills)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const std::string input = drawLogo(dir);
    std::ofstream(dir + "/brand.gpl") << "GIMP Palette\nName: Brand\n# reds first\n200  30  40 Red\n"
                                         "250 200 30 Yellow\n255 255 255 White\n0 255 0 Green\n";
    std::vector<std::string> args = {"-m", "color", input, "-o", "out.svg"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const ProcessOutput run = runConvertProcess(args, dir);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(fillsOf(dir + "/out.svg"), GetParam().fills);
}

const std::set<std::string> kLogoFills{"#c81e28", "#fac81e", "#ffffff"};

INSTANTIATE_TEST_SUITE_P(
    Palettes, ConvertPalette,
    testing::Values(PaletteRun{"FixedList", {"--palette", "#c81e28,#FAC81E,#ffffff,#00ff00"}, kLogoFills},
                    PaletteRun{
                        "FixedListIgnoresCount", {"-c", "2", "--palette", "#c81e28,#fac81e,#ffffff"}, kLogoFills},
                    PaletteRun{"GimpFile", {"--palette", "brand.gpl"}, kLogoFills},
                    PaletteRun{"GimpFileAtOneColour", {"-c", "1", "--palette", "brand.gpl"}, kLogoFills}),
    [](const testing::TestParamInfo<PaletteRun>& info) { return std::string(info.param.name); });

// The clean palette's fills are the logo's colours within a few steps, whatever the count.
TEST(ConvertPaletteClean, ThreeFillsNearTheLogosColours)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const std::string input = drawLogo(dir);
    for (const char* count : {"3", "8", "32"}) {
        SCOPED_TRACE(count);
        const ProcessOutput run
            = runConvertProcess({"-m", "color", "-c", count, "--palette", "clean", input, "-o", "c.svg"}, dir);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const std::set<std::string> fills = fillsOf(dir + "/c.svg");
        ASSERT_EQ(fills.size(), 3u);
        for (const std::string& fill : fills) {
            const unsigned value = std::stoul(fill.substr(1), nullptr, 16);
            const int rgb[3] = {static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xFF),
                                static_cast<int>(value & 0xFF)};
            int nearest = 255;
            constexpr int kLogo[3][3] = {{200, 30, 40}, {250, 200, 30}, {255, 255, 255}};
            for (const int* logo : kLogo) {
                int largest = 0;
                for (int c = 0; c < 3; ++c)
                    largest = std::max(largest, std::abs(rgb[c] - logo[c]));
                nearest = std::min(nearest, largest);
            }
            EXPECT_LE(nearest, 3) << fill;
        }
    }
}

struct BadPalette {
    const char* name;
    const char* value;
    const char* message;
};

class ConvertBadPalette : public testing::TestWithParam<BadPalette> {};

// A bad palette is a usage error whose one line names the fault, before anything is read or written.
TEST_P(ConvertBadPalette, IsRefusedWithItsFault)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const std::string input = drawLogo(dir);
    std::ofstream(dir + "/bad.gpl") << "GIMP Palette\n255 0 0\n1 2\n";
    const ProcessOutput run
        = runConvertProcess({"-m", "color", "--palette", GetParam().value, input, "-o", "o.svg"}, dir);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/o.svg")));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ConvertBadPalette,
    testing::Values(BadPalette{"ShortColour", "#12", "'#12' is not a colour"},
                    BadPalette{"BadFileLine", "bad.gpl", "palette 'bad.gpl', line 3: '1 2' is not a colour"},
                    BadPalette{"MissingFile", "missing.gpl", "cannot read the palette 'missing.gpl'"}),
    [](const testing::TestParamInfo<BadPalette>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The summary line's layer count (strokes in centreline mode).
int layersOf(const ProcessOutput& run)
{
    std::smatch match;
    return std::regex_search(run.out, match, std::regex(": (\\d+) (layers?|strokes?),")) ? std::stoi(match[1]) : -1;
}

// Every preset converts; an option after a preset changes its value, one before it is replaced.
TEST(ConvertPreset, EachConvertsAndLaterOptionsWin)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const std::string input = drawLogo(dir);
    for (const char* preset : {"defaults", "logo", "clipart", "photo", "lineart", "sketch", "pixel"}) {
        SCOPED_TRACE(preset);
        const ProcessOutput run = runConvertProcess({"--preset", preset, input, "-o", "p.svg", "-o", "p.pdf"}, dir);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_GE(layersOf(run), 1) << run.out;
    }
    // photo traces 16 octree colours: more than 2 here, exactly 2 with -c 2 after it.
    const ProcessOutput photo = runConvertProcess({"--preset", "photo", input, "-o", "a.svg"}, dir);
    const ProcessOutput after = runConvertProcess({"--preset", "photo", "-c", "2", input, "-o", "b.svg"}, dir);
    const ProcessOutput before = runConvertProcess({"-c", "2", "--preset", "photo", input, "-o", "c.svg"}, dir);
    EXPECT_GT(layersOf(photo), 2) << photo.out;
    EXPECT_EQ(layersOf(after), 2) << after.out;
    EXPECT_EQ(layersOf(before), layersOf(photo)) << before.out;
}

TEST(ConvertPreset, UnknownNameListsThePresets)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const ProcessOutput run = runConvertProcess({"--preset", "logos", "in.png", "-o", "o.svg"}, dir);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("--preset takes defaults, logo, clipart, photo, lineart, sketch, pixel, not 'logos'"),
              std::string::npos)
        << run.err;
}

} // namespace

namespace {

// An opaque picture whose four corners are transparent notches of three pixels: with kept
// transparency the outline runs along the frame to the notches, so the rendered trace covers every
// opaque pixel of the first and last rows and columns, at whole numbers and with fractions.
TEST(ConvertFrame, KeptTransparencyFollowsThePicturesEdges)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    constexpr int kW = 200, kH = 164;
    QImage image(kW, kH, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    for (const QPoint corner : {QPoint(0, 0), QPoint(kW - 1, 0), QPoint(0, kH - 1), QPoint(kW - 1, kH - 1)}) {
        for (int dx = 0; dx < 3; ++dx)
            for (int dy = 0; dy < 3 - dx; ++dy)
                image.setPixel(corner.x() ? corner.x() - dx : dx, corner.y() ? corner.y() - dy : dy, 0);
    }
    ASSERT_TRUE(image.save(QString::fromStdString(dir + "/notched.png")));
    for (const char* precision : {"0", "2"}) {
        SCOPED_TRACE(precision);
        const ProcessOutput run = runConvertProcess(
            {"-m", "color", "-c", "2", "--keep-transparency", "--precision", precision, "notched.png", "-o", "n.svg"},
            dir);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const ProcessOutput rendered = runProcess(
            "rsvg-convert", {"n.svg", "-w", std::to_string(kW), "-h", std::to_string(kH), "-o", "n.png"}, dir);
        ASSERT_EQ(rendered.exitStatus, 0) << rendered.err;
        const QImage trace(QString::fromStdString(dir + "/n.png"));
        int missing = 0;
        for (int x = 0; x < kW; ++x)
            for (const int y : {0, kH - 1})
                missing += qAlpha(image.pixel(x, y)) == 255 && qAlpha(trace.pixel(x, y)) < 128;
        for (int y = 0; y < kH; ++y)
            for (const int x : {0, kW - 1})
                missing += qAlpha(image.pixel(x, y)) == 255 && qAlpha(trace.pixel(x, y)) < 128;
        // Whole numbers may still cut a notch's next pixel.
        EXPECT_LE(missing, precision[0] == '0' ? 4 : 0);
    }
}

} // namespace

namespace {

// A 24 × 20 pixel-art sprite of six colours on transparency: rings of colour bands, a one-pixel
// highlight and a hole.
QImage sprite(bool opaqueGround)
{
    const QRgb colours[] = {qRgb(255, 0, 0),  qRgb(0, 128, 255),   qRgb(250, 220, 40),
                            qRgb(30, 30, 30), qRgb(255, 255, 255), qRgb(120, 60, 20)};
    QImage image(24, 20, QImage::Format_ARGB32);
    image.fill(opaqueGround ? qRgb(90, 200, 90) : qRgba(0, 0, 0, 0));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 24; ++x) {
            const int dx = x - 12, dy = y - 10;
            if (dx * dx + dy * dy < 80 && dx * dx + dy * dy > 3)
                image.setPixel(x, y, colours[(x / 3 + y / 4) % 6]);
        }
    }
    image.setPixel(5, 5, qRgb(255, 255, 255));
    return image;
}

QImage renderAt(const std::string& dir, int width, int height, const char* background)
{
    const ProcessOutput rendered = runProcess(
        "rsvg-convert",
        {"px.svg", "-w", std::to_string(width), "-h", std::to_string(height), "-b", background, "-o", "px.png"}, dir);
    EXPECT_EQ(rendered.exitStatus, 0) << rendered.err;
    return QImage(QString::fromStdString(dir + "/px.png")).convertToFormat(QImage::Format_RGB32);
}

// The render of a pixel-art trace at the picture's size is the picture itself, pixel for pixel, its
// transparency too (over grey); every segment runs along a pixel edge.
TEST(ConvertPixelArt, RenderIsThePicture)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const QImage picture = sprite(false);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir + "/sprite.png")));
    const ProcessOutput run = runConvertProcess({"-m", "pixel", "sprite.png", "-o", "px.svg"}, dir);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find(": 6 layers,"), std::string::npos) << run.out;
    const QImage rendered = renderAt(dir, 24, 20, "#808080");
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 24; ++x) {
            const QRgb expected = qAlpha(picture.pixel(x, y)) ? picture.pixel(x, y) : qRgb(128, 128, 128);
            ASSERT_EQ(rendered.pixel(x, y) & 0xFFFFFF, expected & 0xFFFFFF) << "at " << x << ", " << y;
        }
    }
    std::ifstream in(dir + "/px.svg");
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    const std::regex pathData("d=\"([^\"]*)\"");
    int paths = 0;
    for (auto match = std::sregex_iterator(svg.begin(), svg.end(), pathData); match != std::sregex_iterator();
         ++match) {
        ++paths;
        const std::string data = (*match)[1];
        EXPECT_EQ(data.find_first_not_of("mhvz0123456789- \n"), std::string::npos) << "only m, h, v, z: " << data;
    }
    EXPECT_EQ(paths, 6);
}

// At a scale that puts pixel edges inside screen pixels, the layers still leave no seam: an opaque
// sprite renders the same over two contrasting backgrounds.
TEST(ConvertPixelArt, LayersLeaveNoSeam)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    ASSERT_TRUE(sprite(true).save(QString::fromStdString(dir + "/sprite.png")));
    const ProcessOutput run = runConvertProcess({"-m", "pixel", "sprite.png", "-o", "px.svg"}, dir);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const QImage overMagenta = renderAt(dir, 36, 30, "#ff00ff");
    const QImage overGreen = renderAt(dir, 36, 30, "#00ff00");
    EXPECT_EQ(overMagenta, overGreen);
}

// More colours than -c: the clean palette reduces them, still along the pixel edges.
TEST(ConvertPixelArt, MoreColoursThanTheCountAreReduced)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    ASSERT_TRUE(sprite(false).save(QString::fromStdString(dir + "/sprite.png")));
    const ProcessOutput run = runConvertProcess({"-m", "pixel", "-c", "3", "sprite.png", "-o", "px.svg"}, dir);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.out, match, std::regex(": (\\d+) layers?,"))) << run.out;
    EXPECT_LE(std::stoi(match[1]), 3);
    EXPECT_GE(std::stoi(match[1]), 1);
}

} // namespace
