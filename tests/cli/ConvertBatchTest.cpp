// Batches of `quillmark convert`: several jobs write the same files and print the same lines in the
// same order as one job, bad inputs among good ones included; an interrupted batch leaves no file
// half written and no scratch file behind.
#include "DecodeTestFiles.h"
#include "ProcessRun.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = QM_FIXTURES_DIR;

std::string fileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeFile(const fs::path& path, const QByteArray& bytes)
{
    ASSERT_TRUE(writeBytes(QString::fromStdString(path.string()), bytes));
}

void copyFixture(const char* name, const fs::path& to, qsizetype length = -1)
{
    const std::string bytes = fileBytes(kFixtures + "/" + name);
    writeFile(to, QByteArray::fromStdString(length < 0 ? bytes : bytes.substr(0, size_t(length))));
}

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> folderFiles(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = fileBytes(entry.path());
    return files;
}

// The summary lines without their times, which differ from run to run.
std::string withoutTimes(const std::string& out)
{
    return std::regex_replace(out, std::regex("\\d+\\.\\d\\d s$", std::regex::multiline), "<time>");
}

// Good and bad inputs taking turns; the names give the order of the command line.
std::vector<std::string> makeMixedBatch(const fs::path& dir)
{
    copyFixture("logo-emblem.png", dir / "01-logo.png");
    writeFile(dir / "02-empty.png", {});
    copyFixture("photo-ladybird-crop.jpg", dir / "03-photo.jpg");
    writeFile(dir / "04-notes.png", "meeting at ten\n");
    copyFixture("text-scan.png", dir / "05-scan.png");
    copyFixture("logo-emblem.png", dir / "06-cut.png", 1000);
    writeFile(dir / "07-huge.png", pngHeaderOnly(100000, 100000));
    copyFixture("logo-emblem.png", dir / "08-logo-again.png");
    fs::create_directory(dir / "09-folder.png");
    copyFixture("text-scan.png", dir / "11-scan-again.png");
    return {"01-logo.png", "02-empty.png",      "03-photo.jpg",  "04-notes.png",  "05-scan.png",      "06-cut.png",
            "07-huge.png", "08-logo-again.png", "09-folder.png", "10-absent.png", "11-scan-again.png"};
}

// Converts the inputs into the folder "out" of dir, then renames it to `kept`, so that every run's
// lines name the same output folder.
ProcessOutput convertBatch(const std::vector<std::string>& inputs, const char* mode, const std::string& jobs,
                           const std::string& kept, const std::string& dir)
{
    std::vector<std::string> args{"-m", mode};
    if (!jobs.empty())
        args.insert(args.end(), {"-j", jobs});
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), {"-d", "out", "-f", "svg"});
    fs::create_directory(fs::path(dir) / "out");
    const ProcessOutput output = runConvertProcess(args, dir);
    fs::rename(fs::path(dir) / "out", fs::path(dir) / kept);
    return output;
}

struct JobsCase {
    const char* name;
    const char* mode;
    const char* jobs;
};

class SeveralJobs : public ::testing::TestWithParam<JobsCase> {};

TEST_P(SeveralJobs, SameFilesAndLinesAsOneJob)
{
    const JobsCase& c = GetParam();
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const std::vector<std::string> inputs = makeMixedBatch(dir);

    const ProcessOutput one = convertBatch(inputs, c.mode, "1", "one", dir);
    const ProcessOutput several = convertBatch(inputs, c.mode, c.jobs, "several", dir);

    EXPECT_EQ(one.exitStatus, 1);
    EXPECT_EQ(several.exitStatus, one.exitStatus);
    EXPECT_EQ(lines(one.out).size(), 5u) << one.out;
    EXPECT_EQ(lines(one.err).size(), 6u) << one.err;
    EXPECT_EQ(withoutTimes(several.out), withoutTimes(one.out));
    EXPECT_EQ(several.err, one.err);
    const auto oneFiles = folderFiles(fs::path(dir) / "one");
    EXPECT_EQ(oneFiles.size(), 5u);
    EXPECT_TRUE(folderFiles(fs::path(dir) / "several") == oneFiles) << "the written files differ";
}

