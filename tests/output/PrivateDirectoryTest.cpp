// The private temporary directory: made with mode 0700, narrowed when wider, refused when it is a
// link, not a directory or another user's; once a process ends it holds little.
#include "FileStore.h"
#include "OutputFixtures.h"
#include "VectorOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exercises the folder that exports use for their working copies, by pointing the environment at a
// fresh scratch folder and checking what appears there. Each fixture test sets XDG_RUNTIME_DIR
// anew, so one that unsets it does not disturb the next. The tests cover where the folder is made,
// which existing ones are accepted or refused, how a refusal reaches the export functions, and
// what stays behind after a process. A refusal shows as an empty path from
// privateTemporaryDirectory and as a Failed result whose error starts with the folder's path. A
// last test outside the fixture covers the clearing of an unusable XDG_RUNTIME_DIR.
class PrivateDirectory : public testing::Test {
protected:
    void SetUp() override
    {
        // Stops before the environment is changed if no scratch folder could be made.
        ASSERT_FALSE(m_folder.path().empty());
        setenv("XDG_RUNTIME_DIR", m_folder.path().c_str(), 1);
        m_expected = m_folder.file("quillmark");
    }
    mode_t modeOf(const std::string& path) const
    {
        struct stat st;
        // lstat reports a link as itself instead of its target; a missing path gives 0, which
        // matches no expected mode.
        return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    }

    ScratchFolder m_folder;
    std::string m_expected;
};

TEST_F(PrivateDirectory, IsMadeInTheRuntimeDirectoryWithMode0700)
{
    EXPECT_EQ(privateTemporaryDirectory(), m_expected + "/");
    EXPECT_TRUE(S_ISDIR(modeOf(m_expected)));
    // The mask drops the file type bits and keeps the permission bits with the set-id and sticky
    // bits, so those must be clear as well.
    EXPECT_EQ(modeOf(m_expected) & 07777, 0700u);
    EXPECT_EQ(privateTemporaryDirectory(), m_expected + "/") << "an existing one is used again";
}

TEST_F(PrivateDirectory, FallsBackToTheCacheFolderAndMakesIt)
{
    unsetenv("XDG_RUNTIME_DIR");
    // This test makes neither home nor .cache, so the missing parents have to be made along with
    // the folder itself.
    std::string cache = m_folder.file("home/.cache");
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    EXPECT_EQ(privateTemporaryDirectory(), cache + "/quillmark/");
    EXPECT_EQ(modeOf(cache + "/quillmark") & 07777, 0700u);

    // With both variables unset the path is built from HOME, with .cache added.
    unsetenv("XDG_CACHE_HOME");
    setenv("HOME", m_folder.file("other").c_str(), 1);
    EXPECT_EQ(privateTemporaryDirectory(), m_folder.file("other/.cache/quillmark/"));
}

TEST_F(PrivateDirectory, WiderModeIsNarrowed)
{
    ASSERT_EQ(mkdir(m_expected.c_str(), 0700), 0);
    // mkdir's mode is cut by the umask, so chmod is needed to be sure of 0777.
    ASSERT_EQ(chmod(m_expected.c_str(), 0777), 0);
    EXPECT_EQ(privateTemporaryDirectory(), m_expected + "/");
    EXPECT_EQ(modeOf(m_expected) & 07777, 0700u);
}

TEST_F(PrivateDirectory, LinkOrFileInItsPlaceIsRefused)
{
    std::string elsewhere = m_folder.file("elsewhere");
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), m_expected.c_str()), 0);
    EXPECT_EQ(privateTemporaryDirectory(), "");
    // Narrowing through the link would have changed the target to 0700; its 0755 shows that it was
    // left alone.
    EXPECT_EQ(modeOf(elsewhere) & 07777, 0755u);
    // The destination itself could be written, so the failure comes from the private folder alone,
    // and the error must begin with that folder's path.
    StoreResult stored = exportSVG(svgGoldenResult(), 12, 10, m_folder.file("a.svg"));
    EXPECT_EQ(stored.status, StoreStatus::Failed);
    EXPECT_EQ(stored.error.rfind(m_expected + ": ", 0), 0u) << stored.error;
    EXPECT_TRUE(folderEntries(elsewhere).empty());
    EXPECT_FALSE(fileExists(m_folder.file("a.svg")));

    // unlink removes the link and not its target, which frees the name for the plain file tried
    // next.
    ASSERT_EQ(unlink(m_expected.c_str()), 0);
    writeFile(m_expected, "a file");
    EXPECT_EQ(privateTemporaryDirectory(), "");
}

