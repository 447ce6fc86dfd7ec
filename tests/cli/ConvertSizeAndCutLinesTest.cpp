// `quillmark convert` with a size (--dpi, --width, --height) and --cut-lines: the options as read,
// their usage errors, and the sizes and lines that rsvg-convert, pdfinfo, ghostscript and ezdxf find
// in the files written.
#include "ConvertOptions.h"
#include "DecodeTestFiles.h"
#include "ProcessRun.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Checks sizes first as parsed and then as found in written files. The option tests call the
// parser directly through parse(), which adds the command word before taking pointers into the
// strings. The ConvertSize tests draw a rectangle of known pixels, run the converter in the
// fixture's folder and measure the results with outside readers. That folder holds the input, the
// drawings and the renderings, so a conversion has to succeed before its files are read. Sizes
// from different formats are brought to millimetres for comparison.
ParseOutcome parse(std::vector<std::string> args, ConvertOptions& options, std::string& problem)
{
    args.insert(args.begin(), "convert");
    std::vector<char*> argv;
    for (std::string& word : args)
        argv.push_back(word.data());
    return parseConvertOptions(static_cast<int>(argv.size()), argv.data(), options, problem);
}

// An inch is 72 points and 25.4 mm, so 100 mm is about 283.46 points.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

TEST(ConvertSizeOptions, ReadsOneSizeAndCutLines)
{
    // Lengths are stored in points whatever unit was typed: .5in gives 36, 2in gives 144, and
    // 10.5cm is 105 mm or about 297.64 points. A resolution is stored as given, and without a size
    // the value is 0.
    const struct {
        const char* name;
        std::vector<std::string> args;
        SizeRequest size;
        double value; // dots per inch or points
        bool cutLines;
    } cases[] = {
        {"NoSize", {}, SizeRequest::Pixels, 0, false},
        {"Resolution", {"--dpi", "300"}, SizeRequest::Resolution, 300, false},
        {"FractionalResolution", {"--dpi=72.5"}, SizeRequest::Resolution, 72.5, false},
        {"WidthInMillimetres", {"--width", "100mm"}, SizeRequest::Width, 100 * kPointsPerMillimetre, false},
        {"WidthInCentimetres", {"--width=10.5cm"}, SizeRequest::Width, 105 * kPointsPerMillimetre, false},
        {"HeightInInches", {"--height", ".5in"}, SizeRequest::Height, 36, false},
        {"HeightInPoints", {"--height", "288pt"}, SizeRequest::Height, 288, false},
        {"SameOptionTwiceTheLastCounts", {"--width", "1in", "--width", "2in"}, SizeRequest::Width, 144, false},
        {"CutLinesAlone", {"--cut-lines"}, SizeRequest::Pixels, 0, true},
        {"CutLinesWithASize",
         {"--cut-lines", "--width", "100mm"},
         SizeRequest::Width,
         100 * kPointsPerMillimetre,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"in.png", "-o", "out.eps"});
        ConvertOptions options;
        std::string problem;
        ASSERT_EQ(parse(args, options, problem), ParseOutcome::Convert) << problem;
        EXPECT_EQ(options.output.size, c.size);
        // The tolerance allows for rounding when a unit is converted by a different order of
        // steps.
        EXPECT_NEAR(options.output.sizeValue, c.value, 1e-9);
        EXPECT_EQ(options.output.cutLines, c.cutLines);
        // The format comes from the .eps extension of the output appended above.
        EXPECT_EQ(options.outputs.front().format, OutputFormat::Eps);
    }
}

