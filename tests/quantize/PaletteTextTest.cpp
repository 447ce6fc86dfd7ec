// Fixed palettes written as text: colour lists and GIMP palette files, good and bad.
#include "PaletteText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One text and what its parser must make of it. An empty colours list marks a refusal, so a row
// cannot expect a successful read that yields no colours.
struct TextCase {
    const char* name;
    bool gimp;
    const char* text;
    std::vector<PaletteColour> colours; // empty: refused
    const char* problem;                // a part of the message when refused
};

class PaletteTextCases : public testing::TestWithParam<TextCase> {};

// Both parsers take the same arguments and report in the same way, so one body serves both and the
// row's gimp flag picks the parser.
TEST_P(PaletteTextCases, ReadsOrNamesTheFault)
{
    const TextCase& c = GetParam();
    std::vector<PaletteColour> colours;
    std::string problem;
    const bool read
        = c.gimp ? parseGimpPalette(c.text, colours, problem) : parsePaletteColours(c.text, colours, problem);
    if (c.colours.empty()) {
        EXPECT_FALSE(read);
        // Every string contains the empty one, so a refused row needs a non-empty problem or this
        // check passes on any message.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    } else {
        ASSERT_TRUE(read) << problem;
        EXPECT_EQ(colours, c.colours);
    }
}

// Shared by the rows of both formats: kTeal is 008080 in a colour list and 0 128 128 in a GIMP
// file, kInk is 1a2B3c and 26 43 60.
const PaletteColour kRed{255, 0, 0};
const PaletteColour kTeal{0, 0x80, 0x80};
const PaletteColour kInk{0x1a, 0x2b, 0x3c};

INSTANTIATE_TEST_SUITE_P(
    Texts, PaletteTextCases,
    testing::Values(TextCase{"OneColour", false, "#ff0000", {kRed}, ""},
                    TextCase{"ListWithBlanksAndCase", false, " #FF0000 , 008080,#1a2B3c ", {kRed, kTeal, kInk}, ""},
                    TextCase{"ShortValue", false, "#ff000", {}, "'#ff000' is not a colour"},
                    TextCase{"NotHex", false, "#ff00zz", {}, "'#ff00zz' is not a colour"},
                    TextCase{"EmptyEntry", false, "#ff0000,,#008080", {}, "a palette colour is missing"},
                    TextCase{"Nothing", false, "", {}, "a palette colour is missing"},
                    TextCase{"GimpWithCommentsAndNames",
                             true,
                             "GIMP Palette\nName: Brand\nColumns: 4\n# the reds\n255   0   0\tSignal red\n\n"
                             "  0 128 128 Teal\r\n26 43 60\n",
                             {kRed, kTeal, kInk},
                             ""},
                    TextCase{"GimpWithoutHeader", true, "255 0 0 Red\n", {}, "line 1: a GIMP palette starts"},
                    TextCase{"GimpComponentTooLarge",
                             true,
                             "GIMP Palette\n# x\n255 0 0\n12 300 4 Bad\n",
                             {},
                             "line 4: '12 300 4 Bad' is not a colour"},
                    TextCase{"GimpTwoComponents", true, "GIMP Palette\n10 20\n", {}, "line 2: '10 20' is not a colour"},
                    TextCase{"GimpNoColour", true, "GIMP Palette\nName: Empty\n", {}, "holds no colour"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(PaletteText, MoreColoursThanAPaletteHoldsAreRefused)
{
    std::string text = "GIMP Palette\n";
    // The <= writes one line more than the maximum. The remainder keeps each component within a
    // byte, so the count is the only fault; with a maximum of 256 the last line repeats "0 0 0"
    // and still counts.
    for (int i = 0; i <= kFixedPaletteMaximum; ++i)
        text += std::to_string(i % 256) + " 0 0\n";
    std::vector<PaletteColour> colours;
    std::string problem;
    EXPECT_FALSE(parseGimpPalette(text, colours, problem));
    // Checks that the refusal is for the number of colours, not for a malformed line.
    EXPECT_NE(problem.find("at most 256"), std::string::npos) << problem;
}

} // namespace
