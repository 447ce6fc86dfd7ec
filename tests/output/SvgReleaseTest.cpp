// SVG documents past what the XML reader holds at once: a line of blanks before a layer lets the reader
// go of its buffer, long layers at any precision are cut into elements that each stand alone, and
// rsvg-convert opens them all. Documents within the limit keep their bytes.
#include "OutputFixtures.h"
#include "PathDataReader.h"
#include "RenderedPage.h"
#include "VectorOutput.h"
#include "VectorText.h"

#include <gtest/gtest.h>

namespace {

// A line of blanks the reader always reaches the end of its buffer in; between the elements of a cut
// layer in a document within the limit, the line of blanks such documents always had.
const std::string kReleaseLine = std::string(8192, ' ') + "\n";
const std::string kCutLine = std::string(4096, ' ') + "\n";

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Lines of blanks alone, of either length.
size_t blankLines(const std::string& text)
{
    return count(text, "\n" + kCutLine) + count(text, "\n" + kReleaseLine);
}

// n squares of 2 × 2 pixels on a grid 4 pixels apart, moved by `offset`; filled, or as closed strokes.
TraceResult squares(int n, float offset, bool stroked, int red)
{
    std::vector<TracePath> paths;
    for (int k = 0; k < n; ++k) {
        const float x = 100 + 4 * (k % 200) + offset;
        const float y = 100 + 4 * ((k / 200) % 200) + offset;
        paths.push_back(outline({moveTo(x, y), corner(x + 2, y, x + 2, y + 2), corner(x, y + 2, x, y)}));
    }
    TraceResult squaresLayer = layer(red, 0, 0, std::move(paths));
    squaresLayer.bStroked = stroked;
    squaresLayer.fLineWidth = 2.0f;
    return squaresLayer;
}

// Two layers of n squares each (53 bytes apiece, as whole numbers): 93,000 make a document below the
// reader's 10 MB, 95,000 one past it.
struct StretchRow {
    const char* name;
    int squaresPerLayer;
    size_t releaseLines;
};

class ReleaseBetweenLayers : public testing::TestWithParam<StretchRow> {};

TEST_P(ReleaseBetweenLayers, ComesOnlyPastTheLimitAndChangesNothingElse)
{
    const int n = GetParam().squaresPerLayer;
    const std::vector<TraceResult> results = {squares(n, 0, false, 1), squares(n, 0, false, 2)};
    const std::string text = buildSvgText(results, 1000, 1000);
    EXPECT_EQ(count(text, kReleaseLine), GetParam().releaseLines);
    // Written from the last layer to the first: the line comes before the first layer's element.
    std::string joined = text;
    const std::string before = "\"/>\n\n" + kReleaseLine + "<path fill=\"#010000\"";
    if (GetParam().releaseLines == 1) {
        ASSERT_NE(text.find(before), std::string::npos);
        joined.erase(text.find(kReleaseLine), kReleaseLine.size());
    }
    std::string separate = buildSvgText({results[1]}, 1000, 1000);
    separate.erase(separate.size() - std::string("</svg>\n\n").size());
    const std::string second = buildSvgText({results[0]}, 1000, 1000);
    const size_t element = second.find("<path");
    EXPECT_EQ(joined, separate + second.substr(element)) << "the layers are written as they are alone";
}

INSTANTIATE_TEST_SUITE_P(Documents, ReleaseBetweenLayers,
                         testing::Values(StretchRow{"below_the_limit", 93000, 0},
                                         StretchRow{"past_the_limit", 95000, 1}),
                         [](const testing::TestParamInfo<StretchRow>& info) { return std::string(info.param.name); });

struct LongLayerRow {
    const char* name;
    int precision;
    bool stroked;
    int squares;
    int digitsWritten; // strokes are written to two decimals at precision 0
};

class CutAtAnyPrecision : public testing::TestWithParam<LongLayerRow> {};

// Read element by element, each from its own origin, the cut layer draws every outline where it is.
TEST_P(CutAtAnyPrecision, EveryElementStandsAlone)
{
    const LongLayerRow& row = GetParam();
    const TraceResult longLayer = squares(row.squares, 0.25f, row.stroked, 0);
    const std::string text = buildSvgText({longLayer}, 1000, 1000, {row.precision});
    const std::vector<std::string> elements = pathAttributes(text);
    ASSERT_GE(elements.size(), 2u);
    EXPECT_EQ(blankLines(text), elements.size() - 1);
    std::vector<ReadCommand> read;
    for (const std::string& data : elements) {
        EXPECT_LE(data.size(), 8u * 1024 * 1024);
        std::string error;
        ASSERT_TRUE(readPathData(data, row.digitsWritten, read, error)) << error;
    }
    std::vector<ReadCommand> expected;
    for (const TracePath& path : longLayer.paths) {
        const std::vector<ReadCommand> commands = expectedCommands(path, row.digitsWritten, row.stroked);
        expected.insert(expected.end(), commands.begin(), commands.end());
    }
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i)
        ASSERT_EQ(read[i], expected[i]) << "command " << i;
}

