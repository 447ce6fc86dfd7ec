// Scratch files: any legal destination name can be stored, and the scratch files of a process killed
// while storing are removed by the next store into their folder, while nothing else is touched.
#include "FileStore.h"
#include "OutputFixtures.h"
#include "OutputFormat.h"
#include "VectorOutput.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <regex>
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

// A store killed half-way (here by the file-size limit's signal) leaves its scratch file; the next
// store into that folder, by another process, removes it.
TEST_F(ScratchFiles, ScratchFileOfAKilledStoreIsRemovedByTheNextStore)
{
    struct Row {
        const char* name;
        Exporter exporter;
        std::string folder; // where the killed store leaves its scratch file
    };
    std::vector<TracePath> paths;
    for (int i = 0; i < 2000; ++i) {
        paths.push_back(circle(20 + i % 400, 20 + i % 300, 3 + i % 17, true));
    }
    const std::vector<TraceResult> large = {layer(1, 2, 3, paths)};
    for (const Row& row : {Row{"pdf beside its destination", exportPDF, m_out},
                           Row{"dxf in the private folder", exportDXF, m_runtime + "/quillmark"}}) {
        SCOPED_TRACE(row.name);
        const std::string path = m_out + "/killed." + std::string(row.name, 3);
        const int code = runInChild([&]() {
            struct rlimit noCore = {0, 0};
            struct rlimit small = {4096, 4096};
            setrlimit(RLIMIT_CORE, &noCore);
            std::signal(SIGXFSZ, SIG_DFL);
            if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
                return 10;
            }
            row.exporter(large, 640, 480, path, {});
            return 11;
        });
        ASSERT_EQ(code, 128 + SIGXFSZ);
        std::vector<std::string> left = folderEntries(row.folder);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(std::regex_match(left[0], std::regex(R"(\.qm-[1-9][0-9]*-[A-Za-z0-9]{8}\.tmp)"))) << left[0];

        ASSERT_EQ(row.exporter(stackedSceneResult(), kSceneWidth, kSceneHeight, path, {}).status, StoreStatus::Stored);
        EXPECT_FALSE(fileExists(row.folder + "/" + left[0]));
    }
}

// Only our own pattern with the id of an ended process is removed: a live writer's file, a look-alike
// name, a folder and a link keep their place.
TEST_F(ScratchFiles, OnlyScratchFilesOfEndedProcessesAreRemoved)
{
    const std::string ended = std::to_string(endedProcess());
    const std::string live = std::to_string(getppid());
    struct Row {
        std::string name;
        bool removed;
    };
    const std::vector<Row> rows = {
        {".qm-" + ended + "-aB3dE6gH.tmp", true},
        {".qm-" + live + "-aB3dE6gH.tmp", false},
        {".qm-" + std::to_string(getpid()) + "-aB3dE6gH.tmp", false},
        {".qm-" + ended + "-aB3dE6g.tmp", false},
        {".qm-" + ended + "-aB3dE6g_.tmp", false},
        {".qm-" + ended + "aB3dE6gH.tmp", false},
        {".qm-0" + ended + "-aB3dE6gH.tmp", false},
        {".qm-" + ended + "-aB3dE6gH.tmp.svg", false},
        {"drawing.svg.qm-" + ended + "-aB3dE6gH.tmp", false},
        {"drawing.svg", false},
    };
    for (const std::string& folder : {m_out, m_runtime + "/quillmark"}) {
        mkdir(folder.c_str(), 0700);
        for (const Row& row : rows) {
            writeFile(folder + "/" + row.name, "kept");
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
}

} // namespace
