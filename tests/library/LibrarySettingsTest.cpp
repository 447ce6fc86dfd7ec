// Settings by name and value: the command line's checks and texts, its order, and its implied values.
#include "ConvertOptions.h"
#include "LibraryHandles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The problem the command line names for "--name=value" (or "--name" alone for an empty value).
std::string commandLineProblem(const std::string& name, const std::string& value)
{
    // The option sits in an otherwise complete command, so that the problem named is about the
    // option: colors with "0" gives convert --colors=0 in.png -o out.svg.
    std::vector<std::string> args{"convert", value.empty() ? "--" + name : "--" + name + "=" + value, "in.png", "-o",
                                  "out.svg"};
    // The pointers lead into the strings of args, which must stay unchanged until the parser is
    // done. The closing null is not counted: argc is 5 while argv holds 6 entries.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    ConvertOptions options;
    std::string problem;
    // The return value is not needed, because problem stays empty when the parser names none and
    // the callers compare the text.
    parseConvertOptions(int(args.size()), argv.data(), options, problem);
    return problem;
}

// No expected text is stored here, as the command line's own parser supplies it during the test.
struct RefusedCase {
    const char* name;
    const char* option;
    const char* value;
};

class RefusedSetting : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSetting, SaysWhatTheCommandLineSays)
{
    const Settings settings(qm_settings_new());
    ASSERT_EQ(qm_settings_set(settings.get(), GetParam().option, GetParam().value), QM_ERROR_ARGUMENT);
    const std::string problem = commandLineProblem(GetParam().option, GetParam().value);
    // Without this check, a value the command line accepts would give an empty text to compare
    // with.
    ASSERT_FALSE(problem.empty());
    // The library's error is read only after the command line's parser has run, so the test also
    // relies on that parser leaving the last error alone.
    EXPECT_EQ(qm_last_error(), problem);
}

