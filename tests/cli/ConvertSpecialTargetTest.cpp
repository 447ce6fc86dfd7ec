// `quillmark convert` into targets that are not plain files, and runs that must store all or nothing:
// standard output (-o - with -f), a link to it, a FIFO a program reads, device nodes, a socket, a
// third target that cannot be replaced, and two batches from separate process namespaces sharing
// one folder.
#include "ConvertOptions.h"
#include "FifoReader.h"
#include "ProcessRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = QM_FIXTURES_DIR;
const std::string kLogo = kFixtures + "/logo-emblem.png";

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> folderNames(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t nodeType(const fs::path& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// What the converter writes for the logo in `format`, through an ordinary file.
std::string logoBytes(const std::string& format)
{
    QTemporaryDir temporary;
    const fs::path dir = temporary.path().toStdString();
    const ProcessOutput run = runConvertProcess({"-q", kLogo, "-o", "logo." + format}, dir.string());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return readAll(dir / ("logo." + format));
}

// Runs the converter with standard output a pipe that this process reads to its end.
ProcessOutput runIntoPipe(const std::vector<std::string>& args, const std::string& cwd)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        std::vector<std::string> all{QM_CONVERT_DRIVER, "convert"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (chdir(cwd.c_str()) == 0)
            execv(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    ProcessOutput output;
    char chunk[4096];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;)
        output.out.append(chunk, static_cast<size_t>(got));
    close(ends[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        output.exitStatus = WEXITSTATUS(status);
    return output;
}

TEST(ConvertSpecialTargetOptions, StandardOutputTakesTheFormatOfF)
{
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string problem; // empty: accepted
        std::vector<OutputFormat> formats;
    } cases[] = {
        {"Alone", {"in.png", "-o", "-", "-f", "dxf"}, "", {OutputFormat::Dxf}},
        {"BesideFiles", {"in.png", "-o", "a.svg", "-o", "-", "-f", "pdf"}, "", {OutputFormat::Svg, OutputFormat::Pdf}},
        {"WithoutFormat",
         {"in.png", "-o", "-"},
         "-o - (standard output) needs -f FORMAT (pdf, svg, ai, dxf, eps, hpgl or gcode)",
         {}},
        {"FormatWithFilesOnly",
         {"in.png", "-o", "a.svg", "-f", "svg"},
         "-o cannot be combined with -d or -f: the extension of each -o file gives its format",
         {}},
        {"WithFolder",
         {"in.png", "-o", "-", "-d", "out", "-f", "svg"},
         "-o cannot be combined with -d or -f: the extension of each -o file gives its format",
         {}},
        {"Twice", {"in.png", "-o", "-", "-o", "-", "-f", "svg"}, "'-' would be written twice or replace an input", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> words{"convert"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        ConvertOptions options;
        std::string problem;
        const ParseOutcome outcome = parseConvertOptions(static_cast<int>(argv.size()), argv.data(), options, problem);
        EXPECT_EQ(problem, c.problem);
        if (!c.problem.empty()) {
            EXPECT_EQ(outcome, ParseOutcome::UsageError);
            continue;
        }
        ASSERT_EQ(outcome, ParseOutcome::Convert);
        std::vector<OutputFormat> formats;
        for (const OutputTarget& target : options.outputs)
            formats.push_back(target.format);
        EXPECT_EQ(formats, c.formats);
    }
}

// The drawing goes to standard output with the bytes a file gets; the summary goes to standard error.
TEST(ConvertSpecialTarget, StandardOutputReceivesTheDrawing)
{
    for (const std::string format : {"pdf", "ai", "svg", "dxf", "eps"}) {
        SCOPED_TRACE(format);
        QTemporaryDir temporary;
        const fs::path dir = temporary.path().toStdString();
        const ProcessOutput run = runConvertProcess({kLogo, "-o", "-", "-f", format, "-o", "copy.svg"}, dir.string());
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, logoBytes(format));
        EXPECT_EQ(run.err.rfind(kLogo + " -> standard output, copy.svg: ", 0), 0u) << run.err;
        EXPECT_EQ(readAll(dir / "copy.svg"), logoBytes("svg"));
        EXPECT_EQ(folderNames(dir), std::vector<std::string>{"copy.svg"});
    }
}

// A link to standard output, standard output a pipe: the pipe receives the drawing and the link stays.
TEST(ConvertSpecialTarget, LinkToStandardOutputIsWrittenIntoAndKept)
{
    QTemporaryDir temporary;
    const fs::path dir = temporary.path().toStdString();
    ASSERT_EQ(symlink("/proc/self/fd/1", (dir / "out.svg").c_str()), 0);
    const ProcessOutput run = runIntoPipe({"-q", kLogo, "-o", "out.svg"}, dir.string());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, logoBytes("svg"));
    EXPECT_EQ(nodeType(dir / "out.svg"), mode_t{S_IFLNK});
    EXPECT_EQ(folderNames(dir), std::vector<std::string>{"out.svg"});
}

// A child reads the FIFO to its end: it receives the whole drawing, and the FIFO stays a FIFO.
TEST(ConvertSpecialTarget, FifoReadByAChildReceivesTheDrawing)
{
    QTemporaryDir temporary;
    const fs::path dir = temporary.path().toStdString();
    const fs::path fifo = dir / "drawing.dxf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t reader = startFifoReader(fifo.string(), (dir / "received").string());
    ASSERT_GT(reader, 0);
    const ProcessOutput run = runConvertProcess({"-q", kLogo, "-o", "drawing.dxf"}, dir.string());
    EXPECT_TRUE(finishFifoReader(reader, fifo.string()));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readAll(dir / "received"), logoBytes("dxf"));
    EXPECT_EQ(nodeType(fifo), mode_t{S_IFIFO});
}

// A private copy of the null device takes the drawing and stays a device; a socket is refused.
TEST(ConvertSpecialTarget, DeviceIsWrittenIntoAndSocketRefused)
{
    QTemporaryDir temporary;
    const fs::path dir = temporary.path().toStdString();
    const fs::path null = dir / "null.svg";
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "device nodes cannot be made here: " << std::strerror(errno);
    const ProcessOutput written = runConvertProcess({"-q", kLogo, "-o", "null.svg"}, dir.string());
    EXPECT_EQ(written.exitStatus, 0) << written.err;
    struct stat st;
    ASSERT_EQ(lstat(null.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(1, 3));

    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "socket.svg").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const ProcessOutput refused = runConvertProcess({kLogo, "-o", "socket.svg"}, dir.string());
    close(listener);
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err,
              "quillmark: " + kLogo + ": cannot write socket.svg (is a socket, which cannot be opened as a file)\n");
    EXPECT_EQ(nodeType(socketPath), mode_t{S_IFSOCK});
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"null.svg", "socket.svg"}));
}

