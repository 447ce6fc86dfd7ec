// G-code profiles: the built-in table and profile files, good and bad.
#include "GcodeProfile.h"
#include "OutputFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(GcodeProfile, BuiltInProfilesLiftAndLowerTheirTool)
{
    // The count is pinned, so a third built-in profile fails here until its lines are checked too.
    ASSERT_EQ(gcodeProfileNames().size(), 2u);
    GcodeProfile pen, laser, none;
    ASSERT_TRUE(builtInGcodeProfile("pen", pen));
    ASSERT_TRUE(builtInGcodeProfile("laser", laser));
    // Names match by case, and an empty name is refused rather than taken as the default.
    EXPECT_FALSE(builtInGcodeProfile("Pen", none));
    EXPECT_FALSE(builtInGcodeProfile("", none));
    EXPECT_EQ(pen.toolOn, std::vector<std::string>{"G1 Z0"});
    EXPECT_EQ(pen.toolOff, std::vector<std::string>{"G0 Z5"});
    EXPECT_EQ(laser.toolOn, std::vector<std::string>{"M3 S1000"});
    EXPECT_EQ(laser.toolOff, std::vector<std::string>{"M5"});
    EXPECT_GT(pen.feed, 0);
    EXPECT_GT(laser.feed, 0);
    EXPECT_EQ(defaultGcodeProfile().toolOn, pen.toolOn);
}

TEST(GcodeProfile, GoodFilesKeepTheirLinesInOrder)
{
    GcodeProfile profile;
    std::string problem;
    // One text holds the allowed irregularities: a comment, a CRLF ending, a blank line, spaces
    // around key and value, and a last line without a line feed. Repeated keys add lines instead
    // of replacing them, and a semicolon stays part of the value.
    ASSERT_TRUE(parseGcodeProfile("# my cutter\r\n"
                                  "start: G28\n"
                                  "\n"
                                  "  start :  G92 X0 Y0  \n"
                                  "tool-on: M3 S200 ; slow\n"
                                  "tool-on: G4 P0.2\n"
                                  "tool-off: M5\n"
                                  "end: M2\n"
                                  "feed: 800.5",
                                  "cutter.txt", profile, problem))
        << problem;
    EXPECT_EQ(profile.start, (std::vector<std::string>{"G28", "G92 X0 Y0"}));
    EXPECT_EQ(profile.toolOn, (std::vector<std::string>{"M3 S200 ; slow", "G4 P0.2"}));
    EXPECT_EQ(profile.toolOff, std::vector<std::string>{"M5"});
    EXPECT_EQ(profile.end, std::vector<std::string>{"M2"});
    // 800.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(profile.feed, 800.5);
}

TEST(GcodeProfile, BadFilesNameTheirLine)
{
    struct Row {
        const char* name;
        const char* text;
        const char* problem;
    };
    const char* const tail = "tool-on: M3\ntool-off: M5\nfeed: 100\n";
    const Row rows[] = {
        {"no colon", "start G28\n", "p.txt:1: 'start G28' is not a 'key: value' line"},
        {"unknown key", "# x\nspeed: 5\n",
         "p.txt:2: unknown key 'speed': the keys are start, end, tool-on, tool-off and feed"},
        {"empty value", "end:   \n", "p.txt:1: end: needs a G-code line"},
        {"feed not a number", "feed: fast\n",
         "p.txt:1: feed: takes a number of mm per minute above 0 and up to "
         "100000, not 'fast'"},
        {"feed zero", "feed: 0\n", "p.txt:1: feed: takes a number of mm per minute above 0 and up to 100000, not '0'"},
        {"feed too fast", "feed: 1e6\n",
         "p.txt:1: feed: takes a number of mm per minute above 0 and up to 100000, not '1e6'"},
        {"feed with unit", "feed: 100mm\n",
         "p.txt:1: feed: takes a number of mm per minute above 0 and up to 100000, not '100mm'"},
        {"feed twice", "feed: 10\nfeed: 20\n", "p.txt:2: feed: is given twice"},
        {"control character", "start: G28\x1b\n", "p.txt:1: start: holds a control character"},
        {"no tool-on", "tool-off: M5\nfeed: 100\n", "p.txt: has no tool-on: line"},
        {"no tool-off", "tool-on: M3\nfeed: 100\n", "p.txt: has no tool-off: line"},
        {"no feed", "tool-on: M3\ntool-off: M5\n", "p.txt: has no feed: line"},
        {"empty file", "", "p.txt: has no tool-on: line"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GcodeProfile profile;
        // No row's text holds a feed of 42, so finding it afterwards shows that the refused text
        // wrote nothing to the feed.
        profile.feed = 42;
        std::string problem;
        // Rows that expect a "has no" problem are parsed as they stand, since the tail would
        // supply the very key they lack. The empty file lacks all three required keys and is
        // reported for tool-on, the first one checked.
        const bool complete = std::string(row.problem).find(": has no ") != std::string::npos;
        EXPECT_FALSE(parseGcodeProfile(std::string(row.text) + (complete ? "" : tail), "p.txt", profile, problem));
        EXPECT_EQ(problem, row.problem);
        EXPECT_EQ(profile.feed, 42) << "a refused profile leaves the old one";
    }
}

TEST(GcodeProfile, FilesThatCannotBeReadAreRefused)
{
    ScratchFolder folder;
    // One byte over the limit. The text is a single comment line, so the expected message shows
    // that the size is what refuses it, not a missing key.
    writeFile(folder.file("big.txt"), std::string(kLongestGcodeProfileBytes + 1, '#'));
    writeFile(folder.file("good.txt"), "tool-on: M3\ntool-off: M5\nfeed: 100\n");
    // An empty problem marks a file that must be read successfully; the loop derives the expected
    // return value from it.
    struct Row {
        std::string path;
        std::string problem;
    };
    const Row rows[] = {
        {folder.file("missing.txt"), "missing.txt: cannot be read (No such file or directory)"},
        {folder.path(), "folder: cannot be read (Is a directory)"},
        {folder.file("big.txt"), "big.txt: larger than 64 KiB, not a G-code profile"},
        {folder.file("good.txt"), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        GcodeProfile profile;
        std::string problem;
        // Messages carry this name instead of the path that is opened, so the expected texts don't
        // depend on where the scratch folder lies. A path ending in "/big.txt" is shown as
        // "big.txt"; the folder itself gets a fixed word.
        const std::string shown = row.path == folder.path() ? "folder" : row.path.substr(row.path.rfind('/') + 1);
        EXPECT_EQ(readGcodeProfile(row.path, shown, profile, problem), row.problem.empty());
        EXPECT_EQ(problem, row.problem);
    }
}

} // namespace