INSTANTIATE_TEST_SUITE_P(Library, RefusedSetting,
                         ::testing::ValuesIn(std::vector<RefusedCase>{
                             {"ColorsZero", "colors", "0"},
                             {"ColorsNotANumber", "colors", "eight"},
                             {"UnknownMode", "mode", "sketch"},
                             {"CornersAboveRange", "corners", "1.5"},
                             {"ToleranceNotANumber", "tolerance", "nan"},
                             {"CutoffZero", "cutoff", "0"},
                             {"UnknownPreset", "preset", "poster"},
                             {"BadPaletteColour", "palette", "#12345"},
                             {"MissingPaletteFile", "palette", "/nonexistent/colours.gpl"},
                             {"UnknownOption", "colours", "4"},
                             {"SwitchWithValue", "keep-transparency", "yes"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// These cases carry their text with them, because the command line is no model here: it takes
// --output itself, for example, while the library must refuse it as a setting.
struct ForeignCase {
    const char* name;
    const char* option;
    const char* value;
    const char* problem;
};

class ForeignSetting : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignSetting, IsRefusedByName)
{
    const Settings settings(qm_settings_new());
    ASSERT_EQ(qm_settings_set(settings.get(), GetParam().option, GetParam().value), QM_ERROR_ARGUMENT);
    EXPECT_STREQ(qm_last_error(), GetParam().problem);
}

// The messages show name and value joined by "=", or the name alone when the value is empty. The
// name "colors=8" is therefore reported as '--colors=8', yet it is not split into colors and 8.
INSTANTIATE_TEST_SUITE_P(Library, ForeignSetting,
                         ::testing::ValuesIn(std::vector<ForeignCase>{
                             {"Output", "output", "a.svg", "--output is an option of the command line, not a setting"},
                             {"Jobs", "jobs", "2", "--jobs is an option of the command line, not a setting"},
                             {"Help", "help", "", "--help is an option of the command line, not a setting"},
                             {"ShortName", "c", "8", "unknown option '--c=8'"},
                             {"EmptyName", "", "", "unknown option '--'"},
                             {"NameWithEquals", "colors=8", "", "unknown option '--colors=8'"},
                             {"ValueMissing", "colors", "", "--colors needs a value"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LibrarySettings, SuccessClearsTheLastError)
{
    const Settings settings(qm_settings_new());
    // The refusal comes first so that there is an error text for the success to clear.
    ASSERT_NE(qm_settings_set(settings.get(), "colors", "0"), QM_OK);
    ASSERT_EQ(qm_settings_set(settings.get(), "colors", "4"), QM_OK);
    EXPECT_STREQ(qm_last_error(), "");
}

TEST(LibrarySettings, NullArgumentsAreRefused)
{
    EXPECT_EQ(qm_settings_set(nullptr, "colors", "4"), QM_ERROR_ARGUMENT);
    const Settings settings(qm_settings_new());
    EXPECT_EQ(qm_settings_set(settings.get(), nullptr, "4"), QM_ERROR_ARGUMENT);
}

// applyNamedOptions is the door the library takes into the command line's table.
struct AppliedCase {
    // The options are applied in list order to fresh defaults; the two numbers are the values
    // expected afterwards.
    const char* name;
    std::vector<NamedOption> options;
    int32_t precision;
    int32_t colors;
};

class AppliedOptions : public ::testing::TestWithParam<AppliedCase> {};

TEST_P(AppliedOptions, FollowTheCommandLinesOrderAndImpliedValues)
{
    ConvertOptions options;
    std::string problem;
    ASSERT_TRUE(applyNamedOptions(GetParam().options, options, problem)) << problem;
    EXPECT_EQ(options.trace.precision, GetParam().precision);
    EXPECT_EQ(options.trace.colorModeColorNumber, GetParam().colors);
}

// Detail 2 brings precision 2 when none was given, but a precision of 1 given before detail 3
// stays 1. An implied value thus never replaces one that was named, whereas of two values for the
// same option the later one counts: colors 4, then 12, ends as 12.
INSTANTIATE_TEST_SUITE_P(Library, AppliedOptions,
                         ::testing::ValuesIn(std::vector<AppliedCase>{
                             {"Defaults", {}, 0, 8},
                             {"DetailBringsPrecision", {{"detail", "2"}}, 2, 8},
                             {"PrecisionBeforeDetailStands", {{"precision", "1"}, {"detail", "3"}}, 1, 8},
                             {"PixelModeBringsPrecision", {{"mode", "pixel"}}, 1, 8},
                             {"LaterValueWins", {{"colors", "4"}, {"colors", "12"}}, 0, 12},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LibrarySettings, AnOptionAfterAPresetChangesThatValueAlone)
{
    // Both start from fresh defaults, so they differ only by the extra option.
    ConvertOptions preset;
    ConvertOptions changed;
    std::string problem;
    ASSERT_TRUE(applyNamedOptions({{"preset", "photo"}}, preset, problem)) << problem;
    ASSERT_TRUE(applyNamedOptions({{"preset", "photo"}, {"colors", "3"}}, changed, problem)) << problem;
    // If the preset itself used 3 colours, the check after it would prove nothing.
    ASSERT_NE(preset.trace.colorModeColorNumber, 3);
    EXPECT_EQ(changed.trace.colorModeColorNumber, 3);
    changed.trace.colorModeColorNumber = preset.trace.colorModeColorNumber;
    EXPECT_EQ(changed.trace.traceType, preset.trace.traceType);
    EXPECT_EQ(changed.trace.precision, preset.trace.precision);
    EXPECT_EQ(changed.trace.speckleLimit, preset.trace.speckleLimit);
    EXPECT_EQ(changed.trace.detail, preset.trace.detail);
}

TEST(LibrarySettings, ARefusedOptionLeavesTheOptionsAsTheyWere)
{
    ConvertOptions options;
    std::string problem;
    // The 5 differs both from the default of 8 and from the 3 tried next, so the final check tells
    // untouched options from reset or half-changed ones.
    ASSERT_TRUE(applyNamedOptions({{"colors", "5"}}, options, problem));
    // The first option is valid and only the second is refused. The 3 must not stick, which means
    // the list is applied as a whole or not at all.
    EXPECT_FALSE(applyNamedOptions({{"colors", "3"}, {"mode", "nope"}}, options, problem));
    EXPECT_EQ(options.trace.colorModeColorNumber, 5);
    EXPECT_EQ(problem, commandLineProblem("mode", "nope"));
}

TEST(LibrarySettings, HelpIsTheCommandLinesHelp)
{
    // As a std::string the help is compared by its characters, not by its address.
    EXPECT_EQ(std::string(qm_settings_help()), convertUsageText());
}

TEST(LibraryVersion, MatchesTheHeader)
{
    // The macro was compiled into this test from the header, while the function answers from the
    // linked library, so a header and a library of different versions fail here.
    EXPECT_STREQ(qm_version(), QM_VERSION_STRING);
}

} // namespace
