// Bad input and usage errors of `quillmark convert`: the exit status, the one line on standard error,
// no output file left behind and an existing output left as it was.
#include "DecodeTestFiles.h"
#include "ProcessRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the converter as a separate process in a temporary folder and judges it by its exit status,
// its two output streams and the files it leaves. Each row of badInputCases() prepares its own
// folder, and the BadInput test compares a snapshot of that folder from before the run with one
// from after it. The ConvertRun tests cover what the table cannot: runs where some inputs succeed,
// quiet and terminal output, and the help and version texts. All of them take their real pictures
// from this fixtures folder.
const std::string kFixtures = QM_FIXTURES_DIR;

// One row of the table. Paths are relative to the run's folder, and both setup and keptOutput may
// be null when nothing has to be prepared. The last field has a default, so only a row that relies
// on folder permissions names it.
struct BadInputCase {
    const char* name;
    std::function<void(const fs::path&)> setup; // makes the inputs and folders in the run's folder
    std::vector<std::string> args;
    int exitStatus;
    std::string message;       // the single line on standard error
    const char* keptOutput;    // a file made beforehand at an output path, which must stay as it was
    bool needsNonRoot = false; // permissions do not stop the superuser
};

// A failed write marks the test as failed but returns only from this helper, so the calling setup
// carries on. The assertion needs a function that returns void.
void writeFile(const fs::path& path, const QByteArray& bytes)
{
    ASSERT_TRUE(writeBytes(QString::fromStdString(path.string()), bytes));
}

// A negative length gives the whole file, any other length the first bytes: 1000 gives a picture
// cut off after 1000 bytes. A fixture that cannot be opened gives empty bytes.
QByteArray fixtureBytes(const char* name, qsizetype length = -1)
{
    std::ifstream file(kFixtures + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const QByteArray all = QByteArray::fromStdString(bytes.str());
    return length < 0 ? all : all.left(length);
}

// Builds a setup that writes logo.png first and then runs the extra step, if there is one. The
// step is captured by copy because the returned function runs long after this call has ended.
auto withLogo(std::function<void(const fs::path&)> more = nullptr)
{
    return [more](const fs::path& dir) {
        writeFile(dir / "logo.png", fixtureBytes("logo-emblem.png"));
        if (more)
            more(dir);
    };
}

// Maps each path below the folder to its contents, so two equal maps mean that no entry was added,
// removed or rewritten. Permissions and times are not compared. Links to folders are listed but
// not entered, so files behind them appear only under their real path.
std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Stands for whatever is not a regular file, so that an empty folder left behind also
        // shows up as a difference.
        std::string contents = "<folder>";
        if (entry.is_regular_file()) {
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << file.rdbuf();
            contents = bytes.str();
        }
        files[fs::relative(entry.path(), dir).string()] = contents;
    }
    return files;
}

// In the table this ending goes with status 2, where the command line itself is refused. Rows with
// status 1, where a file cannot be read or written, do not have it.
const std::string kHelp = " (see quillmark convert --help)";

