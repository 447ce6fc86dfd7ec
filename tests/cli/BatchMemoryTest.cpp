// The memory a batch may use: the least of the system's free memory, the cgroup's limits (read from
// small fake /proc and /sys trees) and the address-space limit (set on a child by prlimit).
#include "BatchMemory.h"
#include "DecodeTestFiles.h"
#include "ProcessRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();
// MemAvailable of the fake meminfo files: 8 GiB.
const std::string kMeminfo = "MemTotal:       16777216 kB\nMemFree:         1048576 kB\n"
                             "MemAvailable:    8388608 kB\nBuffers:           65536 kB\n";
constexpr uint64_t kFree = uint64_t{8} << 30;

struct TreeCase {
    const char* name;
    std::map<std::string, std::string> files; // path under the root, content
    uint64_t expected;
};

std::vector<TreeCase> treeCases()
{
    const std::string v2 = "sys/fs/cgroup";
    const std::string v1 = "sys/fs/cgroup/memory";
    return {
        {"NothingReadableLimitsNothing", {}, kNoLimit},
        {"FreeMemoryAlone", {{"proc/meminfo", kMeminfo}}, kFree},
        {"V2LimitBelowFreeMemory",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/batch.slice/job\n"},
          {v2 + "/batch.slice/job/memory.max", "6442450944\n"}},
         uint64_t{6} << 30},
        {"V2MaxIsNoLimit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/batch.slice/job\n"},
          {v2 + "/batch.slice/job/memory.max", "max\n"}},
         kFree},
        {"V2LimitOfAParentCgroup",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/batch.slice/job\n"},
          {v2 + "/batch.slice/job/memory.max", "max\n"},
          {v2 + "/batch.slice/memory.max", "1073741824\n"}},
         uint64_t{1} << 30},
        {"V2ContainerRootCgroup",
         {{"proc/meminfo", kMeminfo}, {"proc/self/cgroup", "0::/\n"}, {v2 + "/memory.max", "2147483648\n"}},
         uint64_t{2} << 30},
        {"V2LimitAboveFreeMemory",
         {{"proc/meminfo", kMeminfo}, {"proc/self/cgroup", "0::/job\n"}, {v2 + "/job/memory.max", "68719476736\n"}},
         kFree},
        {"V2PathOutsideTheNamespaceIsNotFollowed",
         {{"proc/meminfo", kMeminfo}, {"proc/self/cgroup", "0::/../..\n"}, {v2 + "/memory.max", "4096\n"}},
         kFree},
        {"UnreadableLimitIsNoLimit",
         {{"proc/meminfo", kMeminfo}, {"proc/self/cgroup", "0::/job\n"}, {v2 + "/job/memory.max", "12 GB\n"}},
         kFree},
        {"V1MemoryHierarchy",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "5:cpu,cpuacct:/docker/abc\n4:memory:/docker/abc\n0::/\n"},
          {v1 + "/docker/abc/memory.limit_in_bytes", "3221225472\n"},
          {"sys/fs/cgroup/cpu,cpuacct/docker/abc/memory.limit_in_bytes", "4096\n"}},
         uint64_t{3} << 30},
        {"V1ControllerAmongOthers",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "3:blkio,memory:/job\n"},
          {v1 + "/job/memory.limit_in_bytes", "1073741824\n"}},
         uint64_t{1} << 30},
        {"V1UnlimitedIsItsLargestValue",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "4:memory:/job\n"},
          {v1 + "/job/memory.limit_in_bytes", "9223372036854771712\n"}},
         kFree},
        {"HybridTakesTheLeast",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "4:memory:/job\n0::/job\n"},
          {v1 + "/job/memory.limit_in_bytes", "5368709120\n"},
          {v2 + "/job/memory.max", "4294967296\n"}},
         uint64_t{4} << 30},
    };
}

class MemoryLimitTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(MemoryLimitTree, ReadsTheLeastLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    for (const auto& [path, content] : GetParam().files) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << content;
    }
    EXPECT_EQ(memoryLimitUnder(root.string()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(BatchMemory, MemoryLimitTree, ::testing::ValuesIn(treeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Under `ulimit -v`, the budget is half of what the limit leaves beside the process's own mappings.
TEST(BatchMemory, AddressSpaceLimitOfTheProcessCaps)
{
    constexpr uint64_t kLimit = uint64_t{3} << 30;
    const ProcessOutput run = runProcess("/usr/bin/prlimit", {"--as=" + std::to_string(kLimit), QM_MEMORY_PROBE}, ".");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const uint64_t budget = std::stoull(run.out);
    EXPECT_LT(budget, kLimit / 2);
    EXPECT_GT(budget, kLimit / 4) << "the probe itself maps far less than half of the limit";
}

// Four inputs of which two at a time fit in a 4 GiB address space: the batch runs fewer at once
// instead of failing the others for want of memory.
TEST(BatchMemory, JobsUnderAnAddressSpaceLimitAllConvert)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray picture = greyPng(10000, 10000);
    std::vector<std::string> args{"--as=4294967296", QM_CONVERT_DRIVER, "convert", "-q", "-j", "4"};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        ASSERT_TRUE(writeBytes(dir.filePath(QString::fromStdString(name)), picture));
        args.push_back(name);
    }
    args.insert(args.end(), {"-d", dir.path().toStdString(), "-f", "svg"});
    const ProcessOutput run = runProcess("/usr/bin/prlimit", args, dir.path().toStdString());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(fs::exists(dir.path().toStdString() + "/p" + std::to_string(i) + ".svg")) << i;
}

// Four small pictures under 400 MiB of address space: each job's threads reserve stacks (and,
// without the shared heap arena, an arena each) that their pictures' claims do not show, so four at
// once do not fit where one does. The batch runs fewer at once; none fails and the process never
// aborts for want of a thread.
class SmallJobsUnderATightAddressSpace : public ::testing::TestWithParam<const char*> {};

TEST_P(SmallJobsUnderATightAddressSpace, AllConvert)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray picture = greyPng(200, 200);
    std::vector<std::string> args{
        "--as=" + std::to_string(uint64_t{400} << 20), QM_CONVERT_DRIVER, "convert", "-q", "-m", GetParam(), "-j", "4"};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        ASSERT_TRUE(writeBytes(dir.filePath(QString::fromStdString(name)), picture));
        args.push_back(name);
    }
    args.insert(args.end(), {"-d", dir.path().toStdString(), "-f", "svg"});
    const ProcessOutput run = runProcess("/usr/bin/prlimit", args, dir.path().toStdString());
    EXPECT_EQ(run.exitStatus, 0) << "signal " << run.signal << ": " << run.err;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(fs::exists(dir.path().toStdString() + "/p" + std::to_string(i) + ".svg")) << i;
}

INSTANTIATE_TEST_SUITE_P(BatchMemory, SmallJobsUnderATightAddressSpace, ::testing::Values("edge", "centerline"));

// A stack limit of 64 GiB makes every new thread ask for a 64 GiB stack, which the system refuses: the
// engine's worker cannot start. The run fails with a message, as when memory runs out, and writes
// nothing; it never aborts.
TEST(BatchMemory, WorkerThatCannotStartFailsTheRunWithAMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeBytes(dir.filePath("p.png"), greyPng(64, 64)));
    const std::string target = dir.path().toStdString() + "/p.svg";
    const ProcessOutput run = runProcess(
        "/usr/bin/prlimit",
        {"--stack=" + std::to_string(uint64_t{64} << 30), QM_CONVERT_DRIVER, "convert", "p.png", "-o", target},
        dir.path().toStdString());
    if (run.exitStatus == 0)
        GTEST_SKIP() << "this system starts threads with a 64 GiB stack (memory overcommitted without bound)";
    EXPECT_EQ(run.signal, 0) << run.err;
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_NE(run.err.find("not enough memory to preview"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(target));
}

} // namespace
