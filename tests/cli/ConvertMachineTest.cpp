// `quillmark convert` for machines: HPGL and G-code from the extensions and -f, the --gcode
// profiles, and the example of each machine kind read back by its reader.
#include "ProcessRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs the real converter in a temporary folder and inspects the machine files it leaves there.
// The tests compare opening bytes, closing bytes and short runs of lines, so the order of commands
// counts as well as their presence. Tables of rows drive the format and profile tests, and refused
// profiles must give an exact message and leave no output. Inputs come from this fixtures folder
// by full name, since the converter's working directory is the temporary one.
const std::string kFixtures = QM_FIXTURES_DIR;
// Ends the usage error lines compared in BadProfilesAreUsageErrorsThatNameTheLine.
const std::string kHelp = " (see quillmark convert --help)";

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// comparison and not as an exception. Binary mode keeps line endings as written.
std::string fileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The unnamed stream closes at the end of the statement, so the text is on disk before the
// converter starts.
void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The manual's examples: a pen plotter takes the centreline strokes as HPGL, which hp2xx plots; a
// laser takes G-code that lights the beam for each path and puts it out after.
TEST(MachineExamples, PenPlotterAndLaserFilesAreRead)
{
    // Deletes the folder when it goes out of scope, so it has to outlive the runs and reads below.
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const ProcessOutput plotter
        = runConvertProcess({"-m", "centerline", kFixtures + "/text-scan.png", "-o", "page.plt"}, dir);
    ASSERT_EQ(plotter.exitStatus, 0) << plotter.err;
    const std::string plot = fileBytes(dir + "/page.plt");
    // Initialise, take pen 1, then move with the pen up: nothing may be drawn on the way to the
    // first stroke. The end lifts the pen and puts it away.
    EXPECT_TRUE(plot.starts_with("IN;\nSP1;\nPU")) << plot.substr(0, 40);
    EXPECT_TRUE(plot.ends_with("PU;\nSP0;\n"));
    const ProcessOutput plotted = runProcess("hp2xx", {"-q", "-m", "png", "-f", "page.png", "page.plt"}, dir);
    EXPECT_EQ(plotted.exitStatus, 0) << plotted.out << plotted.err;
    // file_size throws when the file is missing, which fails the test too.
    EXPECT_GT(fs::file_size(dir + "/page.png"), 100u);

    const ProcessOutput laser
        = runConvertProcess({"--gcode", "laser", kFixtures + "/logo-emblem.png", "-o", "logo.gcode"}, dir);
    ASSERT_EQ(laser.exitStatus, 0) << laser.err;
    const std::string job = fileBytes(dir + "/logo.gcode");
    EXPECT_TRUE(job.starts_with("; Quillmark G-code: ")) << job.substr(0, 40);
    // Millimetres, absolute coordinates, feed, then beam off, before the first move.
    EXPECT_NE(job.find("\nG21\nG90\nF1000\nM5\n"), std::string::npos);
    // The beam comes on directly before a cutting move, with no travel in between.
    EXPECT_NE(job.find("\nM3 S1000\nG1 X"), std::string::npos);
    // Searches the whole job, comments included, so a capital Z in the header would fail this as
    // well.
    EXPECT_EQ(job.find("Z"), std::string::npos) << "a laser has no pen to lift";
}

