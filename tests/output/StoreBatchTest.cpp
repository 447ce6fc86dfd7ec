// A batch of stores: no destination takes its new bytes before the batch commits, and a batch that
// ends without committing, or whose commit fails at any point, leaves every destination as it was.
#include "FileStore.h"
#include "OutputFixtures.h"
#include "VectorOutput.h"
#include "VectorText.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

class StoringInABatch : public StoreFolders {
protected:
    void SetUp() override
    {
        StoreFolders::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        writeFile(m_out + "/kept.svg", "earlier svg");
        writeFile(m_out + "/kept.pdf", "earlier pdf");
    }
    // Names in the destination folder with what each holds (a device node: its name alone), so
    // left-over scratch files show.
    std::vector<std::string> outContents() const
    {
        std::vector<std::string> contents;
        for (const std::string& name : folderEntries(m_out)) {
            struct stat st;
            const bool regular = lstat((m_out + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
            contents.push_back(regular ? name + ": " + readFile(m_out + "/" + name) : name);
        }
        return contents;
    }
};

TEST_F(StoringInABatch, DestinationsTakeTheirBytesOnlyOnCommit)
{
    const std::vector<TraceResult> result = stackedSceneResult();
    StoreBatch batch;
    ASSERT_EQ(exportSVG(result, kSceneWidth, kSceneHeight, m_out + "/kept.svg").status, StoreStatus::Stored);
    ASSERT_EQ(exportPDF(result, kSceneWidth, kSceneHeight, m_out + "/kept.pdf").status, StoreStatus::Stored);
    ASSERT_EQ(exportDXF(result, kSceneWidth, kSceneHeight, m_out + "/new.dxf").status, StoreStatus::Stored);
    EXPECT_EQ(readFile(m_out + "/kept.svg"), "earlier svg");
    EXPECT_EQ(readFile(m_out + "/kept.pdf"), "earlier pdf");
    EXPECT_FALSE(fileExists(m_out + "/new.dxf"));

    std::string failedPath;
    const StoreResult committed = batch.commit(failedPath);
    ASSERT_EQ(committed.status, StoreStatus::Stored) << committed.error;
    EXPECT_TRUE(failedPath.empty());
    const std::vector<unsigned char> pdf = renderResultPdf(result, kSceneWidth, kSceneHeight);
    EXPECT_EQ(outContents(),
              (std::vector<std::string>{
                  "kept.pdf: " + std::string(pdf.begin(), pdf.end()),
                  "kept.svg: " + buildSvgText(result, kSceneWidth, kSceneHeight),
                  "new.dxf: " + buildDxfText(result, kSceneWidth, kSceneHeight),
              }));
}

// A later store of the batch fails, or the batch is dropped: nothing changes and nothing is left.
TEST_F(StoringInABatch, BatchThatIsNotCommittedChangesNothing)
{
    for (bool laterStoreFails : {true, false}) {
        SCOPED_TRACE(laterStoreFails ? "a later store fails" : "dropped without commit");
        const std::vector<std::string> before = outContents();
        {
            StoreBatch batch;
            const std::vector<TraceResult> result = stackedSceneResult();
            ASSERT_EQ(exportSVG(result, kSceneWidth, kSceneHeight, m_out + "/kept.svg").status, StoreStatus::Stored);
            ASSERT_EQ(exportDXF(result, kSceneWidth, kSceneHeight, m_out + "/new.dxf").status, StoreStatus::Stored);
            if (laterStoreFails) {
                const std::string missing = m_folder.file("missing/late.pdf");
                const StoreResult late = exportPDF(result, kSceneWidth, kSceneHeight, missing);
                EXPECT_EQ(late.status, StoreStatus::Failed);
                EXPECT_EQ(late.error, missing + ": " + std::strerror(ENOENT));
            }
        }
        EXPECT_EQ(outContents(), before);
    }
}

// The commit's rename fails for the second destination (a folder took its name after its bytes were
// written): the file the batch had newly made is removed again, and the failure names the path as given.
TEST_F(StoringInABatch, FailedCommitRemovesTheFilesItMadeAndNamesTheDestination)
{
    const std::vector<TraceResult> result = stackedSceneResult();
    StoreBatch batch;
    ASSERT_EQ(exportSVG(result, kSceneWidth, kSceneHeight, m_out + "/made.svg").status, StoreStatus::Stored);
    ASSERT_EQ(exportDXF(result, kSceneWidth, kSceneHeight, m_out + "/blocked.dxf").status, StoreStatus::Stored);
    ASSERT_EQ(mkdir((m_out + "/blocked.dxf").c_str(), 0755), 0);
    writeFile(m_out + "/blocked.dxf/inside", "x");
    std::string failedPath;
    const StoreResult committed = batch.commit(failedPath);
    EXPECT_EQ(committed.status, StoreStatus::Failed);
    EXPECT_EQ(failedPath, m_out + "/blocked.dxf");
    EXPECT_EQ(committed.error.rfind(failedPath + ": ", 0), 0u) << committed.error;
    EXPECT_EQ(folderEntries(m_out), (std::vector<std::string>{"blocked.dxf", "kept.pdf", "kept.svg"}));
}

// A batch belongs to its thread: stores on another thread take their names at once.
TEST_F(StoringInABatch, StoresOnOtherThreadsAreNotHeldBack)
{
    StoreBatch batch;
    StoreStatus status = StoreStatus::Failed;
    std::thread other(
        [&]() { status = exportSVG(stackedSceneResult(), kSceneWidth, kSceneHeight, m_out + "/other.svg").status; });
    other.join();
    EXPECT_EQ(status, StoreStatus::Stored);
    EXPECT_TRUE(fileExists(m_out + "/other.svg"));
}

// Sets or clears inode flags (immutable, append-only) of `path`; false where the filesystem or the
// user's rights do not allow it.
bool setInodeFlags(const std::string& path, int flags, bool set)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int current = 0;
    const bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &current) == 0
        && (current = set ? current | flags : current & ~flags, ioctl(fd, FS_IOC_SETFLAGS, &current) == 0);
    if (fd >= 0) {
        close(fd);
    }
    return done;
}