TEST_F(PrivateDirectory, AnotherUsersDirectoryIsRefused)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "handing a directory to another user needs root";
    }
    ASSERT_EQ(mkdir(m_expected.c_str(), 0700), 0);
    // The mode is already 0700, so only the owner can be the reason for refusal, even though root
    // could write there.
    ASSERT_EQ(chown(m_expected.c_str(), 65534, 65534), 0);
    EXPECT_EQ(privateTemporaryDirectory(), "");
    std::string path;
    StoreResult stored = writeTemporaryPdf(stackedSceneResult(), kSceneWidth, kSceneHeight, path);
    EXPECT_EQ(stored.status, StoreStatus::Failed);
    EXPECT_EQ(stored.error, m_expected + ": belongs to another user");
}

// Export after export the private folder keeps the display's PDF and the SVG and DXF copies no larger
// than kKeptPrivateCopyBytes, so that is all a process leaves there when it ends; a larger export
// removes the older copy, and no destination is a second name of a copy.
TEST_F(PrivateDirectory, HoldsOnlyTheDisplayAndSmallCopiesWhenAProcessEnds)
{
    std::vector<TracePath> circles;
    for (int i = 0; i < 12000; ++i) {
        // Centres repeat every 1200 circles and radii every 17, so no two of the 12000 are the
        // same. The largest radius is 19, which keeps all of them inside the 640 by 480 page.
        circles.push_back(circle(20 + i % 400, 20 + i % 300, 3 + i % 17, true));
    }
    const std::vector<TraceResult> large = {layer(1, 2, 3, circles)};
    const std::vector<TraceResult> small = stackedSceneResult();
    struct Row {
        const char* name;
        const std::vector<TraceResult>* result;
        std::vector<std::string> left;
    };
    const std::string out = m_folder.file("out");
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    // The order of the rows matters, as they share one folder: the last one has to find the small
    // copies of the row before and remove them.
    for (const Row& row : {Row{"large", &large, {"tmp.pdf"}}, Row{"small", &small, {"tmp.dxf", "tmp.pdf", "tmp.svg"}},
                           Row{"large after small", &large, {"tmp.pdf"}}}) {
        SCOPED_TRACE(row.name);
        // A child process does the storing, so the folder is examined after that process has
        // ended. The display PDF comes from the small scene in each row, which is why tmp.pdf is
        // always left.
        const int code = runInChild([&]() {
            std::string shown;
            const bool stored = exportSVG(*row.result, 640, 480, out + "/drawing.svg").status == StoreStatus::Stored
                && exportDXF(*row.result, 640, 480, out + "/drawing.dxf").status == StoreStatus::Stored
                && writeTemporaryPdf(small, kSceneWidth, kSceneHeight, shown).status == StoreStatus::Stored;
            return stored ? 0 : 1;
        });
        ASSERT_EQ(code, 0);
        EXPECT_EQ(folderEntries(m_expected), row.left);
        for (const std::string& name : row.left) {
            struct stat st;
            ASSERT_EQ(stat((m_expected + "/" + name).c_str(), &st), 0);
            EXPECT_LE(static_cast<size_t>(st.st_size), kKeptPrivateCopyBytes) << name;
        }
        for (const char* name : {"drawing.svg", "drawing.dxf"}) {
            struct stat st;
            ASSERT_EQ(stat((out + "/" + name).c_str(), &st), 0);
            // A hard link to a private copy would raise the count to 2, and a later write to the
            // copy would then change the user's drawing.
            EXPECT_EQ(st.st_nlink, 1u) << name << " is no second name of a private copy";
        }
    }
}

} // namespace

namespace {

// A runtime folder named relatively, or one that does not exist, is dropped before Qt starts, so that
// Qt neither makes it in the working folder nor warns about it.
TEST(UnusableRuntimeFolder, RelativeOrMissingFolderUnsetOthersKept)
{
    ScratchFolder folder;
    const struct {
        const char* name;
        std::string value;
        bool kept;
    } cases[] = {
        {"Relative", "run/user", false},
        {"Missing", folder.file("absent"), false},
        {"AFileNotAFolder", folder.file("file"), false},
        {"Existing", folder.path(), true},
    };
    // The file must exist before the loop, or its case would only test a missing path again.
    std::FILE* made = std::fopen(folder.file("file").c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    for (const auto& c : cases) {
        // Set again for each case, because the case before may have removed the variable.
        setenv("XDG_RUNTIME_DIR", c.value.c_str(), 1);
        ignoreUnusableRuntimeFolder();
        const char* left = std::getenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(left != nullptr, c.kept) << c.name;
        if (left != nullptr)
            EXPECT_EQ(std::string(left), c.value) << c.name;
    }
    // The scratch folder's path should not stay in the environment for tests that run later.
    unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