// Messages are compared whole, so a change of wording in the converter must be repeated here. The
// huge PNG is only a header claiming 100000 × 100000, or 10,000,000,000 pixels, so the refusal has
// to come from the claimed size. The overlong name has 252 letters plus ".svg", 256 bytes in all,
// one more than the 255 that Linux file systems commonly allow.
std::vector<BadInputCase> badInputCases()
{
    // Where a run has two outputs and the second fails, out.svg is the kept file: the first output
    // must not replace the earlier result, although it could have been written.
    return {
        {"EmptyFile",
         [](const fs::path& d) { writeFile(d / "empty.png", {}); },
         {"empty.png", "-o", "out.svg"},
         1,
         "quillmark: empty.png: not an image this program can read (the file is empty)",
         "out.svg"},
        {"TruncatedPng",
         [](const fs::path& d) { writeFile(d / "cut.png", fixtureBytes("logo-emblem.png", 1000)); },
         {"cut.png", "-o", "out.svg"},
         1,
         "quillmark: cut.png: not an image this program can read (damaged or incomplete)",
         "out.svg"},
        {"TextNamedPng",
         [](const fs::path& d) { writeFile(d / "notes.png", "meeting at ten\n"); },
         {"notes.png", "-o", "out.pdf"},
         1,
         "quillmark: notes.png: not an image this program can read",
         "out.pdf"},
        {"PngHeaderClaimsHugeSize",
         [](const fs::path& d) { writeFile(d / "huge.png", pngHeaderOnly(100000, 100000)); },
         {"huge.png", "-o", "out.dxf"},
         1,
         "quillmark: huge.png: too large (100000 × 100000 is over the limit of 536,870,911 pixels)",
         "out.dxf"},
        {"Directory",
         [](const fs::path& d) { fs::create_directory(d / "photos.png"); },
         {"photos.png", "-o", "out.svg"},
         1,
         "quillmark: photos.png: cannot be read (Is a directory)",
         "out.svg"},
        {"MissingFile",
         nullptr,
         {"absent.png", "-o", "out.svg"},
         1,
         "quillmark: absent.png: cannot be read (No such file or directory)",
         "out.svg"},
        {"OutputFolderIsAFile",
         withLogo([](const fs::path& d) { writeFile(d / "notes", "x"); }),
         {"logo.png", "-o", "notes/out.svg"},
         1,
         "quillmark: logo.png: cannot write notes/out.svg (Not a directory)",
         nullptr},
        {"OutputFolderMissing",
         withLogo(),
         {"logo.png", "-o", "nowhere/out.svg"},
         1,
         "quillmark: logo.png: cannot write nowhere/out.svg (No such file or directory)",
         nullptr},
        {"OutputFolderReadOnly",
         withLogo([](const fs::path& d) {
             fs::create_directory(d / "locked");
             // Read and search permission remain, so the snapshot can still list the folder while
             // creating a file in it is refused.
             chmod((d / "locked").c_str(), 0555);
         }),
         {"logo.png", "-o", "locked/out.svg"},
         1,
         "quillmark: logo.png: cannot write locked/out.svg (Permission denied)",
         nullptr,
         true},
        {"SecondOutputUnwritable",
         withLogo(),
         {"logo.png", "-o", "out.svg", "-o", "nowhere/out.pdf"},
         1,
         "quillmark: logo.png: cannot write nowhere/out.pdf (No such file or directory)",
         "out.svg"},
        {"OutputIsALinkToTheInput",
         [](const fs::path& d) {
             fs::create_directory(d / "art");
             writeFile(d / "art/logo.svg", "<svg/>\n");
             // A link's target is resolved from the folder the link is in, so this one leads to
             // art/logo.svg, the input itself.
             fs::create_symlink("logo.svg", d / "art/l.svg");
         },
         {"art/logo.svg", "-o", "art/l.svg"},
         2,
         "quillmark: 'art/l.svg' would be written twice or replace an input" + kHelp,
         nullptr},
        {"OutputFolderIsALinkToTheInputsFolder",
         [](const fs::path& d) {
             fs::create_directory(d / "art");
             writeFile(d / "art/logo.pdf", "%PDF-1.5\n");
             // The output name is put together from the folder and the input's name:
             // linked/logo.pdf, which through this link is art/logo.pdf.
             fs::create_directory_symlink("art", d / "linked");
         },
         {"art/logo.pdf", "-d", "linked", "-f", "pdf"},
         2,
         "quillmark: 'linked/logo.pdf' would be written twice or replace an input" + kHelp,
         nullptr},
        {"OutputIsASecondNameOfTheInput",
         [](const fs::path& d) {
             writeFile(d / "logo.pdf", "%PDF-1.5\n");
             // A hard link has no target to resolve. Both paths are equal names of one file, so
             // comparing resolved paths would not reveal the clash.
             fs::create_hard_link(d / "logo.pdf", d / "same.pdf");
         },
         {"logo.pdf", "-o", "same.pdf"},
         2,
         "quillmark: 'same.pdf' would be written twice or replace an input" + kHelp,
         nullptr},
        {"NewOutputSpeltTwoWays",
         withLogo([](const fs::path& d) {
             fs::create_directory(d / "out");
             // Neither output exists yet, so there is no file to compare. The clash shows only in
             // their folders, since alias leads to out.
             fs::create_directory_symlink("out", d / "alias");
         }),
         {"logo.png", "-o", "out/a.svg", "-o", "alias/a.svg"},
         2,
         "quillmark: 'alias/a.svg' would be written twice or replace an input" + kHelp,
         nullptr},
        {"EmptyInputName",
         nullptr,
         {"", "-o", "out.svg"},
         1,
         "quillmark: : cannot be read (No file name specified)",
         "out.svg"},
        {"OutputNameTooLong",
         withLogo(),
         {"logo.png", "-o", std::string(252, 'n') + ".svg"},
         1,
         "quillmark: logo.png: cannot write " + std::string(252, 'n') + ".svg (File name too long)",
         nullptr},
        {"LaterOutputFailsWhenStored",
         withLogo([](const fs::path& d) { fs::create_symlink("/proc/version", d / "late.pdf"); }),
         {"logo.png", "-o", "out.svg", "-o", "late.pdf"},
         1,
         "quillmark: logo.png: cannot write late.pdf (No such file or directory)",
         "out.svg"},
        {"UnknownOutputExtension",
         withLogo(),
         {"logo.png", "-o", "out.png"},
         2,
         "quillmark: cannot tell the format of 'out.png': use the extension .pdf, .svg, .ai, .dxf, .eps, .plt, .hpgl, "
         ".gcode "
         "or .nc"
             + kHelp,
         "out.png"},
        {"UnknownOption",
         withLogo(),
         {"--fast", "logo.png", "-o", "out.svg"},
         2,
         "quillmark: unknown option '--fast'" + kHelp,
         "out.svg"},
        {"ThresholdOutOfRange",
         withLogo(),
         {"-t", "300", "logo.png", "-o", "out.svg"},
         2,
         "quillmark: -t takes a whole number from 1 to 255, not '300'" + kHelp,
         "out.svg"},
        {"NoInput", nullptr, {"-o", "out.svg"}, 2, "quillmark: no input file" + kHelp, "out.svg"},
        {"NoOutput",
         withLogo(),
         {"logo.png"},
         2,
         "quillmark: no output: give -o FILE, or -d DIR with -f FORMAT" + kHelp,
         nullptr},
    };
}

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

