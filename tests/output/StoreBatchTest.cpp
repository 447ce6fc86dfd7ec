// A batch of stores: no destination takes its new bytes before the batch commits, and a batch that
// ends without committing, or whose commit fails, leaves every destination as it was.
#include "FileStore.h"
#include "OutputFixtures.h"
#include "VectorOutput.h"
#include "VectorText.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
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
    // Names in the destination folder with what each holds, so left-over scratch files show.
    std::vector<std::string> outContents() const
    {
        std::vector<std::string> contents;
        for (const std::string& name : folderEntries(m_out)) {
            contents.push_back(name + ": " + readFile(m_out + "/" + name));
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

} // namespace
