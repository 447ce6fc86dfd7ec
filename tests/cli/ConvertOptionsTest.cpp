// The command line of `quillmark convert`: what it accepts, and the one-line problem for what it refuses.
#include "ConvertFile.h"
#include "ConvertOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

// Calls the option parser in-process, without starting the converter. parse() puts the command
// word in front, as the parser expects, and only then collects pointers, because the insertion may
// move the strings; the pointers lead into its own copy of the arguments and end with the call.
// Refused command lines go through one table of exact messages. Accepted ones are checked by
// reading the trace settings back and by asking outputTargetsFor() which files would be written. A
// further test checks the table of export formats against its lookup functions.
ParseOutcome parse(std::vector<std::string> args, ConvertOptions& options, std::string& problem)
{
    args.insert(args.begin(), "convert");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return parseConvertOptions(int(args.size()), argv.data(), options, problem);
}

// The problem is the parser's bare text, without the program name in front or the pointer to the
// help behind that the process prints.
struct UsageErrorCase {
    const char* name;
    std::vector<std::string> args;
    const char* problem;
};

class UsageError : public ::testing::TestWithParam<UsageErrorCase> {};

TEST_P(UsageError, NamesTheProblemInOneLine)
{
    ConvertOptions options;
    std::string problem;
    // Stops here on any other outcome, since the problem text is worth comparing only after a
    // refusal.
    ASSERT_EQ(parse(GetParam().args, options, problem), ParseOutcome::UsageError);
    EXPECT_EQ(problem, GetParam().problem);
}

