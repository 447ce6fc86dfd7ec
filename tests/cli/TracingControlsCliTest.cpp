// The tracing controls on the command line: --speckle, --corners and --tolerance, their ranges, and
// what they change in a whole conversion.
#include "ConvertOptions.h"
#include "ProcessRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Puts the tested arguments between a command name and a valid input and output, so that a refusal
// can only be due to the tested arguments. The list is taken by value because the parser gets
// writable pointers into it.
ParseOutcome parse(std::vector<std::string> args, ConvertOptions& options, std::string& problem)
{
    args.insert(args.begin(), "convert");
    args.insert(args.end(), {"in.png", "-o", "a.svg"});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // The closing null follows the argv convention and is not counted: the count passed on is
    // args.size(), not argv.size().
    argv.push_back(nullptr);
    return parseConvertOptions(int(args.size()), argv.data(), options, problem);
}

// One command line and the three values it must lead to. A control the row does not set is
// expected at its default, as speckle 2 in the last row.
struct AcceptedRow {
    const char* name;
    std::vector<std::string> args;
    int32_t speckle;
    double corners;
    double tolerance;
};

class TracingControlAccepted : public ::testing::TestWithParam<AcceptedRow> {};

TEST_P(TracingControlAccepted, ReachesTheOptions)
{
    ConvertOptions options;
    std::string problem;
    ASSERT_EQ(parse(GetParam().args, options, problem), ParseOutcome::Convert) << problem;
    EXPECT_EQ(options.trace.speckleLimit, GetParam().speckle);
    // Exact comparison of doubles works here because the text "1.34" and the literal 1.34 round to
    // the same nearest double. A parser that goes through float would fail.
    EXPECT_EQ(options.trace.cornerThreshold, GetParam().corners);
    EXPECT_EQ(options.trace.curveTolerance, GetParam().tolerance);
}

