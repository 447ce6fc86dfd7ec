// Storing the exports: nothing is touched for an empty result, failures are reported with the
// system's reason, and a failed write never truncates or destroys the file at the destination.
#include "FileStore.h"
#include "OutputFixtures.h"
#include "OutputFormat.h"
#include "VectorOutput.h"
#include "VectorText.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Exporter = OutputWriter;

// The name serves twice: destination() appends it as the file extension, and the instantiation
// below uses it as the test's suffix, so it must be unique and hold just characters that a test
// name allows.
struct FormatRow {
    const char* name;
    Exporter exporter;
};

// What collectLogLine has received since the last clear. An export run in a child process appends
// to that child's own copy, so its lines do not show up here.
std::vector<std::string> g_logLines;

void collectLogLine(const std::string& line)
{
    g_logLines.push_back(line);
}

// Many curved outlines, so every format is far larger than the file-size limit below.
std::vector<TraceResult> largeResult()
{
    std::vector<TracePath> paths;
    // The remainders keep the first argument in 20..419, the second in 20..319 and the third in
    // 3..19; i = 1 gives 57, 73 and 4. Read as centre and radius, the circles reach from 1 to 438
    // and from 1 to 338, inside the 640 by 480 page that the callers pass.
    for (int i = 0; i < 3000; ++i) {
        paths.push_back(circle(20 + (i * 37) % 400, 20 + (i * 53) % 300, 3 + i % 17, i % 2 == 0));
    }
    return {layer(10, 20, 30, std::move(paths))};
}

class Storing : public StoreFolders {
protected:
    void SetUp() override
    {
        StoreFolders::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be asked for here before going on.
        if (HasFatalFailure()) {
            return;
        }
        g_logLines.clear();
        setOutputLogFunction(collectLogLine);
    }
    // The log function outlives the fixture object, so it is taken out again before another test
    // can log through it.
    void TearDown() override { setOutputLogFunction(nullptr); }

    // Builds the name from m_runtime without looking at XDG_RUNTIME_DIR. Tests that point the
    // variable at another folder have to spell out their private paths themselves.
    std::string privateFile(const std::string& name) const { return m_runtime + "/quillmark/" + name; }
};

class StoringFormat : public Storing, public testing::WithParamInterface<FormatRow> {
protected:
    // For the "pdf" row, folder "/x" and stem "keep" give "/x/keep.pdf".
    std::string destination(const std::string& folder, const char* stem) const
    {
        return folder + "/" + stem + "." + GetParam().name;
    }
};

// The destination folder exists, so the outcome comes from the empty result. It has a status of
// its own, with no error text, so that a caller can tell it from a failure.
TEST_P(StoringFormat, EmptyResultTouchesNoFile)
{
    std::string path = destination(m_out, "empty");
    StoreResult stored = GetParam().exporter({}, 640, 480, path, {});
    EXPECT_EQ(stored.status, StoreStatus::NothingToStore);
    EXPECT_TRUE(stored.error.empty());
    EXPECT_TRUE(folderEntries(m_out).empty());
    EXPECT_TRUE(folderEntries(m_runtime).empty()) << "not even the private directory is made";
    EXPECT_TRUE(g_logLines.empty());
}