// Whole-number strokes take 66 bytes a square, precise outlines 16 and strokes 13.
INSTANTIATE_TEST_SUITE_P(Layers, CutAtAnyPrecision,
                         testing::Values(LongLayerRow{"whole_strokes", 0, true, 140000, 2},
                                         LongLayerRow{"precise_outlines", 2, false, 560000, 2},
                                         LongLayerRow{"precise_strokes", 1, true, 700000, 1}),
                         [](const testing::TestParamInfo<LongLayerRow>& info) { return std::string(info.param.name); });

TEST(CutAtAnyPrecision, LinesBetweenElementsPastTheLimitLetTheReaderGo)
{
    const std::string text = buildSvgText({squares(320000, 0, false, 0)}, 1000, 1000);
    ASSERT_GT(text.size(), 10000000u);
    const size_t elements = pathAttributes(text).size();
    EXPECT_EQ(elements, 3u);
    EXPECT_EQ(count(text, kReleaseLine), elements - 1);
    EXPECT_EQ(count(text, "\n" + kCutLine), 0u);
}

// Documents of two layers past the limit together, after a first layer of `shift` squares that moves
// where the reader's reads of 4000 bytes fall. With lines of 4096 blanks, shifts of 8 and 83 squares
// (53 bytes each) put the end of a read just past the line, and libxml2 refused the document.
class ReleaseWhereverReadsFall : public testing::TestWithParam<int> {};

TEST_P(ReleaseWhereverReadsFall, DocumentOpens)
{
    const std::vector<TraceResult> results
        = {squares(95000, 0, false, 1), squares(95000, 0, false, 2), squares(GetParam(), 0, false, 3)};
    ScratchFolder folder;
    const std::string svg = folder.file("shifted.svg");
    ASSERT_EQ(exportSVG(results, 1000, 1000, svg).status, StoreStatus::Stored);
    const Raster raster = renderSvg(svg, folder);
    ASSERT_EQ(raster.width, 1000);
    EXPECT_TRUE(close(raster.at(101, 101), rgb(1, 0, 0), 2));
}

INSTANTIATE_TEST_SUITE_P(Shifts, ReleaseWhereverReadsFall, testing::Values(0, 8, 45, 83),
                         [](const testing::TestParamInfo<int>& info) {
                             return "After" + std::to_string(info.param) + "Squares";
                         });

struct OpenRow {
    const char* name;
    int precision;
    bool stroked;
    int layers;
    int squaresPerLayer;
};

class LargeDocument : public testing::TestWithParam<OpenRow> {};

// Documents of 12 MB and more: many layers none of which is cut, or one long stroked layer.
TEST_P(LargeDocument, OpensInRsvgConvert)
{
    const OpenRow& row = GetParam();
    std::vector<TraceResult> results;
    for (int i = 0; i < row.layers; ++i)
        results.push_back(squares(row.squaresPerLayer, 0.25f, row.stroked, 0));
    ScratchFolder folder;
    const std::string svg = folder.file("large.svg");
    ASSERT_EQ(exportSVG(results, 1000, 1000, svg, {row.precision}).status, StoreStatus::Stored);
    ASSERT_GT(readFile(svg).size(), 12000000u);
    const Raster raster = renderSvg(svg, folder);
    ASSERT_EQ(raster.width, 1000);
    // Inside a square's fill, or on the left side of its stroke, 2 wide.
    EXPECT_TRUE(close(raster.at(row.stroked ? 100 : 101, 101), rgb(0, 0, 0), 16));
    EXPECT_EQ(raster.at(103, 98), rgb(255, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(Documents, LargeDocument,
                         testing::Values(OpenRow{"many_whole_layers", 0, false, 12, 20000},
                                         OpenRow{"many_precise_layers", 2, false, 12, 66000},
                                         OpenRow{"one_whole_stroked_layer", 0, true, 1, 190000}),
                         [](const testing::TestParamInfo<OpenRow>& info) { return std::string(info.param.name); });

} // namespace
