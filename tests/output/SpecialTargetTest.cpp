// Destinations that are not regular files: a device node, a FIFO that a program reads and a
// descriptor named by its path are written into and stay what they were, also through a link; a
// FIFO nobody reads, a block device and a socket are refused and left alone.
#include "FifoReader.h"
#include "FileStore.h"
#include "OutputFixtures.h"
#include "OutputFormat.h"
#include "VectorOutput.h"
#include "VectorText.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct FormatRow {
    const char* name;
    OutputWriter exporter;
};

const FormatRow kFormats[] = {{"pdf", exportPDF}, {"ai", exportAI}, {"svg", exportSVG}, {"dxf", exportDXF}};

// The bytes every export of the stacked scene in `format` writes.
std::string sceneBytes(const FormatRow& format)
{
    const std::vector<TraceResult> scene = stackedSceneResult();
    if (format.exporter == exportSVG) {
        return buildSvgText(scene, kSceneWidth, kSceneHeight, {});
    }
    if (format.exporter == exportDXF) {
        return buildDxfText(scene, kSceneWidth, kSceneHeight, {});
    }
    const std::vector<unsigned char> pdf = renderResultPdf(scene, kSceneWidth, kSceneHeight);
    return std::string(pdf.begin(), pdf.end());
}

StoreResult exportScene(const FormatRow& format, const std::string& path)
{
    return format.exporter(stackedSceneResult(), kSceneWidth, kSceneHeight, path, {});
}

// The type bits and device number of what `path` itself is (a link is not followed).
std::pair<mode_t, dev_t> nodeOf(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        return {0, 0};
    }
    return {st.st_mode & S_IFMT, st.st_rdev};
}

using SpecialTargets = StoreFolders;

// Private copies of the null device and of the always-full device: the first takes every byte, the
// second refuses them. Either way the node stays a node, and no scratch file is made beside it.
TEST_F(SpecialTargets, DeviceNodeIsWrittenIntoAndStaysANode)
{
    const dev_t null = makedev(1, 3);
    const dev_t full = makedev(1, 7);
    if (mknod((m_out + "/null").c_str(), S_IFCHR | 0666, null) != 0
        || mknod((m_out + "/full").c_str(), S_IFCHR | 0666, full) != 0) {
        GTEST_SKIP() << "device nodes cannot be made here: " << std::strerror(errno);
    }
    ASSERT_EQ(symlink("null", (m_out + "/drawing").c_str()), 0);
    for (const FormatRow& format : kFormats) {
        SCOPED_TRACE(format.name);
        for (const char* name : {"null", "drawing"}) {
            const StoreResult stored = exportScene(format, m_out + "/" + name);
            EXPECT_EQ(stored.status, StoreStatus::Stored) << stored.error;
        }
        const StoreResult refused = exportScene(format, m_out + "/full");
        EXPECT_EQ(refused.status, StoreStatus::Failed);
        EXPECT_EQ(refused.error, m_out + "/full: " + std::strerror(ENOSPC));
        EXPECT_EQ(nodeOf(m_out + "/null"), std::make_pair(mode_t{S_IFCHR}, null));
        EXPECT_EQ(nodeOf(m_out + "/full"), std::make_pair(mode_t{S_IFCHR}, full));
        EXPECT_EQ(nodeOf(m_out + "/drawing").first, mode_t{S_IFLNK});
        EXPECT_EQ(folderEntries(m_out), (std::vector<std::string>{"drawing", "full", "null"}));
    }
}

// A child reads the FIFO (named directly or through a link) to its end; the export streams the whole
// drawing into it and the FIFO stays a FIFO.
TEST_F(SpecialTargets, FifoReadByAChildReceivesTheWholeExport)
{
    const std::string fifo = m_out + "/drawing.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("drawing.fifo", (m_out + "/link").c_str()), 0);
    for (const FormatRow& format : kFormats) {
        for (const char* name : {"drawing.fifo", "link"}) {
            SCOPED_TRACE(std::string(format.name) + " into " + name);
            const std::string received = m_folder.file("received");
            const pid_t reader = startFifoReader(fifo, received);
            ASSERT_GT(reader, 0);
            const StoreResult stored = exportScene(format, m_out + "/" + name);
            EXPECT_TRUE(finishFifoReader(reader, fifo));
            ASSERT_EQ(stored.status, StoreStatus::Stored) << stored.error;
            EXPECT_EQ(readFile(received), sceneBytes(format));
            EXPECT_EQ(nodeOf(fifo).first, mode_t{S_IFIFO});
            EXPECT_EQ(folderEntries(m_out), (std::vector<std::string>{"drawing.fifo", "link"}));
        }
    }
}