// The rows mix the two spellings, `--option value` and `--option=value`, and show that both ends
// of each range are accepted. The row names become part of the test names, so they must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, TracingControlAccepted,
    ::testing::ValuesIn(std::vector<AcceptedRow>{
        {"Defaults", {}, 2, 1.0, 0.2},
        {"SmallestOfEach", {"--speckle", "0", "--corners", "0", "--tolerance=0"}, 0, 0.0, 0.0},
        {"LargestOfEach", {"--speckle=1000", "--corners=1.34", "--tolerance", "2"}, 1000, 1.34, 2.0},
        {"DecimalsAndExponent", {"--corners", "0.25", "--tolerance", "5e-1"}, 2, 0.25, 0.5},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The problem text is compared in full, including the refused value quoted as it was typed.
struct RefusedRow {
    const char* name;
    std::vector<std::string> args;
    const char* problem;
};

class TracingControlRefused : public ::testing::TestWithParam<RefusedRow> {};

TEST_P(TracingControlRefused, NamesTheOptionAndItsRange)
{
    ConvertOptions options;
    std::string problem;
    ASSERT_EQ(parse(GetParam().args, options, problem), ParseOutcome::UsageError);
    EXPECT_EQ(problem, GetParam().problem);
}

// Some rows lie just past an end, such as 1001, 1.35 and 2.000001. Others would be in range if
// read loosely: "+1", "1 " with its space, and "1,0", which a lenient reader would cut to 1.
// "1e999" overflows a double, and "nan" needs a row of its own because it compares false with both
// ends of a range. In "--speckle -1" the value must be taken as a number and not as another
// option.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, TracingControlRefused,
    ::testing::ValuesIn(std::vector<RefusedRow>{
        {"SpeckleBelow", {"--speckle", "-1"}, "--speckle takes a whole number from 0 to 1000, not '-1'"},
        {"SpeckleAbove", {"--speckle=1001"}, "--speckle takes a whole number from 0 to 1000, not '1001'"},
        {"SpeckleFraction", {"--speckle", "2.5"}, "--speckle takes a whole number from 0 to 1000, not '2.5'"},
        {"CornersDecimalComma", {"--corners", "1,0"}, "--corners takes a number from 0 to 1.34, not '1,0'"},
        {"CornersNotANumber", {"--corners", "nan"}, "--corners takes a number from 0 to 1.34, not 'nan'"},
        {"CornersAbove", {"--corners", "1.35"}, "--corners takes a number from 0 to 1.34, not '1.35'"},
        {"CornersBelow", {"--corners=-0.1"}, "--corners takes a number from 0 to 1.34, not '-0.1'"},
        {"CornersEmpty", {"--corners="}, "--corners takes a number from 0 to 1.34, not ''"},
        {"CornersPlusSign", {"--corners", "+1"}, "--corners takes a number from 0 to 1.34, not '+1'"},
        {"ToleranceHuge", {"--tolerance", "1e999"}, "--tolerance takes a number from 0 to 2, not '1e999'"},
        {"ToleranceInfinite", {"--tolerance", "inf"}, "--tolerance takes a number from 0 to 2, not 'inf'"},
        {"ToleranceAbove", {"--tolerance", "2.000001"}, "--tolerance takes a number from 0 to 2, not '2.000001'"},
        {"ToleranceTrailingSpace", {"--tolerance", "1 "}, "--tolerance takes a number from 0 to 2, not '1 '"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The line feed after two of the defaults pins the end of the number: "default 1\n" would not be
// found in a text that says "default 1.5".
TEST(TracingControlHelp, ShowsEachRangeAndDefault)
{
    const std::string help = convertUsageText();
    for (const char* text : {"--speckle N", "enclose N pixels or fewer, 0 to 1000, default 2", "--corners X",
                             "0 gives polygons;", "0 to 1.34, default 1\n", "--tolerance X", "0 to 2, default 0.2\n"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

// Read in binary so that two outputs can be compared byte for byte.
std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Both counts stay 0 when the conversion printed no readable summary; convertLogo has then already
// recorded a failure.
struct Counts {
    int outlines = 0;
    int segments = 0;
};

// Converts the logo fixture in Colour mode with extra options; the counts come from the summary line.
Counts convertLogo(const std::vector<std::string>& extra, const std::string& dir, const std::string& svg)
{
    std::vector<std::string> args = {"-m", "color", std::string(QM_FIXTURES_DIR) + "/logo-emblem.png", "-o", svg};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProcessOutput run = runConvertProcess(args, dir);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The expression must match the whole output, and a dot does not match a line feed, so
    // anything beyond one line is refused. From "a -> b: 3 layers, 12 outlines, 90 segments, 0.05
    // s" and its line feed, the result is {12, 90}.
    const std::regex summary(".*: \\d+ layers?, (\\d+) outlines?, (\\d+) segments?, .*\n");
    std::smatch match;
    if (!std::regex_match(run.out, match, summary)) {
        ADD_FAILURE() << run.out;
        return {};
    }
    return {std::stoi(match[1]), std::stoi(match[2])};
}

// Each control is compared with one plain run, so the checks rest on relations between runs and
// not on fixed counts for the fixture.
TEST(TracingControlConversion, EachControlChangesTheTraceAndDefaultsChangeNothing)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const Counts plain = convertLogo({}, dir, "plain.svg");
    const Counts spelledOut
        = convertLogo({"--speckle", "2", "--corners", "1.0", "--tolerance", "0.2"}, dir, "defaults.svg");
    // Spelling out the defaults must give the same file to the last byte, which is stricter than
    // equal counts.
    EXPECT_EQ(fileBytes(dir + "/plain.svg"), fileBytes(dir + "/defaults.svg"));
    EXPECT_EQ(spelledOut.outlines, plain.outlines);

    // The default limit of 2 lies between these two: ignoring no specks must give more outlines
    // than the plain run, and ignoring those up to 10 fewer.
    const Counts allSpecks = convertLogo({"--speckle", "0"}, dir, "specks.svg");
    const Counts fewSpecks = convertLogo({"--speckle", "10"}, dir, "few.svg");
    EXPECT_GT(allSpecks.outlines, plain.outlines);
    EXPECT_LT(fewSpecks.outlines, plain.outlines);

    convertLogo({"--corners", "0"}, dir, "polygon.svg");
    const std::string polygon = fileBytes(dir + "/polygon.svg");
    // Path commands are looked for at the start of a line. The search for "L" below shows that
    // commands really are laid out that way; without it, a change of layout would let the search
    // for curves pass unnoticed.
    EXPECT_EQ(polygon.find("\nC"), std::string::npos) << "a curve in a polygon trace";
    EXPECT_NE(polygon.find("\nL"), std::string::npos);

    // Tolerance may change only how finely an outline is divided, so the outlines stay equal in
    // number while the segments increase.
    const Counts unmerged = convertLogo({"--tolerance", "0"}, dir, "unmerged.svg");
    EXPECT_EQ(unmerged.outlines, plain.outlines);
    EXPECT_GT(unmerged.segments, plain.segments);
}

} // namespace
