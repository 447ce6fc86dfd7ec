// Layers whose path data passes 8 MiB: written as several path elements of the same fill, cut only
// before a shape, so every hole stays in the element of the shape around it.
#include "OutputFixtures.h"
#include "VectorText.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr size_t kLimit = 8 * 1024 * 1024;

// The d attributes of a document, in order, without their quotes.
std::vector<std::string> pathData(const std::string& text)
{
    std::vector<std::string> data;
    const std::string open = "\" stroke=\"none\" d=\"";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        at += open.size();
        const size_t end = text.find('"', at);
        data.push_back(text.substr(at, end - at));
        at = end;
    }
    return data;
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Place k of a grid of 200 × 200 places 4 pixels apart; every coordinate has three digits.
int placeX(int k)
{
    return 100 + 4 * (k % 200);
}
int placeY(int k)
{
    return 100 + 4 * ((k / 200) % 200);
}

// Shapes of 2 × 2 pixels, each outline written as 53 bytes ("M100 100\n\nL102 100\n\n…Z\n\n").
TraceResult squares(int n)
{
    std::vector<TracePath> paths;
    for (int k = 0; k < n; ++k) {
        paths.push_back(rectangle(placeX(k), placeY(k), placeX(k) + 2, placeY(k) + 2, true));
    }
    return layer(10, 20, 30, std::move(paths));
}

constexpr size_t kSquareText = 53;
// The most squares whose path data (a line feed, then the outlines) stays within the limit.
const int kSquaresWithinLimit = static_cast<int>((kLimit - 1) / kSquareText);

struct LengthRow {
    const char* name;
    int squares;
    std::vector<size_t> dataSizes;
};

class LongLayerLength : public testing::TestWithParam<LengthRow> {};

TEST_P(LongLayerLength, CutsOnlyPastTheLimit)
{
    const std::string text = buildSvgText({squares(GetParam().squares)}, 1000, 1000);
    std::vector<size_t> sizes;
    for (const std::string& data : pathData(text)) {
        sizes.push_back(data.size());
        EXPECT_EQ(data.substr(0, 2), "\nM");
    }
    EXPECT_EQ(sizes, GetParam().dataSizes);
    EXPECT_EQ(count(text, "<path fill=\"#0a141e\" stroke=\"none\" d=\"\n"), GetParam().dataSizes.size());
    EXPECT_EQ(count(text, "Z\n\n"), static_cast<size_t>(GetParam().squares));
    const std::string ending = "Z\n\n\"/>\n\n</svg>\n\n";
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LongLayerLength,
    testing::Values(
        LengthRow{"atTheLimit", kSquaresWithinLimit, {1 + kSquaresWithinLimit * kSquareText}},
        LengthRow{"oneOutlinePast", kSquaresWithinLimit + 1, {1 + kSquaresWithinLimit * kSquareText, 1 + kSquareText}},
        LengthRow{"twiceTheLimit",
                  2 * kSquaresWithinLimit + 1,
                  {1 + kSquaresWithinLimit * kSquareText, 1 + kSquaresWithinLimit* kSquareText, 1 + kSquareText}}),
    [](const testing::TestParamInfo<LengthRow>& info) { return info.param.name; });

TEST(SvgLongLayer, CutElementsJoinIntoTheUncutText)
{
    const TraceResult longLayer = squares(kSquaresWithinLimit + 10);
    const std::string text = buildSvgText({longLayer}, 1000, 1000);
    // Without the text of the cut, the document is the one element the layer would be without one.
    std::string joined = text;
    const std::string cut = "\"/>\n\n" + std::string(4096, ' ') + "\n<path fill=\"#0a141e\" stroke=\"none\" d=\"\n";
    const size_t at = joined.find(cut);
    ASSERT_NE(at, std::string::npos);
    joined.erase(at, cut.size());
    TraceResult head = longLayer;
    head.paths.resize(kSquaresWithinLimit);
    const std::string headText = buildSvgText({head}, 1000, 1000);
    // The head ends with the closing of its element and of the document.
    const size_t headEnd = headText.size() - std::string("\"/>\n\n</svg>\n\n").size();
    EXPECT_EQ(joined.substr(0, headEnd), headText.substr(0, headEnd));
    EXPECT_EQ(count(joined, "<path"), 1u);
    EXPECT_EQ(joined.size(), text.size() - cut.size());
}

// Each shape 3 × 3 pixels around a hole of one pixel, both 53 bytes; holes run the other way round.
TraceResult shapesWithHoles(int groups, int holesPerShape)
{
    std::vector<TracePath> paths;
    for (int k = 0; k < groups; ++k) {
        const int x = placeX(k);
        const int y = placeY(k);
        paths.push_back(rectangle(x, y, x + 3, y + 3, true));
        for (int h = 0; h < holesPerShape; ++h) {
            paths.push_back(rectangle(x + 1, y + 1, x + 2, y + 2, false));
        }
    }
    return layer(0, 0, 0, std::move(paths));
}

struct GroupRow {
    const char* name;
    int groups;
    int holesPerShape;
    size_t elements;
};

class LongLayerGroups : public testing::TestWithParam<GroupRow> {};

TEST_P(LongLayerGroups, EveryElementBeginsWithAShape)
{
    const GroupRow& row = GetParam();
    const std::vector<std::string> data
        = pathData(buildSvgText({shapesWithHoles(row.groups, row.holesPerShape)}, 1000, 1000));
    EXPECT_EQ(data.size(), row.elements);
    for (const std::string& d : data) {
        // A shape's first corner is its top-right one; a hole's is its bottom-left one.
        int x = 0;
        int y = 0;
        int cornerX = 0;
        ASSERT_EQ(std::sscanf(d.c_str(), "\nM%d %d\n\nL%d", &x, &y, &cornerX), 3);
        EXPECT_EQ((x - 100) % 4, 0) << "element begins with a hole at " << x << " " << y;
        EXPECT_EQ(cornerX, x + 3);
    }
}

// Groups of 106 and 212 bytes: a cut lands between them, never before one of the holes. A single
// shape with more holes than fit is written whole, past the limit.
INSTANTIATE_TEST_SUITE_P(Layers, LongLayerGroups,
                         testing::Values(GroupRow{"oneHoleEach", kSquaresWithinLimit / 2 + 1, 1, 2},
                                         GroupRow{"twoHolesEach", kSquaresWithinLimit / 3 + 1, 2, 2},
                                         GroupRow{"oneShapeWithTooManyHoles", 1, kSquaresWithinLimit + 1, 1}),
                         [](const testing::TestParamInfo<GroupRow>& info) { return info.param.name; });

} // namespace