// Sets or clears the immutable flag of `path`; false where the filesystem or the user cannot.
bool setImmutable(const fs::path& path, bool set)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = set ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        close(fd);
    return done;
}

// `-o new.svg -o kept.pdf -o THIRD`: the third cannot be replaced (immutable) or takes no bytes (a
// copy of the always-full device). Either way the run fails, new.svg is not left, and kept.pdf is
// the file it was.
TEST(ConvertSpecialTarget, MultiOutputRunIsAllOrNothing)
{
    const struct {
        const char* name;
        bool immutable;
        int errnum;
    } cases[] = {{"immutable third", true, EPERM}, {"always-full third", false, ENOSPC}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        const fs::path dir = temporary.path().toStdString();
        const fs::path third = dir / "third.svg";
        writeAll(dir / "kept.pdf", "earlier pdf");
        bool made = false;
        if (c.immutable) {
            writeAll(third, "earlier third");
            made = setImmutable(third, true);
        } else {
            made = mknod(third.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
        }
        if (!made) {
            std::printf("the third target cannot be made here: row '%s' not run\n", c.name);
            continue;
        }
        struct stat before;
        ASSERT_EQ(stat((dir / "kept.pdf").c_str(), &before), 0);
        const ProcessOutput run
            = runConvertProcess({kLogo, "-o", "new.svg", "-o", "kept.pdf", "-o", "third.svg"}, dir.string());
        if (c.immutable)
            ASSERT_TRUE(setImmutable(third, false));
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "quillmark: " + kLogo + ": cannot write third.svg (" + std::strerror(c.errnum) + ")\n");
        EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"kept.pdf", "third.svg"}));
        EXPECT_EQ(readAll(dir / "kept.pdf"), "earlier pdf");
        struct stat after;
        ASSERT_EQ(stat((dir / "kept.pdf").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (c.immutable)
            EXPECT_EQ(readAll(third), "earlier third");
    }
}

// Starts `sh -c script` in a new process namespace of its own; returns its process id, or -1.
pid_t startInOwnNamespace(const std::string& script, const fs::path& log)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execl("/usr/bin/unshare", "unshare", "--pid", "--fork", "/bin/sh", "-c", script.c_str(), nullptr);
        _exit(127);
    }
    return child;
}

int exitStatusOf(pid_t child)
{
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two batches write into one folder at once from two process namespaces, as containers sharing a
// volume do. Their writers carry different process ids (the first one starts a program before the
// converter), which neither can see in the other namespace; every export of both must be complete.
TEST(ConvertSpecialTarget, BatchesInSeparateProcessNamespacesKeepEveryExport)
{
    const ProcessOutput probe = runProcess("/usr/bin/unshare", {"--pid", "--fork", "/bin/true"}, "/");
    if (probe.exitStatus != 0)
        GTEST_SKIP() << "no process namespace can be made here (needs root): " << probe.err;
    QTemporaryDir temporary;
    const fs::path dir = temporary.path().toStdString();
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    constexpr int kInputsPerBatch = 60;
    for (int i = 0; i < kInputsPerBatch; ++i)
        for (const char* batch : {"a", "b"})
            fs::create_symlink(kFixtures + "/text-scan.png", dir / "in" / (batch + std::to_string(100 + i) + ".png"));
    const std::string convert = std::string(QM_CONVERT_DRIVER) + " convert -q -j 4 -f dxf -d " + (dir / "out").string();
    const pid_t first = startInOwnNamespace("/bin/true; " + convert + " " + (dir / "in").string() + "/a*.png; exit $?",
                                            dir / "a.log");
    const pid_t second = startInOwnNamespace(convert + " " + (dir / "in").string() + "/b*.png; exit $?", dir / "b.log");
    EXPECT_EQ(exitStatusOf(first), 0) << readAll(dir / "a.log");
    EXPECT_EQ(exitStatusOf(second), 0) << readAll(dir / "b.log");
    const std::string expected = readAll(dir / "out/a100.dxf");
    ASSERT_FALSE(expected.empty());
    const std::vector<std::string> names = folderNames(dir / "out");
    EXPECT_EQ(names.size(), 2u * kInputsPerBatch);
    for (const std::string& name : names)
        EXPECT_EQ(readAll(dir / "out" / name), expected) << name;
}

} // namespace