// The folder is locked, not the file: making a scratch file or renaming one into place needs write
// permission on the folder. The file must therefore be put there before the chmod to 0555.
TEST_P(StoringFormat, UnwritableFolderReportsFailureAndChangesNothing)
{
    std::string locked = m_folder.file("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    std::string existing = destination(locked, "keep");
    writeFile(existing, "precious");
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    // Root writes anywhere: the export then runs as an ordinary user in a child process.
    bool dropRights = geteuid() == 0;
    if (dropRights) {
        // The ordinary user must be able to pass through the test folder to reach "locked", and
        // must be able to make the private directory in the runtime folder; otherwise the export
        // could fail for another reason than the one tested.
        ASSERT_EQ(chmod(m_folder.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(m_runtime.c_str(), 0777), 0);
    }
    std::vector<TraceResult> result = stackedSceneResult();
    // Dropping the user's rights cannot be undone, so it happens in a child, which reports through
    // its exit code: 10 for rights not dropped, 1 for an export that did not fail, 2 for a wrong
    // error text, 0 for success.
    int code = runInChild([&]() {
        // The group goes first, because after setuid the process no longer has the right to change
        // its group.
        if (dropRights && (setgid(65534) != 0 || setuid(65534) != 0)) {
            return 10;
        }
        // Replacing a file and making a new one are both tried, and both must name the path as
        // given, not that of a scratch file.
        for (const std::string& path : {existing, destination(locked, "new")}) {
            StoreResult stored = GetParam().exporter(result, kSceneWidth, kSceneHeight, path, {});
            if (stored.status != StoreStatus::Failed) {
                return 1;
            }
            if (stored.error != path + ": " + std::strerror(EACCES)) {
                std::fprintf(stderr, "error text: %s\n", stored.error.c_str());
                return 2;
            }
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
    // The single entry shows that neither the "new" file nor a scratch file was made.
    EXPECT_EQ(folderEntries(locked), (std::vector<std::string>{"keep." + std::string(GetParam().name)}));
    EXPECT_EQ(readFile(existing), "precious");
}

// Makes the write fail part-way instead of at the open, when some bytes are already on disk. The
// limit would also hit the test program's own files, so it is set in a child process.
TEST_P(StoringFormat, FileSizeLimitKeepsTheExistingFile)
{
    std::string path = destination(m_out, "drawing");
    writeFile(path, "precious");
    std::vector<TraceResult> result = largeResult();
    int code = runInChild([&]() {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write return EFBIG, which the export can report.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {2048, 2048};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 10;
        }
        StoreResult stored = GetParam().exporter(result, 640, 480, path, {});
        if (stored.status != StoreStatus::Failed) {
            return 1;
        }
        // Just the system's reason is looked for; the path in front of it is left unchecked here.
        return stored.error.find(std::strerror(EFBIG)) != std::string::npos ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(path), "precious");
    EXPECT_EQ(folderEntries(m_out), (std::vector<std::string>{"drawing." + std::string(GetParam().name)}))
        << "no scratch file is left behind";
    for (const std::string& name : folderEntries(m_runtime + "/quillmark")) {
        // Accepts "tmp." followed by a part without a further dot. "tmp.svg" passes, while
        // "tmp.svg.x1" has a dot at index 7, found by the search from index 4, and counts as a
        // left-over scratch file.
        EXPECT_EQ(name.rfind("tmp.", 0), 0u) << "left in the private directory: " << name;
        EXPECT_EQ(name.find('.', 4), std::string::npos) << "left in the private directory: " << name;
    }
}

// The folder "missing" is never created, so the system's reason is ENOENT, and the message must
// begin with the destination as the caller wrote it.
TEST_P(StoringFormat, MissingFolderReportsThePathAndReason)
{
    std::string path = destination(m_folder.file("missing"), "drawing");
    StoreResult stored = GetParam().exporter(stackedSceneResult(), kSceneWidth, kSceneHeight, path, {});
    EXPECT_EQ(stored.status, StoreStatus::Failed);
    EXPECT_EQ(stored.error, path + ": " + std::strerror(ENOENT));
}

// The large result goes first so that a smaller second export written over it without truncation
// would leave a tail. The comparison with a file written afresh would show that tail.
TEST_P(StoringFormat, SecondExportReplacesTheFirst)
{
    std::string path = destination(m_out, "drawing");
    ASSERT_EQ(GetParam().exporter(largeResult(), 640, 480, path, {}).status, StoreStatus::Stored);
    std::string first = readFile(path);
    ASSERT_EQ(GetParam().exporter(stackedSceneResult(), kSceneWidth, kSceneHeight, path, {}).status,
              StoreStatus::Stored);
    std::string second = readFile(path);
    // Without this difference the test could pass even if the second export had done nothing.
    EXPECT_NE(first, second);
    // The name has no extension, so the bytes are also shown not to depend on the destination's
    // name.
    ASSERT_EQ(GetParam().exporter(stackedSceneResult(), kSceneWidth, kSceneHeight, m_out + "/again", {}).status,
              StoreStatus::Stored);
    EXPECT_EQ(readFile(m_out + "/again"), second) << "the same result gives the same bytes";
    EXPECT_EQ(folderEntries(m_out).size(), 2u);
}

// The last argument names each instance after its format, so a failure reads "/svg" instead of a
// bare index.
INSTANTIATE_TEST_SUITE_P(Formats, StoringFormat,
                         testing::Values(FormatRow{"pdf", exportPDF}, FormatRow{"ai", exportAI},
                                         FormatRow{"svg", exportSVG}, FormatRow{"dxf", exportDXF}),
                         [](const testing::TestParamInfo<FormatRow>& info) { return std::string(info.param.name); });

// The page size in each row belongs to its golden file: changing the scene or the size means
// renewing that file too.
TEST_F(Storing, SvgAndDxfGoThroughTheirTemporaryFile)
{
    struct Row {
        Exporter exporter;
        std::vector<TraceResult> result;
        int width, height;
        const char* golden;
        const char* temporary;
    };
    for (const Row& row : {Row{exportSVG, svgGoldenResult(), 12, 10, "golden/two_layers.svg", "tmp.svg"},
                           Row{exportDXF, dxfGoldenResult(), 640, 480, "golden/outlines.dxf", "tmp.dxf"}}) {
        // Both rows run in one fixture, so the first row's lines would otherwise still be there in
        // the second.
        g_logLines.clear();
        std::string path = m_out + "/drawing";
        StoreResult stored = row.exporter(row.result, row.width, row.height, path, {});
        ASSERT_EQ(stored.status, StoreStatus::Stored) << stored.error;
        std::string expected = readFile(testDataPath(row.golden));
        EXPECT_EQ(readFile(path), expected);
        EXPECT_EQ(readFile(privateFile(row.temporary)), expected);
        // The order matters: the private copy is logged first, then the destination.
        EXPECT_EQ(g_logLines, (std::vector<std::string>{privateFile(row.temporary), path}));
    }
}

// The temporary file and the destination on one filesystem or on two (the runtime folder of a desktop
// session is a memory filesystem): both hold the bytes, no scratch file stays behind, and a later
// export through the same temporary file leaves the earlier destination as it was.
TEST_F(Storing, TemporaryFileAndDestinationOnOneOrTwoFilesystems)
{
    // Declared outside the loop so that the folder outlives both rounds.
    ScratchFolder memoryFolder("/dev/shm");
    std::vector<std::string> stored;
    for (bool sameFilesystem : {true, false}) {
        SCOPED_TRACE(sameFilesystem ? "same filesystem" : "runtime folder on another filesystem");
        std::string runtime
            = sameFilesystem ? m_folder.file("runtime-" + std::to_string(sameFilesystem)) : memoryFolder.path();
        struct stat runtimeStat, outStat;
        // The device numbers are compared only after both stat calls have succeeded. Equal numbers
        // mean one filesystem, which the first round has already covered.
        if (!sameFilesystem
            && (runtime.empty() || stat(runtime.c_str(), &runtimeStat) != 0 || stat(m_out.c_str(), &outStat) != 0
                || runtimeStat.st_dev == outStat.st_dev)) {
            continue; // no second filesystem on this machine
        }
        // The result is ignored on purpose: in the second round the folder already exists and
        // mkdir merely fails with EEXIST.
        mkdir(runtime.c_str(), 0700);
        // Set anew in each round, so the check of the private folder below also shows that the
        // export looks the variable up again instead of keeping the first value.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        std::string first = m_out + "/first-" + std::to_string(sameFilesystem) + ".dxf";
        std::string second = m_out + "/second-" + std::to_string(sameFilesystem) + ".dxf";
        ASSERT_EQ(exportDXF(dxfGoldenResult(), 640, 480, first).status, StoreStatus::Stored);
        std::string firstBytes = readFile(testDataPath("golden/outlines.dxf"));
        std::vector<TraceResult> other = stackedSceneResult();
        // This rewrites tmp.dxf. If the first destination shared its inode with that file and the
        // bytes were changed in place, the first drawing would change with it.
        ASSERT_EQ(exportDXF(other, kSceneWidth, kSceneHeight, second).status, StoreStatus::Stored);
        std::string secondBytes = buildDxfText(other, kSceneWidth, kSceneHeight);
        EXPECT_EQ(readFile(first), firstBytes);
        EXPECT_EQ(readFile(second), secondBytes);
        EXPECT_EQ(readFile(runtime + "/quillmark/tmp.dxf"), secondBytes);
        EXPECT_EQ(folderEntries(runtime + "/quillmark"), std::vector<std::string>{"tmp.dxf"});
        // Cuts off the folder and its slash, leaving names such as "first-1.dxf" and
        // "second-1.dxf" for the round with sameFilesystem true.
        stored.insert(stored.end(), {first.substr(m_out.size() + 1), second.substr(m_out.size() + 1)});
    }
    // The rounds add first-1, second-1, first-0, second-0, while the folder listing is expected in
    // name order.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(folderEntries(m_out), stored);
}

// A folder that passes its group on to new files (set-group-ID) gets the exported file in that
// group, as any file made there, also when the temporary file lies on the same filesystem.
TEST_F(Storing, FolderThatPassesItsGroupOnGivesItToTheExport)
{
    const std::string shared = m_out + "/shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0775), 0);
    // The group must differ from the process's own, or a file that ignored the folder's group
    // would pass unnoticed.
    const gid_t otherGroup = getegid() == 65534 ? 0 : 65534;
    if (chown(shared.c_str(), static_cast<uid_t>(-1), otherGroup) != 0) {
        GTEST_SKIP() << "this user cannot give a folder to another group";
    }
    // The set-group-ID bit (02000) needs its own chmod: mkdir filters its mode through the umask
    // and on Linux does not take this bit from it.
    ASSERT_EQ(chmod(shared.c_str(), 02775), 0);
    for (const char* name : {"drawing.dxf", "drawing.svg"}) {
        const std::string path = shared + "/" + name;
        const bool dxf = std::string(name).find(".dxf") != std::string::npos;
        ASSERT_EQ(
            (dxf ? exportDXF(dxfGoldenResult(), 640, 480, path) : exportSVG(svgGoldenResult(), 12, 10, path)).status,
            StoreStatus::Stored);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The folder's group is applied when a file is created in it. A file made elsewhere and
        // then linked or renamed into the folder keeps the group it had, which is what this
        // catches.
        EXPECT_EQ(st.st_gid, otherGroup) << name;
        EXPECT_EQ(readFile(path), readFile(testDataPath(dxf ? "golden/outlines.dxf" : "golden/two_layers.svg")));
    }
}

// Rendering twice must give equal bytes, since the files are compared with a separate rendering. A
// creation date in the document would break that as soon as the clock moved on.
TEST_F(Storing, PdfAndAiHoldTheSameDeterministicBytes)
{
    std::vector<unsigned char> bytes = renderResultPdf(stackedSceneResult(), kSceneWidth, kSceneHeight);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(renderResultPdf(stackedSceneResult(), kSceneWidth, kSceneHeight), bytes);
    ASSERT_EQ(exportPDF(stackedSceneResult(), kSceneWidth, kSceneHeight, m_out + "/a.pdf").status, StoreStatus::Stored);
    ASSERT_EQ(exportAI(stackedSceneResult(), kSceneWidth, kSceneHeight, m_out + "/a.ai").status, StoreStatus::Stored);
    std::string expected(bytes.begin(), bytes.end());
    EXPECT_EQ(readFile(m_out + "/a.pdf"), expected);
    EXPECT_EQ(readFile(m_out + "/a.ai"), expected);
    EXPECT_EQ(expected.find("CreationDate"), std::string::npos);
}

// Zero and negative sizes both make the renderer return no bytes. The export must turn that into a
// failure with a text, not into an empty file.
TEST_F(Storing, PageWithoutAreaIsReportedAndStoresNothing)
{
    EXPECT_TRUE(renderResultPdf(stackedSceneResult(), 0, 150).empty());
    EXPECT_TRUE(renderResultPdf(stackedSceneResult(), 200, -1).empty());
    StoreResult stored = exportPDF(stackedSceneResult(), 0, 150, m_out + "/a.pdf");
    EXPECT_EQ(stored.status, StoreStatus::Failed);
    EXPECT_FALSE(stored.error.empty());
    EXPECT_TRUE(folderEntries(m_out).empty());
}

// The path is an output argument: it receives the private file's name on success and is emptied
// when there is nothing to store.
TEST_F(Storing, TemporaryPdfIsReplacedAndAFailedOneLeavesNoStalePicture)
{
    std::string path;
    ASSERT_EQ(writeTemporaryPdf(stackedSceneResult(), kSceneWidth, kSceneHeight, path).status, StoreStatus::Stored);
    EXPECT_EQ(path, privateFile("tmp.pdf"));
    std::vector<unsigned char> bytes = renderResultPdf(stackedSceneResult(), kSceneWidth, kSceneHeight);
    EXPECT_EQ(readFile(path), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(g_logLines, (std::vector<std::string>{path}));

    EXPECT_EQ(writeTemporaryPdf(stackedSceneResult(), 0, 0, path).status, StoreStatus::Failed);
    // The file from the successful call above must be gone, or a reader of tmp.pdf would take the
    // earlier picture for the current one.
    EXPECT_FALSE(fileExists(privateFile("tmp.pdf")));

    EXPECT_EQ(writeTemporaryPdf({}, kSceneWidth, kSceneHeight, path).status, StoreStatus::NothingToStore);
    EXPECT_TRUE(path.empty());
}

TEST_F(Storing, PlantedLinkAtTemporaryNameIsReplacedNotFollowed)
{
    // This call makes the private directory, which has to exist before the link can be planted in
    // it; an empty result means failure.
    ASSERT_FALSE(privateTemporaryDirectory().empty());
    std::string victim = m_folder.file("victim");
    writeFile(victim, "victim");
    ASSERT_EQ(symlink(victim.c_str(), privateFile("tmp.svg").c_str()), 0);
    ASSERT_EQ(exportSVG(svgGoldenResult(), 12, 10, m_out + "/a.svg").status, StoreStatus::Stored);
    EXPECT_EQ(readFile(victim), "victim");
    struct stat st;
    // lstat looks at the name itself. stat would follow a surviving link to the victim, also a
    // regular file, and the check would pass wrongly.
    ASSERT_EQ(lstat(privateFile("tmp.svg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readFile(m_out + "/a.svg"), readFile(testDataPath("golden/two_layers.svg")));
}

TEST_F(Storing, ReplacedFileKeepsItsModeAndNewFileFollowsTheUmask)
{
    // A new file asks for 0666, and 0666 less 027 is 0640.
    mode_t previous = umask(027);
    std::string fresh = m_out + "/fresh";
    std::string kept = m_out + "/kept";
    writeFile(kept, "old");
    // 0604 is picked because the umask would turn it into 0600 and a new file gets 0640, so
    // neither route can produce it by accident. chmod itself is not subject to the umask.
    ASSERT_EQ(chmod(kept.c_str(), 0604), 0);
    EXPECT_EQ(storeBytesAtomically(fresh, "new", 3).status, StoreStatus::Stored);
    EXPECT_EQ(storeBytesAtomically(kept, "new", 3).status, StoreStatus::Stored);
    // The umask belongs to the whole process, so it is put back before the checks, which may leave
    // the test early.
    umask(previous);
    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(readFile(kept), "new");
}

// On one filesystem a new SVG or DXF is a second name of the private copy; that copy must not carry
// the mode of the file an earlier export replaced.
TEST_F(Storing, NewFileAfterAnExportOverAnotherModeFollowsTheUmask)
{
    struct Row {
        const char* name;
        Exporter exporter;
        mode_t earlierMode;
    };
    const mode_t previous = umask(022);
    // Both earlier modes differ from the expected 0644: 0666 adds write bits and 0755 adds execute
    // bits, so either one carried over to the new file would show.
    for (const Row& row : {Row{"svg", exportSVG, 0666}, Row{"svg", exportSVG, 0755}, Row{"dxf", exportDXF, 0666},
                           Row{"dxf", exportDXF, 0755}}) {
        SCOPED_TRACE(std::string(row.name) + " after an export over a file of mode 0"
                     + std::to_string(row.earlierMode));
        // std::to_string writes decimal, so 0666 gives "earlier-438.svg" and 0755 gives
        // "earlier-493.svg". The number keeps the two rows of a format from sharing files, which
        // would make "fresh" an existing file.
        const std::string earlier = m_out + "/earlier-" + std::to_string(row.earlierMode) + "." + row.name;
        const std::string fresh = m_out + "/fresh-" + std::to_string(row.earlierMode) + "." + row.name;
        writeFile(earlier, "old");
        ASSERT_EQ(chmod(earlier.c_str(), row.earlierMode), 0);
        ASSERT_EQ(row.exporter(stackedSceneResult(), kSceneWidth, kSceneHeight, earlier, {}).status,
                  StoreStatus::Stored);
        ASSERT_EQ(row.exporter(stackedSceneResult(), kSceneWidth, kSceneHeight, fresh, {}).status, StoreStatus::Stored);
        struct stat st;
        ASSERT_EQ(stat(earlier.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, row.earlierMode) << "a replaced file keeps its mode";
        ASSERT_EQ(stat(fresh.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << "a new file gets 0666 less the umask";
        EXPECT_EQ(readFile(fresh), readFile(earlier));
    }
    umask(previous);
}

// Mounts a memory filesystem of `bytes` at `folder` in a mount namespace of this process alone (made
// through a user namespace, so no privilege is needed); false where the system allows neither.
bool mountSmallFolder(const std::string& folder, size_t bytes)
{
    // Both ids are read before unshare, because in the new user namespace they are unmapped and
    // would read as the overflow id.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return false;
    }
    // The kernel lets an unprivileged process write gid_map only after setgroups has been denied,
    // so this line must stay ahead of it.
    writeFile("/proc/self/setgroups", "deny");
    // With uid 1000 this writes "0 1000 1": id 0 inside stands for id 1000 outside, for a range of
    // one id.
    writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    // The mounts are made private first, so that the new one does not spread to another namespace.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount("none", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
}

// When the private copy cannot be written, the export still reaches its destination, and the copy an
// earlier export left there (which shows another result) is removed.
TEST_F(Storing, TemporaryCopyThatCannotBeWrittenStillStoresTheDestination)
{
    enum class Blocker { DirectoryInItsPlace, FullFolder };
    struct Row {
        const char* name;
        Blocker blocker;
        Exporter exporter;
        const char* temporary;
        // Points to the builder of the expected text. Default arguments do not pass through a
        // function pointer, so the call below has to give the settings explicitly.
        std::string (*text)(const std::vector<TraceResult>&, int32_t, int32_t, const OutputSettings&);
    };
    for (const Row& row :
         {Row{"svg, a folder at tmp.svg", Blocker::DirectoryInItsPlace, exportSVG, "tmp.svg", buildSvgText},
          Row{"dxf, a folder at tmp.dxf", Blocker::DirectoryInItsPlace, exportDXF, "tmp.dxf", buildDxfText},
          Row{"svg, a full private folder", Blocker::FullFolder, exportSVG, "tmp.svg", buildSvgText},
          Row{"dxf, a full private folder", Blocker::FullFolder, exportDXF, "tmp.dxf", buildDxfText}}) {
        SCOPED_TRACE(row.name);
        // "tmp.svg" without its first three characters is ".svg", so the first row writes
        // "drawing-0.svg". Blocker and extension together keep the four rows apart in the shared
        // folder.
        const std::string path = m_out + "/drawing-" + std::to_string(static_cast<int>(row.blocker))
            + std::string(row.temporary).substr(3);
        const std::vector<TraceResult> large = largeResult();
        const std::string runtime = m_folder.file(std::string("runtime-") + row.name);
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        // Exit codes: 77 when the small filesystem cannot be made, 1 and 2 when the setup fails, 3
        // when the export fails, 4 when its bytes are wrong, 5 when the private folder holds
        // something unexpected.
        const int code = runInChild([&]() {
            // The size has to lie between the two results: the stacked scene's copy must fit,
            // while the large result's must not.
            if (row.blocker == Blocker::FullFolder && !mountSmallFolder(runtime, 16384)) {
                return 77;
            }
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            // Leaves the earlier copy whose removal is tested, and shows that the private folder
            // worked before it was blocked.
            if (row.exporter(stackedSceneResult(), kSceneWidth, kSceneHeight, m_out + "/earlier", {}).status
                != StoreStatus::Stored) {
                return 1;
            }
            if (row.blocker == Blocker::DirectoryInItsPlace) {
                const std::string blocker = runtime + "/quillmark/" + row.temporary;
                // The unlink also proves that the earlier export did leave a copy under this name.
                if (unlink(blocker.c_str()) != 0 || mkdir(blocker.c_str(), 0700) != 0) {
                    return 2;
                }
                // A folder with something in it cannot be removed by a plain rmdir either, so the
                // name stays blocked.
                writeFile(blocker + "/inside", "keeps the folder from being replaced");
            }
            const StoreResult stored = row.exporter(large, 640, 480, path, {});
            if (stored.status != StoreStatus::Stored) {
                std::fprintf(stderr, "%s\n", stored.error.c_str());
                return 3;
            }
            if (readFile(path) != row.text(large, 640, 480, {})) {
                return 4;
            }
            const std::vector<std::string> left = folderEntries(runtime + "/quillmark");
            // In the full folder nothing may remain, neither the earlier copy nor a half-written
            // one. In the other case the blocking folder itself is the one entry allowed.
            const bool copyRemoved
                = row.blocker == Blocker::FullFolder ? left.empty() : left == std::vector<std::string>{row.temporary};
            return copyRemoved ? 0 : 5;
        });
        if (code == 77) {
            std::printf("no memory filesystem of a set size can be made here: row '%s' not run\n", row.name);
            continue;
        }
        EXPECT_EQ(code, 0);
    }
}

// The new bytes must arrive in the file the link points to, and the link must remain a link, which
// lstat can tell and stat cannot.
TEST_F(Storing, LinkAtDestinationHasItsTargetReplaced)
{
    std::string target = m_out + "/target.svg";
    std::string link = m_out + "/link.svg";
    writeFile(target, "old");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(exportSVG(svgGoldenResult(), 12, 10, link).status, StoreStatus::Stored);
    EXPECT_EQ(readFile(target), readFile(testDataPath("golden/two_layers.svg")));
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Two processes exporting at once share the temporary "tmp.svg"; each destination must still get its
// own result.
TEST_F(Storing, ConcurrentExportsThroughTheSameTemporaryFileKeepTheirOwnContent)
{
    // The two results differ in colour and shape: index 0 has red 0 and a point at x = 1, index 1
    // has red 100 and a point at x = 2. Bytes taken from the other process would therefore show.
    auto resultOf = [](int index) {
        TraceResult layer;
        layer.nRed = index * 100;
        TracePath path;
        path.nIndex = 1;
        path.curves.push_back({1, 1, {0, 0}, {}, {}});
        path.curves.push_back({2, 2, {static_cast<float>(index + 1), 0}, {0, 5}, {}});
        layer.paths.push_back(path);
        return std::vector<TraceResult>{layer};
    };
    std::vector<pid_t> children;
    for (int index = 0; index < 2; ++index) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string path = m_out + "/out" + std::to_string(index) + ".svg";
            // A single export could finish before the other process starts; sixty rounds make it
            // likely that the two overlap on the shared file.
            for (int round = 0; round < 60; ++round)
                if (exportSVG(resultOf(index), 10, 10, path).status != StoreStatus::Stored)
                    _exit(1);
            // Ends the child here, without going on through the rest of the copied test or running
            // the test program's exit handlers a second time.
            _exit(0);
        }
        children.push_back(child);
    }
    // Waiting starts after both children have been forked; waiting inside the first loop would run
    // them one after the other.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int index = 0; index < 2; ++index) {
        const std::string expected = m_out + "/expected" + std::to_string(index) + ".svg";
        // The expected files are written once both children have ended, so nothing competes for
        // the temporary file any more.
        ASSERT_EQ(exportSVG(resultOf(index), 10, 10, expected).status, StoreStatus::Stored);
        EXPECT_EQ(readFile(m_out + "/out" + std::to_string(index) + ".svg"), readFile(expected));
    }
}

} // namespace