// Stores a new SVG, the existing PDF and `third` in one batch and commits it; returns the commit's
// error and the path it names, one per line, or "stored".
std::string commitThree(const std::string& out, const std::string& third)
{
    const std::vector<TraceResult> result = stackedSceneResult();
    StoreBatch batch;
    exportSVG(result, kSceneWidth, kSceneHeight, out + "/new.svg");
    exportPDF(result, kSceneWidth, kSceneHeight, out + "/kept.pdf");
    const StoreResult late = exportSVG(result, kSceneWidth, kSceneHeight, third);
    if (late.status != StoreStatus::Stored) {
        return "the store itself failed: " + late.error;
    }
    std::string failedPath;
    const StoreResult committed = batch.commit(failedPath);
    return committed.status == StoreStatus::Stored ? "stored" : committed.error + "\n" + failedPath;
}

// The third destination cannot be replaced (marked immutable or append-only, or a mount point): the
// commit finds that out before it replaces the first file, so nothing changes and nothing is left.
TEST_F(StoringInABatch, CommitThatCannotReplaceEveryFileChangesNothing)
{
    enum class Blocker { Immutable, AppendOnly, MountPoint };
    struct Row {
        const char* name;
        Blocker blocker;
        int errnum;
    };
    for (const Row& row : {Row{"immutable", Blocker::Immutable, EPERM}, Row{"append-only", Blocker::AppendOnly, EPERM},
                           Row{"mount point", Blocker::MountPoint, EBUSY}}) {
        SCOPED_TRACE(row.name);
        const std::string third = m_out + "/third.svg";
        writeFile(third, "third as it was");
        const int flags = row.blocker == Blocker::Immutable ? FS_IMMUTABLE_FL : FS_APPEND_FL;
        if (row.blocker != Blocker::MountPoint && !setInodeFlags(third, flags, true)) {
            std::printf("no %s files can be made here: row not run\n", row.name);
            ASSERT_EQ(unlink(third.c_str()), 0);
            continue;
        }
        const std::vector<std::string> before = outContents();
        const std::string outcome = m_folder.file("outcome");
        const std::string source = m_folder.file("mounted");
        writeFile(source, "mounted over the third");
        const int code = runInChild([&]() {
            if (row.blocker == Blocker::MountPoint
                && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || mount(source.c_str(), third.c_str(), nullptr, MS_BIND, nullptr) != 0)) {
                return 77;
            }
            writeFile(outcome, commitThree(m_out, third));
            return row.blocker == Blocker::MountPoint && readFile(third) != "mounted over the third" ? 1 : 0;
        });
        if (row.blocker != Blocker::MountPoint) {
            ASSERT_TRUE(setInodeFlags(third, flags, false));
        }
        if (code == 77) {
            std::printf("no mount namespace can be made here: row '%s' not run\n", row.name);
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(readFile(outcome), third + ": " + std::strerror(row.errnum) + "\n" + third);
            EXPECT_EQ(outContents(), before);
        }
        ASSERT_EQ(unlink(third.c_str()), 0);
    }
}

// The third destination is a private copy of the always-full device: its bytes fail only after the
// files have been renamed into place, and the commit puts the replaced file back (the same file, not
// a copy) and removes the new one.
TEST_F(StoringInABatch, FailureAfterTheRenamesPutsEveryReplacedFileBack)
{
    const std::string full = m_out + "/full.svg";
    if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "device nodes cannot be made here: " << std::strerror(errno);
    }
    const std::vector<std::string> before = outContents();
    struct stat kept;
    ASSERT_EQ(stat((m_out + "/kept.pdf").c_str(), &kept), 0);
    EXPECT_EQ(commitThree(m_out, full), full + ": " + std::strerror(ENOSPC) + "\n" + full);
    EXPECT_EQ(outContents(), before);
    struct stat restored;
    ASSERT_EQ(stat((m_out + "/kept.pdf").c_str(), &restored), 0);
    EXPECT_EQ(restored.st_ino, kept.st_ino);
}

// A destination written into (here a pipe named by its descriptor) receives nothing before the commit.
TEST_F(StoringInABatch, StreamReceivesItsBytesOnlyOnCommit)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    const std::vector<TraceResult> result = stackedSceneResult();
    const std::string expected = buildSvgText(result, kSceneWidth, kSceneHeight);
    ASSERT_GE(fcntl(ends[1], F_SETPIPE_SZ, 1 << 20), static_cast<int>(expected.size()));
    StoreBatch batch;
    ASSERT_EQ(exportSVG(result, kSceneWidth, kSceneHeight, "/dev/fd/" + std::to_string(ends[1])).status,
              StoreStatus::Stored);
    ASSERT_EQ(exportDXF(result, kSceneWidth, kSceneHeight, m_out + "/new.dxf").status, StoreStatus::Stored);
    char byte = 0;
    EXPECT_EQ(read(ends[0], &byte, 1), -1) << "nothing is sent before the commit";
    std::string failedPath;
    ASSERT_EQ(batch.commit(failedPath).status, StoreStatus::Stored);
    close(ends[1]);
    std::string piped;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) {
        piped.append(buffer, static_cast<size_t>(n));
    }
    close(ends[0]);
    EXPECT_EQ(piped, expected);
    EXPECT_EQ(readFile(m_out + "/new.dxf"), buildDxfText(result, kSceneWidth, kSceneHeight));
}

} // namespace