// What cannot take a drawing is refused with a reason, and stays as it was.
TEST_F(SpecialTargets, UnreadFifoSocketAndBlockDeviceAreRefusedAndKept)
{
    const std::string fifo = m_out + "/unread.svg";
    const std::string socketPath = m_out + "/socket.svg";
    const std::string disk = m_out + "/disk.svg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // A loop device number that no loop device uses: never opened, only refused.
    const bool haveDisk = mknod(disk.c_str(), S_IFBLK | 0600, makedev(7, 250)) == 0;
    struct Row {
        std::string path;
        std::string reason;
        mode_t type;
    };
    std::vector<Row> rows = {{fifo, "is a FIFO that no program reads", S_IFIFO},
                             {socketPath, "is a socket, which cannot be opened as a file", S_IFSOCK}};
    if (haveDisk) {
        rows.push_back({disk, "is a block device, which a drawing never overwrites", S_IFBLK});
    } else {
        std::printf("device nodes cannot be made here: the block device row is not run\n");
    }
    for (const FormatRow& format : kFormats) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(format.name) + " into " + row.path);
            const StoreResult stored = exportScene(format, row.path);
            EXPECT_EQ(stored.status, StoreStatus::Failed);
            EXPECT_EQ(stored.error, row.path + ": " + row.reason);
            EXPECT_EQ(nodeOf(row.path).first, row.type);
        }
    }
    EXPECT_EQ(folderEntries(m_out).size(), rows.size()) << "no scratch file is left";
    close(listener);
}

// "/dev/fd/N" and "/proc/self/fd/N" name a descriptor of this process: the export is written into
// it where it stands (a file keeps its earlier bytes and its identity), never put in its place.
TEST_F(SpecialTargets, DescriptorNamedByPathIsWrittenIntoWhereItStands)
{
    const FormatRow svg = kFormats[2];
    const std::string expected = sceneBytes(svg);
    for (const std::string folder : {"/dev/fd/", "/proc/self/fd/"}) {
        SCOPED_TRACE(folder);
        const std::string file = m_out + "/log.svg";
        writeFile(file, "before\n");
        const int fd = open(file.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        struct stat before;
        ASSERT_EQ(fstat(fd, &before), 0);
        const StoreResult stored = exportScene(svg, folder + std::to_string(fd));
        close(fd);
        ASSERT_EQ(stored.status, StoreStatus::Stored) << stored.error;
        EXPECT_EQ(readFile(file), "before\n" + expected);
        struct stat after;
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);

        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_GE(fcntl(ends[1], F_SETPIPE_SZ, 1 << 20), static_cast<int>(expected.size()));
        ASSERT_EQ(exportScene(svg, folder + std::to_string(ends[1])).status, StoreStatus::Stored);
        close(ends[1]);
        std::string piped;
        char buffer[4096];
        for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) {
            piped.append(buffer, static_cast<size_t>(n));
        }
        close(ends[0]);
        EXPECT_EQ(piped, expected);
        ASSERT_EQ(unlink(file.c_str()), 0);
    }
    const StoreResult closed = exportScene(svg, "/dev/fd/987");
    EXPECT_EQ(closed.status, StoreStatus::Failed);
    EXPECT_EQ(closed.error, "/dev/fd/987: " + std::string(std::strerror(EBADF)));
}

// A reader that goes away mid-way is a failure of the export, not the end of the process.
TEST_F(SpecialTargets, ReaderThatHasGoneIsAFailureNotTheEndOfTheProcess)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const std::string path = "/dev/fd/" + std::to_string(ends[1]);
    const StoreResult stored = exportScene(kFormats[0], path);
    close(ends[1]);
    EXPECT_EQ(stored.status, StoreStatus::Failed);
    EXPECT_EQ(stored.error, path + ": " + std::strerror(EPIPE));
    sigset_t pending;
    ASSERT_EQ(sigpending(&pending), 0);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "no signal is left pending";
}

} // namespace