TEST(ConvertSizeOptions, UsageErrorsNameTheProblemInOneLine)
{
    // Stands between the option's name and the refused value in quotes.
    const std::string lengths = " takes a length from 0.01mm to 100000mm with mm, cm, in or pt (as 100mm or 4in), not ";
    // Follows the two option names, which the message gives in the order typed: "--height and
    // --dpi" when the height came first.
    const std::string together
        = " cannot be used together: give one of --dpi, --width and --height; the other side follows in proportion";
    // 10001cm is 100010 mm, just past the longest length. 101m fails already because m is not
    // among the units. "100 mm" is a single argument with a space inside, and the space is
    // refused. A second kind of size is an error even when both values are good, while repeating
    // the same option is not.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {"ResolutionZero", {"--dpi", "0"}, "--dpi takes a number from 1 to 100000, not '0'"},
        {"ResolutionWord", {"--dpi", "high"}, "--dpi takes a number from 1 to 100000, not 'high'"},
        {"ResolutionWithUnit", {"--dpi", "300dpi"}, "--dpi takes a number from 1 to 100000, not '300dpi'"},
        {"ResolutionMissing", {"in.png", "-o", "a.svg", "--dpi"}, "--dpi needs a value"},
        {"LengthWithoutUnit", {"--width", "100"}, "--width" + lengths + "'100'"},
        {"LengthInPixels", {"--width", "100px"}, "--width" + lengths + "'100px'"},
        {"UnitAlone", {"--height", "mm"}, "--height" + lengths + "'mm'"},
        {"LengthZero", {"--width", "0mm"}, "--width" + lengths + "'0mm'"},
        {"LengthNegative", {"--height=-5cm"}, "--height" + lengths + "'-5cm'"},
        {"LengthPastTheLongest", {"--width", "101m"}, "--width" + lengths + "'101m'"},
        {"LengthTooLong", {"--width", "10001cm"}, "--width" + lengths + "'10001cm'"},
        {"LengthWithSpace", {"--width", "100 mm"}, "--width" + lengths + "'100 mm'"},
        {"ResolutionAndWidth", {"--dpi", "300", "--width", "1in"}, "--dpi and --width" + together},
        {"HeightAndResolution", {"--height", "1in", "--dpi", "300"}, "--height and --dpi" + together},
        {"WidthAndHeight", {"--width", "1in", "--height", "1in"}, "--width and --height" + together},
        {"CutLinesWithValue", {"--cut-lines=yes"}, "unknown option '--cut-lines=yes'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // The row with a bare --dpi brings its own input and output, because its option must stay
        // last: with "in.png" appended, that name would be taken as the value.
        if (args.front() != "in.png")
            args.insert(args.end(), {"in.png", "-o", "a.svg"});
        ConvertOptions options;
        std::string problem;
        EXPECT_EQ(parse(args, options, problem), ParseOutcome::UsageError);
        EXPECT_EQ(problem, c.problem);
    }
}

// Gives an empty string when the file cannot be opened; twoNumbers() then finds nothing and the
// size checks fail on NaN.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The two numbers after `pattern`'s match (a regular expression with two groups); NaN when none.
std::pair<double, double> twoNumbers(const std::string& text, const std::string& pattern)
{
    // Holds iterators into the text, not copies, so the text has to live until the numbers are
    // converted.
    std::smatch match;
    // NaN is near to nothing and equal to nothing, so a missing match fails whichever comparison
    // follows.
    if (!std::regex_search(text, match, std::regex(pattern)))
        return {NAN, NAN};
    return {std::stod(match[1]), std::stod(match[2])};
}

// Three to two: the height is always two thirds of the width, which is how the expected sizes
// below are worked out.
constexpr int kPictureWidth = 120;
constexpr int kPictureHeight = 80;

// 120 × 80, white with a black rectangle over the pixels 20 to 99 across and 20 to 59 down.
QImage rectanglePicture()
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Takes a width and a height, so the edges lie at 20 and 100 across and at 20 and 60 down, the
    // numbers the DXF checks scale.
    painter.fillRect(20, 20, 80, 40, Qt::black);
    return image;
}

// GoogleTest makes a new fixture for each test, so tests do not see each other's files.
class ConvertSize : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without its input.
        ASSERT_TRUE(writeBytes(m_dir.filePath(QStringLiteral("rect.png")), pngBytes(rectanglePicture())));
    }
    // Gives the full path, needed because the readers are started in "." and not in the folder.
    std::string path(const std::string& name) const
    {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    QTemporaryDir m_dir;
};

const double kMillimetreTolerance = 0.01;

