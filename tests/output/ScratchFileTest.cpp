// Scratch files: any legal destination name can be stored, a store killed while writing leaves no
// file, and the scratch files that nobody holds are removed by the next store into their folder,
// while nothing else is touched.
#include "FileStore.h"
#include "OutputFixtures.h"
#include "OutputFormat.h"
#include "ScratchFile.h"
#include "VectorOutput.h"
#include "VectorText.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Exporter = OutputWriter;

struct FormatRow {
    const char* name;
    Exporter exporter;
};

const FormatRow kFormats[] = {{"pdf", exportPDF}, {"ai", exportAI}, {"svg", exportSVG}, {"dxf", exportDXF}};

using ScratchFiles = StoreFolders;

// The id of a process that has ended and been reaped.
pid_t endedProcess()
{
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST_F(ScratchFiles, EveryLegalNameLengthIsStoredAndALongerOneIsRefused)
{
    for (const FormatRow& format : kFormats) {
        for (size_t length : {247u, 251u, 255u, 256u}) {
            SCOPED_TRACE(std::string(format.name) + ", " + std::to_string(length) + " bytes");
            const std::string extension = std::string(".") + format.name;
            const std::string path = m_out + "/" + std::string(length - extension.size(), 'n') + extension;
            const StoreResult stored = format.exporter(stackedSceneResult(), kSceneWidth, kSceneHeight, path, {});
            if (length <= 255) {
                EXPECT_EQ(stored.status, StoreStatus::Stored) << stored.error;
                EXPECT_TRUE(fileExists(path));
            } else {
                EXPECT_EQ(stored.status, StoreStatus::Failed);
                EXPECT_EQ(stored.error, path + ": " + std::strerror(ENAMETOOLONG));
            }
        }
    }
    EXPECT_EQ(folderEntries(m_out).size(), 12u) << "three stored names a format, and no scratch file";
}

// Many curved outlines: every format is larger than the file-size limits below, and the SVG and DXF
// texts larger than the private copy that keeps its name.
std::vector<TraceResult> largeResult()
{
    std::vector<TracePath> paths;
    for (int i = 0; i < 12000; ++i) {
        paths.push_back(circle(20 + i % 400, 20 + i % 300, 3 + i % 17, true));
    }
    return {layer(1, 2, 3, paths)};
}

int g_latch = -1;

// Tells the parent that a write met the file-size limit, then waits there for the end.
void stopAtTheLimit(int)
{
    const char reached = 1;
    if (write(g_latch, &reached, 1) == 1) {
        for (;;) {
            pause();
        }
    }
}

// Runs `body` in a child whose files may not grow past `limit` bytes. The first write that would
// pass it stops the child where it is; `whileStopped` runs then, and the child is killed with
// SIGKILL. Returns 0 when the child was killed at that point, else the code `body` returned.
int killAtTheFileSizeLimit(rlim_t limit, const std::function<int()>& body,
                           const std::function<void()>& whileStopped = {})
{
    int latch[2];
    if (pipe(latch) != 0) {
        return -1;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(latch[0]);
        g_latch = latch[1];
        struct sigaction stop = {};
        stop.sa_handler = stopAtTheLimit;
        const struct rlimit noCore = {0, 0};
        const struct rlimit small = {limit, limit};
        if (sigaction(SIGXFSZ, &stop, nullptr) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0
            || setrlimit(RLIMIT_FSIZE, &small) != 0) {
            _exit(10);
        }
        _exit(body());
    }
    close(latch[1]);
    char reached = 0;
    const bool stopped = child > 0 && read(latch[0], &reached, 1) == 1;
    if (stopped) {
        if (whileStopped) {
            whileStopped();
        }
        kill(child, SIGKILL);
    }
    close(latch[0]);
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    if (stopped) {
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 0 : -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A store killed with SIGKILL while it writes leaves nothing, neither beside its destination nor in
// the private folder: its scratch file has no name yet. A small SVG or DXF is stopped while its
// private copy is written, a large one (no private copy) while its destination is.
TEST_F(ScratchFiles, AStoreKilledWhileWritingLeavesNoFile)
{
    const std::vector<TraceResult> large = largeResult();
    ASSERT_GT(buildSvgText(large, 640, 480, {}).size(), kKeptPrivateCopyBytes);
    ASSERT_GT(buildDxfText(large, 640, 480, {}).size(), kKeptPrivateCopyBytes);
    for (const FormatRow& format : kFormats) {
        for (bool small : {false, true}) {
            SCOPED_TRACE(std::string(format.name) + (small ? ", small" : ", large"));
            const std::string path = m_out + "/killed." + format.name;
            const std::vector<TraceResult> result = small ? stackedSceneResult() : large;
            ASSERT_EQ(killAtTheFileSizeLimit(256,
                                             [&]() {
                                                 format.exporter(result, 640, 480, path, {});
                                                 return 1;
                                             }),
                      0);
            EXPECT_EQ(folderEntries(m_out), std::vector<std::string>{});
            EXPECT_EQ(folderEntries(m_runtime + "/quillmark"), std::vector<std::string>{});
        }
    }
}

// Only files of the scratch pattern that nobody holds are removed, whatever process id their name
// carries: a writer in another process namespace cannot be seen, only its lock. A look-alike name, a
// folder and a link keep their place.
TEST_F(ScratchFiles, OnlyScratchFilesThatNobodyHoldsAreRemoved)
{
    const std::string ended = std::to_string(endedProcess());
    const std::string live = std::to_string(getppid());
    struct Row {
        std::string name;
        bool held;
        bool removed;
    };
    const std::vector<Row> rows = {
        {".qm-" + ended + "-aB3dE6gH.tmp", false, true},
        {".qm-" + live + "-aB3dE6gH.tmp", false, true},
        {".qm-" + ended + "-hElD0000.tmp", true, false},
        {".qm-" + std::to_string(getpid()) + "-hElD0000.tmp", true, false},
        {".qm-" + ended + "-aB3dE6g.tmp", false, false},
        {".qm-" + ended + "-aB3dE6g_.tmp", false, false},
        {".qm-" + ended + "aB3dE6gH.tmp", false, false},
        {".qm-0" + ended + "-aB3dE6gH.tmp", false, false},
        {".qm-" + ended + "-aB3dE6gH.tmp.svg", false, false},
        {"drawing.svg.qm-" + ended + "-aB3dE6gH.tmp", false, false},
        {"drawing.svg", false, false},
    };
    std::vector<int> holders;
    for (const std::string& folder : {m_out, m_runtime + "/quillmark"}) {
        mkdir(folder.c_str(), 0700);
        for (const Row& row : rows) {
            writeFile(folder + "/" + row.name, "kept");
            if (row.held) {
                holders.push_back(open((folder + "/" + row.name).c_str(), O_WRONLY | O_CLOEXEC));
                ASSERT_EQ(holdFile(holders.back(), true), 0);
            }
        }
        const std::string folderLike = folder + "/.qm-" + ended + "-FoLdEr00.tmp";
        const std::string linkLike = folder + "/.qm-" + ended + "-LiNk0000.tmp";
        ASSERT_EQ(mkdir(folderLike.c_str(), 0700), 0);
        ASSERT_EQ(symlink("drawing.svg", linkLike.c_str()), 0);
    }
    ASSERT_EQ(exportSVG(stackedSceneResult(), kSceneWidth, kSceneHeight, m_out + "/new.svg").status,
              StoreStatus::Stored);
    for (const std::string& folder : {m_out, m_runtime + "/quillmark"}) {
        for (const Row& row : rows) {
            EXPECT_EQ(fileExists(folder + "/" + row.name), !row.removed) << folder << "/" << row.name;
        }
        EXPECT_TRUE(fileExists(folder + "/.qm-" + ended + "-FoLdEr00.tmp"));
        EXPECT_TRUE(fileExists(folder + "/.qm-" + ended + "-LiNk0000.tmp"));
    }
    EXPECT_EQ(readFile(m_out + "/drawing.svg"), "kept");
    for (int fd : holders) {
        close(fd);
    }
}

// Where a scratch file cannot be made without a name (here: no /proc to name it through), it is named
// from the start and held while it is written. A second process's store leaves it alone even under
// a name whose process id that process cannot see, as across process namespaces; once its writer is
// killed, the next store removes it.
TEST_F(ScratchFiles, NamedScratchFileIsHeldWhileWrittenAndRemovedOnceItsWriterIsKilled)
{
    const std::vector<TraceResult> large = largeResult();
    const std::string unseen = ".qm-" + std::to_string(endedProcess()) + "-UnSeEn00.tmp";
    std::vector<std::string> whileWriting;
    const int code = killAtTheFileSizeLimit(
        256,
        [&]() {
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
                return 77;
            }
            exportPDF(large, 640, 480, m_out + "/killed.pdf");
            return 1;
        },
        [&]() {
            const std::vector<std::string> named = folderEntries(m_out);
            if (named.size() == 1) {
                rename((m_out + "/" + named[0]).c_str(), (m_out + "/" + unseen).c_str());
            }
            exportSVG(stackedSceneResult(), kSceneWidth, kSceneHeight, m_out + "/beside.svg");
            whileWriting = folderEntries(m_out);
        });
    if (code == 77) {
        GTEST_SKIP() << "/proc cannot be hidden from a child here (needs root)";
    }
    ASSERT_EQ(code, 0);
    EXPECT_EQ(whileWriting, (std::vector<std::string>{unseen, "beside.svg"}));
    EXPECT_EQ(folderEntries(m_out), (std::vector<std::string>{unseen, "beside.svg"})) << "left by the killed writer";
    ASSERT_EQ(exportSVG(stackedSceneResult(), kSceneWidth, kSceneHeight, m_out + "/after.svg").status,
              StoreStatus::Stored);
    EXPECT_EQ(folderEntries(m_out), (std::vector<std::string>{"after.svg", "beside.svg"}));
}

} // namespace