TEST(MachineFormats, ExtensionsAndFormatNamesChooseTheWriter)
{
    struct Row {
        const char* name;
        std::vector<std::string> args;
        const char* file;
        const char* start;
    };
    // Letter case is free in extensions and in format names. With -d the format picks the
    // extension: hpgl gives logo-emblem.plt.
    const Row rows[] = {
        {"plt", {"-o", "a.plt"}, "a.plt", "IN;"},
        {"upper-case HPGL", {"-o", "b.HPGL"}, "b.HPGL", "IN;"},
        {"gcode", {"-o", "c.gcode"}, "c.gcode", "; Quillmark G-code"},
        {"nc", {"-o", "d.nc"}, "d.nc", "; Quillmark G-code"},
        {"folder of HPGL", {"-d", "out", "-f", "hpgl"}, "out/logo-emblem.plt", "IN;"},
        {"folder of G-code", {"-d", "out", "-f", "GCODE"}, "out/logo-emblem.gcode", "; Quillmark G-code"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir temporary;
        const std::string dir = temporary.path().toStdString();
        // The -d rows write here; making it for the others does no harm.
        fs::create_directory(dir + "/out");
        std::vector<std::string> args = {kFixtures + "/logo-emblem.png"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ProcessOutput run = runConvertProcess(args, dir);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_TRUE(fileBytes(dir + "/" + row.file).starts_with(row.start));
    }
}

TEST(GcodeOption, ProfilesGiveTheToolLines)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    // The feed stands last in the profile, yet the "file" row expects F600 ahead of the start line
    // G28: the writer sets the order, not the profile.
    writeText(dir + "/drag-knife.txt",
              "# a drag knife\nstart: G28\ntool-on: G1 Z-0.3\ntool-off: G0 Z2\n"
              "end: M2\nfeed: 600\n");
    struct Row {
        const char* name;
        std::vector<std::string> option;
        std::vector<std::string> present;
    };
    // Fragments span line breaks to pin neighbours. The pen's "G0 Z5" then "G0 X0 Y0" is the last
    // lift followed by the return to the origin; the drag knife ends with its own M2 instead.
    const Row rows[] = {
        {"default pen", {}, {"\nF1500\nG0 Z5\n", "\nG1 Z0\nG1 X", "\nG0 Z5\nG0 X0 Y0\n"}},
        {"pen", {"--gcode", "pen"}, {"\nF1500\nG0 Z5\n", "\nG1 Z0\nG1 X"}},
        {"laser", {"--gcode=laser"}, {"\nF1000\nM5\n", "\nM3 S1000\nG1 X"}},
        {"file", {"--gcode", "drag-knife.txt"}, {"\nF600\nG28\n", "\nG1 Z-0.3\nG1 X", "\nG0 Z2\nM2\n"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = row.option;
        args.insert(args.end(), {"-m", "centerline", kFixtures + "/text-scan.png", "-o", "job.nc"});
        const ProcessOutput run = runConvertProcess(args, dir);
        // Rows share one folder and overwrite job.nc, so a failed run must stop here or the
        // previous row's job would be read.
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const std::string job = fileBytes(dir + "/job.nc");
        for (const std::string& text : row.present)
            EXPECT_NE(job.find(text), std::string::npos) << text;
    }
}

TEST(GcodeOption, BadProfilesAreUsageErrorsThatNameTheLine)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    writeText(dir + "/typo.txt", "tool-on: M3\ntool-of: M5\nfeed: 100\n");
    writeText(dir + "/slow.txt", "tool-on: M3\ntool-off: M5\nfeed: -5\n");
    struct Row {
        const char* name;
        std::vector<std::string> option;
        std::string message;
    };
    const Row rows[] = {
        {"misspelt key",
         {"--gcode", "typo.txt"},
         "typo.txt:2: unknown key 'tool-of': the keys are start, end, tool-on, tool-off and feed"},
        {"bad feed",
         {"--gcode", "slow.txt"},
         "slow.txt:3: feed: takes a number of mm per minute above 0 and up to 100000, not '-5'"},
        {"no such profile", {"--gcode", "plasma"}, "plasma: cannot be read (No such file or directory)"},
        {"no value", {"--gcode"}, "--gcode needs a value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {kFixtures + "/logo-emblem.png", "-o", "job.gcode"};
        // The option goes last so that a bare --gcode has no following word to take as its value.
        args.insert(args.end(), row.option.begin(), row.option.end());
        const ProcessOutput run = runConvertProcess(args, dir);
        EXPECT_EQ(run.exitStatus, 2);
        // Compares the whole of standard error, so a second line or a missing newline fails.
        EXPECT_EQ(run.err, "quillmark: " + row.message + kHelp + "\n");
        EXPECT_FALSE(fs::exists(dir + "/job.gcode"));
    }
}

TEST(MachineHelp, HelpNamesTheFormatsTheProfilesAndAnExamplePerMachine)
{
    const ProcessOutput run = runConvertProcess({"--help"}, ".");
    ASSERT_EQ(run.exitStatus, 0);
    // These phrases repeat the profiles' tool lines and the manual's examples; a change to either
    // has to be made in the help too.
    for (const char* text : {".plt, .hpgl, .gcode", "hpgl or gcode", "--gcode pen|laser|FILE",
                             "tool-on G1 Z0, tool-off G0 Z5", "tool-on M3 S1000, tool-off M5", "'feed: MM-PER-MINUTE'",
                             "-m centerline drawing.png -o page.plt", "--gcode laser logo.png -o logo.gcode"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

} // namespace