// The preparation must be finished before the first snapshot, or the test's own files would count
// as changes made by the run.
TEST_P(BadInput, ExitStatusMessageAndNoOutput)
{
    const BadInputCase& c = GetParam();
    // As superuser the write into the locked folder would succeed and the expected error would
    // never come.
    if (c.needsNonRoot && geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not apply to the superuser";
    QTemporaryDir temporary;
    const fs::path dir = temporary.path().toStdString();
    if (c.setup)
        c.setup(dir);
    // Written after the setup, because a row may name a file in a folder that the setup makes.
    if (c.keptOutput)
        writeFile(dir / c.keptOutput, "an earlier result\n");
    const auto before = snapshot(dir);

    const ProcessOutput run = runConvertProcess(c.args, dir.string());
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    // Comparing the whole list also fails on a second line, such as an extra warning.
    EXPECT_EQ(lines(run.err), std::vector<std::string>{c.message});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(snapshot(dir), before) << "a file was written, left behind or changed";
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Convert, BadInput, ::testing::ValuesIn(badInputCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The bad input stands between two good ones, so the second good picture shows that the run went
// on after the error. The status is still 1.
TEST(ConvertRun, OtherInputsAreStillConverted)
{
    QTemporaryDir temporary;
    const fs::path dir = temporary.path().toStdString();
    fs::create_directory(dir / "out");
    writeFile(dir / "empty.png", {});
    const ProcessOutput run = runConvertProcess(
        {kFixtures + "/logo-emblem.png", "empty.png", kFixtures + "/text-scan.png", "-d", "out", "-f", "svg"},
        dir.string());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(lines(run.err),
              std::vector<std::string>{"quillmark: empty.png: not an image this program can read (the file is empty)"});
    // One line for each converted picture, none for the failed one.
    EXPECT_EQ(lines(run.out).size(), 2u) << run.out;
    EXPECT_TRUE(fs::is_regular_file(dir / "out/logo-emblem.svg"));
    EXPECT_TRUE(fs::is_regular_file(dir / "out/text-scan.svg"));
    EXPECT_FALSE(fs::exists(dir / "out/empty.svg"));
}

TEST(ConvertRun, QuietPrintsNothingButErrors)
{
    QTemporaryDir temporary;
    const fs::path dir = temporary.path().toStdString();
    // One input works and one is missing, so the run has both a success to keep quiet about and an
    // error it must still report.
    const ProcessOutput run = runConvertProcess(
        {"-q", kFixtures + "/logo-emblem.png", "missing.png", "-d", ".", "-f", "dxf"}, dir.string());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "logo-emblem.dxf"));
}

// `script` gives the converter a terminal on standard error and copies what it shows to its output.
TEST(ConvertRun, ProgressLineOnlyOnATerminalAndNotWhenQuiet)
{
    // A trial call that finds out whether the tool can be run at all.
    if (runProcess("/usr/bin/script", {"--version"}, "/").exitStatus != 0)
        GTEST_SKIP() << "script (util-linux) is not installed";
    QTemporaryDir temporary;
    const std::string inputs = kFixtures + "/logo-emblem.png " + kFixtures + "/text-scan.png";
    // The tool hands this text to a shell, which splits it at spaces, so the driver and fixture
    // paths must not contain any.
    const std::string command = std::string(QM_CONVERT_DRIVER) + " convert " + inputs + " -d . -f svg";
    // With -e the tool returns the converter's own exit status, and -q drops its start and end
    // messages. Its recording goes to /dev/null.
    const ProcessOutput shown
        = runProcess("/usr/bin/script", {"-qec", command, "/dev/null"}, temporary.path().toStdString());
    EXPECT_EQ(shown.exitStatus, 0) << shown.out;
    EXPECT_NE(shown.out.find("1 of 2: " + kFixtures + "/logo-emblem.png"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("2 of 2: " + kFixtures + "/text-scan.png"), std::string::npos) << shown.out;
    const ProcessOutput quiet
        = runProcess("/usr/bin/script", {"-qec", command + " -q", "/dev/null"}, temporary.path().toStdString());
    EXPECT_EQ(quiet.exitStatus, 0);
    // The terminal carries both output streams, so an empty result means that neither of them
    // printed anything.
    EXPECT_EQ(quiet.out, "");
}

TEST(ConvertRun, HelpAndVersion)
{
    const ProcessOutput help = runConvertProcess({"--help"}, "/");
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("Usage: quillmark convert"), std::string::npos);
    const ProcessOutput version = runConvertProcess({"--version"}, "/");
    EXPECT_EQ(version.exitStatus, 0);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the program's name.
    EXPECT_EQ(version.out.rfind("quillmark ", 0), 0u) << version.out;
}

} // namespace