TEST_F(ConvertSize, EachFormatDeclaresTheSizeAskedFor)
{
    // At 300 dots per inch, 120 pixels are 120 / 300 × 25.4 = 10.16 mm and 80 are 6.773333. With a
    // height of 5 cm the width follows as 50 × 120 / 80 = 75 mm.
    const struct {
        const char* name;
        std::vector<std::string> args;
        double widthMm, heightMm;
    } cases[] = {
        {"At300DotsPerInch", {"--dpi", "300"}, 10.16, 6.773333},
        {"At72DotsPerInch", {"--dpi", "72"}, 42.333333, 28.222222},
        {"At96DotsPerInch", {"--dpi", "96"}, 31.75, 21.166667},
        {"HundredMillimetresWide", {"--width", "100mm"}, 100, 66.666667},
        {"FourInchesWide", {"--width", "4in"}, 101.6, 67.733333},
        {"FiveCentimetresHigh", {"--height", "5cm"}, 75, 50},
        {"TwoInchesHighInPoints", {"--height", "144pt"}, 76.2, 50.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // One run writes all four formats. The next row overwrites them, so the check of the exit
        // status must come before any reading.
        args.insert(args.end(),
                    {"-q", "-m", "bw", "rect.png", "-o", "a.svg", "-o", "a.pdf", "-o", "a.eps", "-o", "a.dxf"});
        const ProcessOutput run = runConvertProcess(args, m_dir.path().toStdString());
        ASSERT_EQ(run.exitStatus, 0) << run.err;

        const std::string svg = readAll(path("a.svg"));
        const auto [svgWidth, svgHeight] = twoNumbers(svg, " width=\"([0-9.]+)mm\" height=\"([0-9.]+)mm\"");
        EXPECT_NEAR(svgWidth, c.widthMm, kMillimetreTolerance) << "svg";
        EXPECT_NEAR(svgHeight, c.heightMm, kMillimetreTolerance) << "svg";
        // The drawing's own coordinates stay in pixels at every size; the width and height
        // attributes alone carry the scale.
        EXPECT_NE(svg.find(" viewBox=\"0 0 120.000000 80.000000\""), std::string::npos) << "svg";

        const ProcessOutput info = runProcess("/usr/bin/pdfinfo", {path("a.pdf")}, ".");
        ASSERT_EQ(info.exitStatus, 0) << info.err;
        const auto [pageWidth, pageHeight] = twoNumbers(info.out, "Page size: +([0-9.]+) x ([0-9.]+) pts");
        EXPECT_NEAR(pageWidth / kPointsPerMillimetre, c.widthMm, kMillimetreTolerance) << info.out;
        EXPECT_NEAR(pageHeight / kPointsPerMillimetre, c.heightMm, kMillimetreTolerance) << info.out;

        const std::string eps = readAll(path("a.eps"));
        // The line break in front ties the pattern to the start of a line.
        const auto [boxWidth, boxHeight] = twoNumbers(eps, "\n%%HiResBoundingBox: 0 0 ([0-9.]+) ([0-9.]+)\n");
        EXPECT_NEAR(boxWidth / kPointsPerMillimetre, c.widthMm, kMillimetreTolerance) << "eps";
        EXPECT_NEAR(boxHeight / kPointsPerMillimetre, c.heightMm, kMillimetreTolerance) << "eps";
        const auto [wholeWidth, wholeHeight] = twoNumbers(eps, "\n%%BoundingBox: 0 0 ([0-9]+) ([0-9]+)\n");
        // The plain box takes whole points only and is rounded up so that it covers the drawing:
        // at 300 dots per inch, 28.8 by 19.2 points becomes 29 by 20.
        EXPECT_EQ(wholeWidth, std::ceil(boxWidth)) << "eps";
        EXPECT_EQ(wholeHeight, std::ceil(boxHeight)) << "eps";

        const ProcessOutput dxf = runProcess(
            "/usr/bin/python3", {std::string(QM_OUTPUT_TEST_DIR) + "/read_dxf_size.py", path("a.dxf")}, ".");
        ASSERT_EQ(dxf.exitStatus, 0) << dxf.err;
        // Ends with a space because the upper corner follows on the same line; the next search
        // reads it.
        EXPECT_NE(dxf.out.find("audit 0 0\nunits 4 1\nextents 0.000000 0.000000 "), std::string::npos) << dxf.out;
        const auto [extentWidth, extentHeight]
            = twoNumbers(dxf.out, "\nextents 0.000000 0.000000 ([0-9.]+) ([0-9.]+)\n");
        EXPECT_NEAR(extentWidth, c.widthMm, kMillimetreTolerance) << dxf.out;
        EXPECT_NEAR(extentHeight, c.heightMm, kMillimetreTolerance) << dxf.out;
        // The rectangle from (20, 20) to (100, 60) in pixels, y upwards, at the same scale.
        const double mmPerPixel = c.widthMm / kPictureWidth;
        // The "drawn" line has four numbers, the lower left corner and then the upper right, so it
        // takes two searches of two.
        const auto [left, bottom] = twoNumbers(dxf.out, "\ndrawn ([0-9.]+) ([0-9.]+) ");
        const auto [right, top] = twoNumbers(dxf.out, "\ndrawn [0-9.]+ [0-9.]+ ([0-9.]+) ([0-9.]+)\n");
        EXPECT_NEAR(left, 20 * mmPerPixel, kMillimetreTolerance) << dxf.out;
        // Turning y upwards leaves these numbers as they were, since the margins above and below
        // are equal: 80 - 60 = 20 and 80 - 20 = 60.
        EXPECT_NEAR(bottom, 20 * mmPerPixel, kMillimetreTolerance) << dxf.out;
        EXPECT_NEAR(right, 100 * mmPerPixel, kMillimetreTolerance) << dxf.out;
        EXPECT_NEAR(top, 60 * mmPerPixel, kMillimetreTolerance) << dxf.out;
    }
}

// The picture a reader draws of a written file, as a Qt image.
QImage rendered(const std::string& program, const std::vector<std::string>& args, const std::string& png)
{
    const ProcessOutput run = runProcess(program, args, ".");
    // Not an ASSERT, which cannot be used in a function that returns a value. If no picture was
    // written, the image is null with a width of 0 and the caller's size check stops the test.
    EXPECT_EQ(run.exitStatus, 0) << program << ": " << run.err;
    // One format for all readers, so that pixels compare directly with qRgb().
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

// Looks for the stroke in the SVG's text, then has each format drawn by its own reader and samples
// pixels. White at the rectangle's centre shows that the fill is gone.
TEST_F(ConvertSize, CutLinesAreDrawnAsOutlinesOnlyAtTheSizeAskedFor)
{
    // Half an inch across: rendered at 240 dots per inch, a pixel of the picture is a pixel again.
    const ProcessOutput run = runConvertProcess(
        {"-q", "-m", "bw", "rect.png", "--width", "0.5in", "--cut-lines", "-o", "a.svg", "-o", "a.pdf", "-o", "a.eps"},
        m_dir.path().toStdString());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string svg = readAll(path("a.svg"));
    EXPECT_NE(svg.find("<path fill=\"none\" stroke=\"#000000\" stroke-width=\"0.001\" d=\""), std::string::npos);
    // The order is SVG, PDF, EPS, and the last loop picks by index. rsvg-convert is given a white
    // background because the checks expect opaque white. pdftoppm adds ".png" to the name it gets,
    // and -dEPSCrop cuts the page to the EPS bounding box.
    const QImage pictures[] = {
        rendered("/usr/bin/rsvg-convert",
                 {"-b", "white", "-d", "240", "-p", "240", "-o", path("svg.png"), path("a.svg")}, path("svg.png")),
        rendered("/usr/bin/pdftoppm", {"-r", "240", "-png", "-singlefile", path("a.pdf"), path("pdf")},
                 path("pdf.png")),
        rendered("/usr/bin/gs",
                 {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m", "-r240",
                  "-sOutputFile=" + path("eps.png"), path("a.eps")},
                 path("eps.png")),
    };
    for (const QImage& picture : pictures) {
        // SVG's size in hundredths of a millimetre may end a part of a pixel beyond the picture.
        ASSERT_GE(picture.width(), kPictureWidth);
        ASSERT_LE(picture.width(), kPictureWidth + 1);
        ASSERT_GE(picture.height(), kPictureHeight);
        // 80 pixels at 240 per inch are 8.4667 mm; written as 8.47 they come to 80.03 pixels,
        // which a reader may round up to 81.
        ASSERT_LE(picture.height(), kPictureHeight + 1);
        EXPECT_EQ(picture.pixel(60, 40), qRgb(255, 255, 255)) << "the inside of the filled rectangle";
        EXPECT_EQ(picture.pixel(10, 10), qRgb(255, 255, 255)) << "outside";
    }
    // The SVG is left out: its stroke is a thousandth of a pixel wide at this scale and was
    // checked as text above.
    for (const QImage* picture : {&pictures[1], &pictures[2]}) {
        // The edge at x = 20 runs between pixels 19 and 20, so a reader may put the hairline in
        // either; row 40 is halfway down the side.
        const bool edgeDrawn
            = picture->pixel(19, 40) != qRgb(255, 255, 255) || picture->pixel(20, 40) != qRgb(255, 255, 255);
        EXPECT_TRUE(edgeDrawn) << "the left edge as a hairline";
    }
}

} // namespace
