// The SVG and DXF text: golden files, number formats, colour numbers and the same bytes under a
// locale with a decimal comma.
#include "DxfPalette.h"
#include "OutputFixtures.h"
#include "TextNumber.h"
#include "VectorOutput.h"
#include "VectorText.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <locale.h>

namespace {

// The lines of a text without their line feeds.
std::vector<std::string> textLines(const std::string& text)
{
    // Text after the last line feed is dropped, so a final line counts only when it is terminated.
    // Two line feeds in a row give an empty string, which keeps the positions of later lines
    // right.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// DXF vertices as their (x, y, bulge) value lines.
std::vector<std::vector<std::string>> dxfVertices(const std::string& text)
{
    std::vector<std::string> lines = textLines(text);
    std::vector<std::vector<std::string>> vertices;
    // A DXF text is pairs of a group code line and a value line, so steps of two keep i on a code
    // and i + 1 on its value. The bound i + 9 keeps the furthest read inside the list; a vertex
    // broken off at the end is passed over.
    for (size_t i = 0; i + 9 < lines.size(); i += 2) {
        if (lines[i] == "  0" && lines[i + 1] == "VERTEX") {
            // Odd offsets are values: i + 3 belongs to the pair between the entity name and the
            // coordinates and is skipped, then x, y and bulge follow. They stay text, so the tests
            // compare the exact digits as well.
            vertices.push_back({lines[i + 5], lines[i + 7], lines[i + 9]});
        }
    }
    return vertices;
}

// The reference for formatFixed6: printf with a decimal point, whatever locale the process has
// set.
std::string cFormat(const char* format, double value)
{
    // uselocale changes the calling thread only, unlike setlocale, and returns what was in force
    // before. That must be put back before freelocale, since a locale still in use may not be
    // freed.
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    locale_t previous = uselocale(c);
    // The largest double takes 309 digits, a point and 6 decimals in %f, 316 characters, so 400
    // hold it with a sign and the closing zero.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, value);
    uselocale(previous);
    freelocale(c);
    return buffer;
}

TEST(SvgText, MatchesGoldenFile)
{
    EXPECT_EQ(buildSvgText(svgGoldenResult(), 12, 10), readFile(testDataPath("golden/two_layers.svg")));
}

TEST(SvgText, HeaderOfOnePixelImageAndBlackEdgeLayer)
{
    std::string text = buildSvgText({layer(0, 0, 0, {rectangle(0, 0, 1, 1, true)})}, 1, 1);
    EXPECT_NE(text.find("\n width=\"1.000000pt\" height=\"1.000000pt\" viewBox=\"0 0 1.000000 1.000000\"\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("<path fill=\"#000000\" stroke=\"none\" d=\"\nM0 0\n\nL1 0\n\nL1 1\n\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 8), "</svg>\n\n");
}

TEST(SvgText, CoordinatesRoundHalvesUpwards)
{
    // Halves go towards positive infinity: 2.5 gives 3 but -2.5 gives -2, and -0.4 gives 0 without
    // a minus sign. 1e30 and NAN have no 64-bit integer, and both are written as the smallest one.
    std::string text
        = buildSvgText({layer(1, 2, 3, {outline({moveTo(2.5f, -2.5f), corner(-0.4f, 7.49f, 1e30f, NAN)})})}, 4, 4);
    EXPECT_NE(text.find("#010203"), std::string::npos);
    EXPECT_NE(text.find("\nM3 -2\n\nL0 7\n\nL-9223372036854775808 -9223372036854775808\n\n"), std::string::npos);
}

TEST(DxfText, MatchesGoldenFile)
{
    EXPECT_EQ(buildDxfText(dxfGoldenResult(), 640, 480), readFile(testDataPath("golden/outlines.dxf")));
}

TEST(DxfText, MoveCurveCornerGivesTheVerticesOfTheConstruction)
{
    // S = (100, 100), a curve bending upwards to (220, 100), then the corner (160, 160) back to S.
    std::vector<std::vector<std::string>> v = dxfVertices(buildDxfText({dxfGoldenResult()[0]}, 640, 480));
    // The move gives v[0], the curve v[1] to v[5] and the corner v[6] and v[7]. The curve repeats
    // its starting point because a bulge belongs to the segment that leaves its vertex: v[0] keeps
    // 0 and v[1] carries the first arc.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0], (std::vector<std::string>{"100.000000", "380.000000", "0.000000"}));
    EXPECT_EQ((std::vector<std::string>{v[1][0], v[1][1]}), (std::vector<std::string>{"100.000000", "380.000000"}));
    EXPECT_NE(v[1][2], "0.000000") << "the first arc bends";
    // DXF has y upwards, so each y is 480 minus the image's y: 425 stands for 55, above the start
    // at 100, which is written as 380.
    EXPECT_EQ((std::vector<std::string>{v[3][0], v[3][1]}), (std::vector<std::string>{"160.000000", "425.000000"}))
        << "the midpoint of the two points three quarters of the way to the control points";
    EXPECT_EQ(v[5], (std::vector<std::string>{"220.000000", "380.000000", "0.000000"}));
    EXPECT_EQ(v[6], (std::vector<std::string>{"160.000000", "320.000000", "0.000000"}));
    EXPECT_EQ(v[7], (std::vector<std::string>{"100.000000", "380.000000", "0.000000"}));
}

TEST(DxfText, PointIsTurnedAgainstImageHeight)
{
    std::vector<std::vector<std::string>> v
        = dxfVertices(buildDxfText({layer(0, 0, 0, {outline({moveTo(10, 0), corner(10, 100, 0, 0)})})}, 100, 100));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0], (std::vector<std::string>{"10.000000", "100.000000", "0.000000"}));
}

TEST(DxfText, FileStartsAndEndsWithItsFixedGroups)
{
    // With no outlines the ENTITIES section closes right after its name, which leaves only the
    // fixed groups. The image size appears once, as $EXTMAX.
    std::vector<std::string> lines = textLines(buildDxfText({layer(0, 0, 0, {})}, 640, 480));
    std::vector<std::string> expected = {"999", "DXF data, created by \"QUILLMARK\" \"VERSION\"",
                                         "  0", "SECTION",
                                         "  2", "HEADER",
                                         "  9", "$ACADVER",
                                         "  1", "AC1006",
                                         "  9", "$EXTMIN",
                                         " 10", "0.000000",
                                         " 20", "0.000000",
                                         " 30", "0.000000",
                                         "  9", "$EXTMAX",
                                         " 10", "640.000000",
                                         " 20", "480.000000",
                                         " 30", "0.000000",
                                         "  0", "ENDSEC",
                                         "  0", "SECTION",
                                         "  2", "ENTITIES",
                                         "  0", "ENDSEC",
                                         "  0", "EOF"};
    EXPECT_EQ(lines, expected) << "a layer without outlines writes nothing";
}

struct ColorRow {
    const char* name;
    // Plain int, so that a row can hold components outside 0 to 255.
    int red, green, blue;
    int number;
};

class DxfColorNumber : public testing::TestWithParam<ColorRow> {};

TEST_P(DxfColorNumber, IsTheNearestEntryWithTheLowestNumberOnTies)
{
    const ColorRow& row = GetParam();
    EXPECT_EQ(dxfColorNumber(row.red, row.green, row.blue), row.number);
}

// The rows mix exact entries with colours slightly off one: near_black is one step of red from
// black and still gets 0. In beyond_range the square of 100000 is 10,000,000,000, more than a
// 32-bit int holds, yet pure red's number 1 is expected.
INSTANTIATE_TEST_SUITE_P(Colors, DxfColorNumber,
                         testing::Values(ColorRow{"black", 0, 0, 0, 0}, ColorRow{"white", 255, 255, 255, 7},
                                         ColorRow{"pure_red", 255, 0, 0, 1}, ColorRow{"entry_101", 127, 255, 129, 101},
                                         ColorRow{"near_grey_250", 50, 52, 51, 250},
                                         ColorRow{"mid_grey", 128, 128, 128, 8}, ColorRow{"near_black", 1, 0, 0, 0},
                                         ColorRow{"beyond_range", 100000, -100000, 7, 1}),
                         [](const testing::TestParamInfo<ColorRow>& info) { return std::string(info.param.name); });

TEST(DxfPalette, HoldsItsKnownEntries)
{
    // Entry 101 is the colour that the entry_101 row above looks up, here read in the other
    // direction.
    EXPECT_EQ(dxfPaletteColor(101).red, 127);
    EXPECT_EQ(dxfPaletteColor(101).blue, 129);
    EXPECT_EQ(dxfPaletteColor(255).green, 255);
    EXPECT_EQ(dxfPaletteColor(250).red, 51);
}

struct FixedRow {
    const char* name;
    double value;
};

class FixedNumber : public testing::TestWithParam<FixedRow> {};

TEST_P(FixedNumber, MatchesPrintfInTheCLocale)
{
    NumberText text;
    EXPECT_EQ(std::string(formatFixed6(GetParam().value, text)), cFormat("%f", GetParam().value));
}

// The sign survives rounding to zero: -0.0 and -4e-7 both print as -0.000000. 5e-7 is stored
// slightly below the half and gives 0.000000, while 0.9999996 carries through every decimal to
// 1.000000. The huge values need all their digits, about 300, before the point.
INSTANTIATE_TEST_SUITE_P(
    Values, FixedNumber,
    testing::Values(FixedRow{"zero", 0.0}, FixedRow{"negative_zero", -0.0}, FixedRow{"tiny_negative", -4e-7},
                    FixedRow{"tiny_positive", 4e-7}, FixedRow{"half_micro", 5e-7}, FixedRow{"whole", 640.0},
                    FixedRow{"negative_whole", -480.0}, FixedRow{"fraction", 18.622493125},
                    FixedRow{"bulge", -0.98984812}, FixedRow{"rounds_up", 0.9999996}, FixedRow{"large_whole", 1e15},
                    FixedRow{"huge", 1.5e300}, FixedRow{"max", std::numeric_limits<double>::max()},
                    FixedRow{"infinity", INFINITY}, FixedRow{"negative_infinity", -INFINITY}, FixedRow{"nan", NAN}),
    [](const testing::TestParamInfo<FixedRow>& info) { return std::string(info.param.name); });

TEST(TextNumber, IntegersHexAndHalfUpRounding)
{
    NumberText text;
    // Written as a subtraction because 9223372036854775808 alone does not fit a signed 64-bit
    // literal.
    EXPECT_EQ(formatInteger(-9223372036854775807 - 1, text), "-9223372036854775808");
    EXPECT_EQ(formatInteger(0, text), "0");
    EXPECT_EQ(formatHex6(0xff8000, text), "ff8000");
    EXPECT_EQ(formatHex6(0x10, text), "000010");
    // Six digits are a minimum width: shorter values are padded with zeros, longer ones are not
    // cut.
    EXPECT_EQ(formatHex6(0xffffffffu, text), "ffffffff");
    EXPECT_EQ(roundHalfUp(2.5), 3);
    EXPECT_EQ(roundHalfUp(-2.5), -2);
    EXPECT_EQ(roundHalfUp(-2.6), -3);
    EXPECT_EQ(roundHalfUp(NAN), std::numeric_limits<int64_t>::min());
    // 1e19 lies above the largest 64-bit integer, about 9.22e18, and gives the same result as NAN.
    EXPECT_EQ(roundHalfUp(1e19), std::numeric_limits<int64_t>::min());
}

// A locale whose decimal separator is a comma, generated into a scratch folder when the system has none.
bool useDecimalCommaLocale(ScratchFolder& folder)
{
    // A failed setlocale returns null and leaves the locale as it was, so the names can be tried
    // in turn. The first that succeeds stays in force for the caller.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            return true;
        }
    }
    std::string output;
    // localedef exits with 1 when it had warnings but still wrote the locale, so only higher codes
    // count as failure.
    if (runCommand("localedef -i de_DE -f UTF-8 '" + folder.file("de_DE.UTF-8") + "' 2>&1", output) > 1) {
        return false;
    }
    // glibc looks for locales in LOCPATH, so it has to be set before the next setlocale.
    setenv("LOCPATH", folder.path().c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

TEST(TextUnderLocale, DecimalCommaLocaleGivesTheSameBytes)
{
    // These texts and pages are made before the locale changes; they are the reference for the
    // comparisons below.
    std::vector<unsigned char> pdfBefore = renderResultPdf(stackedSceneResult(), kSceneWidth, kSceneHeight);
    const OutputSettings precise{3};
    const std::vector<TraceResult> fractional = fractionalSceneResult();
    const std::string preciseSvg = buildSvgText(fractional, kSceneWidth, kSceneHeight, precise);
    const std::string preciseDxf = buildDxfText(fractional, kSceneWidth, kSceneHeight, precise);
    const std::vector<unsigned char> precisePdf = renderResultPdf(fractional, kSceneWidth, kSceneHeight, precise);
    ScratchFolder folder;
    if (!useDecimalCommaLocale(folder)) {
        GTEST_SKIP() << "no locale with a decimal comma (install the Debian package 'locales')";
    }
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    char probe[32];
    std::snprintf(probe, sizeof probe, "%f", 640.0);
    ASSERT_STREQ(probe, "640,000000") << "the locale is in force for printf";
    EXPECT_EQ(buildSvgText(svgGoldenResult(), 12, 10), readFile(testDataPath("golden/two_layers.svg")));
    EXPECT_EQ(buildDxfText(dxfGoldenResult(), 640, 480), readFile(testDataPath("golden/outlines.dxf")));
    EXPECT_EQ(renderResultPdf(stackedSceneResult(), kSceneWidth, kSceneHeight), pdfBefore);
    EXPECT_EQ(buildSvgText(fractional, kSceneWidth, kSceneHeight, precise), preciseSvg);
    EXPECT_EQ(buildDxfText(fractional, kSceneWidth, kSceneHeight, precise), preciseDxf);
    EXPECT_EQ(renderResultPdf(fractional, kSceneWidth, kSceneHeight, precise), precisePdf);
    // The text written under the comma locale was just found equal to this one, so the check
    // covers both.
    EXPECT_EQ(preciseSvg.find(','), std::string::npos);
    // The locale belongs to the whole process; "C" is the one a program starts with, so later
    // tests do not inherit the comma.
    std::setlocale(LC_ALL, "C");
}

} // namespace
