// Where `quillmark convert` stores: every legal output name, and a runtime folder it cannot use.
#include "ProcessRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = QM_FIXTURES_DIR;

std::vector<std::string> folderNames(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Names of 255 bytes, the most a folder entry may have, are stored whatever the format.
TEST(ConvertStore, OutputNamesOfTheLongestLegalLengthAreWritten)
{
    QTemporaryDir temporary;
    const fs::path dir = temporary.path().toStdString();
    std::vector<std::string> args{kFixtures + "/logo-emblem.png"};
    std::vector<std::string> expected;
    for (const std::string extension : {".pdf", ".ai", ".svg", ".dxf"}) {
        expected.push_back(std::string(255 - extension.size(), 'n') + extension);
        args.insert(args.end(), {"-o", expected.back()});
    }
    std::sort(expected.begin(), expected.end());
    const ProcessOutput run = runConvertProcess(args, dir.string());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folderNames(dir), expected);
}

// A runtime folder that is missing or named relatively is passed over for the cache folder, quietly,
// and nothing is made in the working folder.
TEST(ConvertStore, UnusableRuntimeFolderFallsBackToTheCacheFolder)
{
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative" : "missing");
        QTemporaryDir temporary;
        const fs::path dir = temporary.path().toStdString();
        const std::string runtime = relative ? "relative/runtime" : (dir / "missing").string();
        fs::create_directory(dir / "work");
        const ProcessOutput run
            = runProcess("/usr/bin/env",
                         {"XDG_RUNTIME_DIR=" + runtime, "XDG_CACHE_HOME=" + (dir / "cache").string(), QM_CONVERT_DRIVER,
                          "convert", "-q", kFixtures + "/logo-emblem.png", "-o", "out.svg"},
                         (dir / "work").string());
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(folderNames(dir / "work"), std::vector<std::string>{"out.svg"});
        EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"cache", "work"}));
        EXPECT_TRUE(fs::is_regular_file(dir / "cache/quillmark/tmp.svg"));
    }
}

} // namespace