// Numbers are tried just past their ranges: 0 and 256 for a threshold of 1 to 255, 31 for
// smoothing up to 30. A value must be a number to its end, so -t5x is refused as '5x'. Most
// messages name the option as typed (-t or --threshold), but -m and -f are reported as --mode and
// --format. The dot in 'out.d/file' belongs to the folder and gives no extension. Paths are
// compared by the file they mean: a.svg and ./a.svg clash, as do one/x.png and two/x.jpg, both
// becoming out/x.dxf.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageError,
    ::testing::ValuesIn(std::vector<UsageErrorCase>{
        {"NoInput", {"-o", "a.svg"}, "no input file"},
        {"NoOutput", {"in.png"}, "no output: give -o FILE, or -d DIR with -f FORMAT"},
        {"UnknownOption", {"--colours", "4", "in.png", "-o", "a.svg"}, "unknown option '--colours'"},
        {"FlagWithValue", {"--quiet=yes", "in.png", "-o", "a.svg"}, "unknown option '--quiet=yes'"},
        {"MissingValue", {"in.png", "-o", "a.svg", "-t"}, "-t needs a value"},
        {"ThresholdZero", {"-t", "0", "in.png", "-o", "a.svg"}, "-t takes a whole number from 1 to 255, not '0'"},
        {"ThresholdAboveRange",
         {"--threshold=256", "in.png", "-o", "a.svg"},
         "--threshold takes a whole number from 1 to 255, not '256'"},
        {"ThresholdNotANumber", {"-t5x", "in.png", "-o", "a.svg"}, "-t takes a whole number from 1 to 255, not '5x'"},
        {"ColorsZero", {"-c", "0", "in.png", "-o", "a.svg"}, "-c takes a whole number from 1 to 256, not '0'"},
        {"ColorsAboveRange",
         {"--colors", "257", "in.png", "-o", "a.svg"},
         "--colors takes a whole number from 1 to 256, not '257'"},
        {"SmoothAboveRange", {"-s", "31", "in.png", "-o", "a.svg"}, "-s takes a whole number from 1 to 30, not '31'"},
        {"UnknownMode",
         {"-m", "sketch", "in.png", "-o", "a.svg"},
         "--mode takes edge, color, gray, bw, centerline or pixel, not 'sketch'"},
        {"CutoffZero",
         {"-m", "bw", "--cutoff", "0", "in.png", "-o", "a.svg"},
         "--cutoff takes auto or a whole number from 1 to 255, not '0'"},
        {"CutoffAboveRange",
         {"--cutoff=256", "in.png", "-o", "a.svg"},
         "--cutoff takes auto or a whole number from 1 to 255, not '256'"},
        {"CutoffWord",
         {"--cutoff", "otsu", "in.png", "-o", "a.svg"},
         "--cutoff takes auto or a whole number from 1 to 255, not 'otsu'"},
        {"CutoffMissing", {"in.png", "-o", "a.svg", "--cutoff"}, "--cutoff needs a value"},
        {"KeepTransparencyWithValue",
         {"--keep-transparency=yes", "in.png", "-o", "a.svg"},
         "unknown option '--keep-transparency=yes'"},
        {"UnknownExtension",
         {"in.png", "-o", "out.png"},
         "cannot tell the format of 'out.png': use the extension .pdf, .ai, .svg or .dxf"},
        {"NoExtension",
         {"in.png", "-o", "out.d/file"},
         "cannot tell the format of 'out.d/file': use the extension .pdf, .ai, .svg or .dxf"},
        {"UnknownFormat", {"in.png", "-d", "out", "-f", "eps"}, "--format takes pdf, ai, svg or dxf, not 'eps'"},
        {"FolderWithoutFormat", {"in.png", "-d", "out"}, "-d needs -f FORMAT (pdf, ai, svg or dxf)"},
        {"OutputAndFolder",
         {"in.png", "-o", "a.svg", "-d", "out", "-f", "svg"},
         "-o cannot be combined with -d or -f: the extension of each -o file gives its format"},
        {"OutputWithSeveralInputs",
         {"a.png", "b.png", "-o", "a.svg"},
         "-o takes a single input; for several inputs use -d DIR -f FORMAT"},
        {"SameOutputTwice",
         {"in.png", "-o", "a.svg", "-o", "./a.svg"},
         "'./a.svg' would be written twice or replace an input"},
        {"SameNameFromTwoFolders",
         {"one/x.png", "two/x.jpg", "-d", "out", "-f", "dxf"},
         "'out/x.dxf' would be written twice or replace an input"},
        {"OutputReplacesInput",
         {"logo.svg", "-o", "logo.svg"},
         "'logo.svg' would be written twice or replace an input"},
        {"PrecisionAboveRange",
         {"--precision", "4", "in.png", "-o", "a.svg"},
         "--precision takes a whole number from 0 to 3, not '4'"},
        {"PrecisionFraction",
         {"--precision=1.5", "in.png", "-o", "a.svg"},
         "--precision takes a whole number from 0 to 3, not '1.5'"},
        {"DetailZero",
         {"--detail", "0", "in.png", "-o", "a.svg"},
         "--detail takes a whole number from 1 to 4, not '0'"},
        {"DetailAboveRange",
         {"--detail=5", "in.png", "-o", "a.svg"},
         "--detail takes a whole number from 1 to 4, not '5'"},
        {"DetailMissing", {"in.png", "-o", "a.svg", "--detail"}, "--detail needs a value"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The expected values are written out here, so a changed default fails this test and has to be
// confirmed by hand.
TEST(ConvertOptions, DefaultsAreTheWindowsDefaults)
{
    ConvertOptions options;
    std::string problem;
    // One input and one output are the least that parses, which leaves the other settings at their
    // defaults.
    ASSERT_EQ(parse({"in.png", "-o", "a.svg"}, options, problem), ParseOutcome::Convert) << problem;
    EXPECT_EQ(options.trace.traceType, kModeEdge);
    EXPECT_EQ(options.trace.edgeModeLowThreshold, 60);
    EXPECT_EQ(options.trace.colorModeColorNumber, 8);
    EXPECT_EQ(options.trace.colorModeSmoothPara, 8);
    EXPECT_TRUE(options.trace.scanStack);
    EXPECT_FALSE(options.quiet);
    EXPECT_EQ(options.trace.blackWhiteCutoff, kBlackWhiteCutoffAuto);
    EXPECT_FALSE(options.trace.keepTransparency);
    EXPECT_FALSE(options.trace.removeBackground);
}

// --precision and --detail reach the trace settings; a detail above 1 without a precision brings the
// precision that keeps its fractions, and a precision given in any order wins.
TEST(ConvertOptions, PrecisionAndDetail)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int32_t precision;
        int32_t detail;
    };
    // "whole numbers asked for" is the delicate row: a given precision of 0 must stay 0 with
    // detail 4, although 0 is also the value when none is given. The parser therefore has to
    // remember that the option was seen, and cannot judge by the value. "precision before detail"
    // keeps its 1 for the same reason, in the other order.
    const Case cases[] = {
        {"defaults", {}, 0, 1},
        {"precision alone", {"--precision", "3"}, 3, 1},
        {"detail alone", {"--detail=2"}, kDetailImpliedPrecision, 2},
        {"detail 1 alone", {"--detail", "1"}, 0, 1},
        {"whole numbers asked for", {"--detail", "4", "--precision", "0"}, 0, 4},
        {"precision before detail", {"--precision=1", "--detail", "3"}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"-m", "bw", "in.png", "-o", "a.svg"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Fresh for each row, so that no setting carries over from the row before.
        ConvertOptions options;
        std::string problem;
        ASSERT_EQ(parse(args, options, problem), ParseOutcome::Convert) << problem;
        EXPECT_EQ(options.trace.precision, c.precision);
        EXPECT_EQ(options.trace.detail, c.detail);
    }
}

// The black-and-white mode and the transparency options, each spelling, reach the trace settings.
TEST(ConvertOptions, BlackWhiteAndTransparencyOptions)
{
    struct Case {
        std::vector<std::string> args;
        int32_t cutoff;
        bool keep;
        bool remove;
    };
    // 1 and 255 are the ends of the cutoff's range. When --cutoff is repeated the last one counts,
    // so 128 followed by auto gives auto. Keeping transparency and removing the background are
    // separate switches and may both be on.
    const Case cases[] = {
        {{"--cutoff", "1"}, 1, false, false},
        {{"--cutoff=255"}, 255, false, false},
        {{"--cutoff", "128", "--cutoff", "auto"}, kBlackWhiteCutoffAuto, false, false},
        {{"--keep-transparency"}, kBlackWhiteCutoffAuto, true, false},
        {{"--remove-background", "--cutoff", "90", "--keep-transparency"}, 90, true, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-m", "bw", "in.png", "-o", "a.svg"};
        // The options under test come after the input and the output, so the parser must accept
        // options in any place.
        args.insert(args.end(), c.args.begin(), c.args.end());
        ConvertOptions options;
        std::string problem;
        ASSERT_EQ(parse(args, options, problem), ParseOutcome::Convert) << problem;
        const TraceSettings& settings = options.trace;
        EXPECT_EQ(settings.traceType, kModeBlackWhite);
        EXPECT_EQ(settings.blackWhiteCutoff, c.cutoff);
        EXPECT_EQ(settings.keepTransparency, c.keep);
        EXPECT_EQ(settings.removeBackground, c.remove);
    }
}

// Mixes the ways to give a value: attached to the short option (-t5), after an equals sign
// (--colors=16) and as the next word (--smooth 30). Output extensions are in mixed case and -o
// alternates with --output.
TEST(ConvertOptions, EverySpellingOfTheOptions)
{
    ConvertOptions options;
    std::string problem;
    ASSERT_EQ(parse({"-m", "gray", "-t5", "--colors=16", "--smooth", "30", "--no-stack", "-q", "in.png", "-o", "A.SVG",
                     "--output=b.Pdf", "-o", "c.ai", "-o", "d.dxf"},
                    options, problem),
              ParseOutcome::Convert)
        << problem;
    EXPECT_EQ(options.trace.traceType, kModeColorGray);
    EXPECT_EQ(options.trace.edgeModeLowThreshold, 5);
    EXPECT_EQ(options.trace.colorModeColorNumber, 16);
    EXPECT_EQ(options.trace.colorModeSmoothPara, 30);
    EXPECT_FALSE(options.trace.scanStack);
    EXPECT_TRUE(options.quiet);
    // With -o the targets keep the order of the command line, which the indexes below rely on.
    const std::vector<OutputTarget> targets = outputTargetsFor(options, "in.png");
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[0].format, OutputFormat::Svg);
    EXPECT_EQ(targets[1].format, OutputFormat::Pdf);
    EXPECT_EQ(targets[2].format, OutputFormat::Ai);
    EXPECT_EQ(targets[3].format, OutputFormat::Dxf);
    // Letter case is ignored for finding the format but kept in the path.
    EXPECT_EQ(targets[0].path, "A.SVG");
}

TEST(ConvertOptions, FolderOutputsTakeTheInputNameWithoutExtension)
{
    ConvertOptions options;
    std::string problem;
    // Everything after "--" is an input name, even words that look like options. Here that
    // swallows -d, out, -f and DXF, so no output is left and the line is refused.
    ASSERT_EQ(parse({"-m", "color", "photos/a.b.jpg", "--", "-dash.png", "-d", "out", "-f", "DXF"}, options, problem),
              ParseOutcome::UsageError);
    // The same options object is used again after the refusal; the count of three inputs below
    // holds only if nothing of the first attempt remains in it.
    ASSERT_EQ(parse({"-m", "color", "photos/a.b.jpg", "scan.PNG", "-d", "out/", "-f", "DXF", "--", "-dash.png"},
                    options, problem),
              ParseOutcome::Convert)
        << problem;
    EXPECT_EQ(options.trace.traceType, kModeColor);
    ASSERT_EQ(options.inputs.size(), 3u);
    // The input's folder is dropped and so is its last extension alone: photos/a.b.jpg becomes
    // a.b.dxf. The slash at the end of "out/" is not doubled.
    EXPECT_EQ(outputTargetsFor(options, "photos/a.b.jpg")[0].path, "out/a.b.dxf");
    EXPECT_EQ(outputTargetsFor(options, "scan.PNG")[0].path, "out/scan.dxf");
    EXPECT_EQ(outputTargetsFor(options, "-dash.png")[0].path, "out/-dash.dxf");
}

// The one table the window's save dialog and the command line share: each format is found by its name
// and extension in any letter case, and its dialog offers its own type first and every other type.
TEST(ExportFormats, NamesExtensionsAndDialogTypesAgree)
{
    // Collected first because the dialog check below needs the full set for every entry.
    std::set<std::string> names;
    for (const ExportFormat& entry : exportFormats())
        names.insert(entry.name);
    ASSERT_EQ(names, (std::set<std::string>{"pdf", "ai", "svg", "dxf"}));
    for (const ExportFormat& entry : exportFormats()) {
        SCOPED_TRACE(entry.name);
        std::string upper = entry.name;
        // The parameter is unsigned char because std::toupper is undefined for negative values,
        // which a plain char may hold.
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
        EXPECT_EQ(outputFormatFromName(upper), entry.format);
        // The folder "a.b" has a dot of its own, so a lookup that stopped at the first dot would
        // find the wrong extension.
        EXPECT_EQ(outputFormatFromPath(std::string("a.b/drawing.") + entry.name), entry.format);
        EXPECT_STREQ(outputFormatExtension(entry.format), entry.name);
        // Compares addresses: exportFormat() must return the table's own entry, not an equal one.
        // This needs the loop variable to be a reference.
        EXPECT_EQ(&exportFormat(entry.format), &entry);
        EXPECT_STREQ(entry.dialogTypes.front(), entry.name);
        // Order matters for the first dialog type alone; the rest are compared as a set.
        EXPECT_EQ(std::set<std::string>(entry.dialogTypes.begin(), entry.dialogTypes.end()), names);
        // An entry without a writer could be chosen but not written.
        EXPECT_NE(entry.writer, nullptr);
    }
}

// Neither "-h" alone nor "in.png --help" is a complete command, yet both give Help and not the
// usage error for a missing input or output.
TEST(ConvertOptions, HelpAndVersionWinOverEverythingElse)
{
    ConvertOptions options;
    std::string problem;
    EXPECT_EQ(parse({"-h"}, options, problem), ParseOutcome::Help);
    EXPECT_EQ(parse({"in.png", "--help"}, options, problem), ParseOutcome::Help);
    EXPECT_EQ(parse({"--version"}, options, problem), ParseOutcome::Version);
    const std::string usage = convertUsageText();
    // The ranges promised in the help are those the usage errors above enforce, for the threshold,
    // smoothing and colors.
    EXPECT_NE(usage.find("1 to 255"), std::string::npos);
    EXPECT_NE(usage.find("1 to 30"), std::string::npos);
    EXPECT_NE(usage.find("1 to 256"), std::string::npos);
    // One phrase includes a line break and its indentation, so wrapping the help differently fails
    // here too.
    for (const char* option :
         {"edge|color|gray|bw|centerline", "--cutoff N|auto", "--keep-transparency", "--remove-background",
          "default auto", "alpha below 128", "edge mode sees\n                               the picture over white",
          "no effect in edge and bw"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// Three spellings, one mode. The message for an unknown mode lists "centerline" alone, so the
// other two are pinned only here.
TEST(ConvertOptions, CenterlineModeUnderEachOfItsNames)
{
    for (const char* name : {"centerline", "centreline", "line"}) {
        // Declared inside the loop; otherwise the mode set by the first name would let the others
        // pass.
        ConvertOptions options;
        std::string problem;
        ASSERT_EQ(parse({"-m", name, "in.png", "-o", "a.svg"}, options, problem), ParseOutcome::Convert) << problem;
        EXPECT_EQ(options.trace.traceType, kModeCenterline) << name;
    }
}

} // namespace