INSTANTIATE_TEST_SUITE_P(Batches, SeveralJobs,
                         ::testing::Values(JobsCase{"EdgeTwoJobs", "edge", "2"},
                                           JobsCase{"ColourThreeJobs", "color", "3"},
                                           JobsCase{"GreyMoreJobsThanInputs", "gray", "16"},
                                           JobsCase{"BlackAndWhiteTwoJobs", "bw", "2"},
                                           JobsCase{"LineArtFourJobs", "centerline", "4"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SeveralJobs, DefaultIsOneJobPerCoreWithTheSameResult)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const std::vector<std::string> inputs = makeMixedBatch(dir);
    const ProcessOutput one = convertBatch(inputs, "color", "1", "one", dir);
    const ProcessOutput byDefault = convertBatch(inputs, "color", "", "default", dir);
    EXPECT_EQ(byDefault.exitStatus, one.exitStatus);
    EXPECT_EQ(withoutTimes(byDefault.out), withoutTimes(one.out));
    EXPECT_EQ(byDefault.err, one.err);
    EXPECT_TRUE(folderFiles(fs::path(dir) / "default") == folderFiles(fs::path(dir) / "one"));
}

// Photos large enough that a batch of them is still at work when the signal comes.
std::vector<std::string> makePhotoBatch(const fs::path& dir, int count)
{
    const QImage crop(QString::fromStdString(kFixtures + "/photo-ladybird-crop.jpg"));
    const QImage large
        = crop.scaled(crop.width() * 12, crop.height() * 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<std::string> inputs;
    for (int i = 0; i < count; ++i) {
        const std::string name = "photo" + std::to_string(i) + ".png";
        EXPECT_TRUE(large.save(QString::fromStdString((dir / name).string())));
        inputs.push_back(name);
    }
    return inputs;
}

struct InterruptCase {
    const char* name;
    const char* jobs;
    size_t linesBeforeInterrupt;
};

class InterruptedBatch : public ::testing::TestWithParam<InterruptCase> {};

// Whenever the signal lands, every file in the folder is a complete result and none is a scratch
// file; every input named on standard output has its file; the process ends as interrupted or,
// when it was done before the signal came, as usual.
TEST_P(InterruptedBatch, LeavesOnlyCompleteFiles)
{
    const InterruptCase& c = GetParam();
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const std::vector<std::string> inputs = makePhotoBatch(dir, 6);
    const ProcessOutput reference = convertBatch(inputs, "color", "1", "reference", dir);
    ASSERT_EQ(reference.exitStatus, 0) << reference.err;
    const auto complete = folderFiles(fs::path(dir) / "reference");
    ASSERT_EQ(complete.size(), inputs.size());

    std::vector<std::string> args{"-m", "color", "-j", c.jobs};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), {"-d", "out", "-f", "svg"});
    fs::create_directory(fs::path(dir) / "out");
    const ProcessOutput run = runConvertProcessInterrupted(args, dir, c.linesBeforeInterrupt);

    if (run.signal != 0)
        EXPECT_EQ(run.signal, SIGINT);
    else
        EXPECT_EQ(run.exitStatus, 0) << run.err;
    for (const auto& [name, bytes] : folderFiles(fs::path(dir) / "out")) {
        ASSERT_EQ(complete.count(name), 1u) << "unexpected file " << name;
        EXPECT_TRUE(bytes == complete.at(name)) << name << " is not the complete result";
    }
    for (const std::string& line : lines(run.out)) {
        const std::smatch match = [&] {
            std::smatch m;
            std::regex_search(line, m, std::regex(" -> out/(\\S+\\.svg):"));
            return m;
        }();
        ASSERT_FALSE(match.empty()) << line;
        EXPECT_TRUE(fs::exists(fs::path(dir) / "out" / match[1].str())) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, InterruptedBatch,
                         ::testing::Values(InterruptCase{"OneJobAfterTheFirstInput", "1", 1},
                                           InterruptCase{"TwoJobsAfterTheFirstInput", "2", 1},
                                           InterruptCase{"ThreeJobsAtOnce", "3", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
