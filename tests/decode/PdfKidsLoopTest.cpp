// A PDF whose page tree leads back into itself is refused before the PDF library opens it: the
// library walks such a tree without end.
#include "CGContextAPI.h"
#include "DecodeTestFiles.h"
#include "PdfFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const QByteArray kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const QByteArray kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 30 20] /Contents 4 0 R >>";
const QByteArray kContent = "<< /Length 20 >>\nstream\n1 0 0 rg 0 0 9 9 re f\nendstream";

QByteArray pagesWithKids(const QByteArray& kids)
{
    return "<< /Type /Pages /Kids " + kids + " /Count 1 >>";
}

// A compressed object stream holding `object` as object `number`.
QByteArray objectStream(int number, const QByteArray& object)
{
    const QByteArray header = QByteArray::number(number) + " 0 ";
    const QByteArray data = qCompress(header + object).mid(4); // without Qt's length in front: zlib's data
    return "<< /Type /ObjStm /N 1 /First " + QByteArray::number(header.size()) + " /Length "
        + QByteArray::number(data.size()) + " /Filter /FlateDecode >>\nstream\n" + data + "\nendstream";
}

struct KidsCase {
    const char* name;
    QByteArray pdf;
    bool loops;
};

std::vector<KidsCase> kidsCases()
{
    const QByteArray selfLoop = pagesWithKids("[2 0 R]");
    return {
        {"OnePage", pdfOfObjects({kCatalog, pagesWithKids("[3 0 R]"), kPage, kContent}), false},
        {"PagesListItself", pdfOfObjects({kCatalog, selfLoop, kPage, kContent}), true},
        {"TwoLevelsLeadBack",
         pdfOfObjects({kCatalog, pagesWithKids("[5 0 R]"), kPage, kContent,
                       "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 2 0 R] /Count 1 >>"}),
         true},
        {"KidsByReferenceToAnArray", pdfOfObjects({kCatalog, pagesWithKids("5 0 R"), kPage, kContent, "[2 0 R]"}),
         true},
        {"LoopBesideAPage",
         pdfOfObjects({kCatalog, pagesWithKids("[5 0 R 3 0 R]"), kPage, kContent, pagesWithKids("[5 0 R]")}), true},
        {"SharedKidIsNoLoop",
         pdfOfObjects({kCatalog, pagesWithKids("[5 0 R 6 0 R]"), kPage, kContent, pagesWithKids("[3 0 R]"),
                       pagesWithKids("[3 0 R]")}),
         false},
        {"LoopThroughAnObjectStream",
         pdfOfObjects({kCatalog, pagesWithKids("[6 0 R]"), kPage, kContent, objectStream(6, pagesWithKids("[2 0 R]"))}),
         true},
        {"TreeThroughAnObjectStream",
         pdfOfObjects({kCatalog, pagesWithKids("[6 0 R]"), kPage, kContent, objectStream(6, pagesWithKids("[3 0 R]"))}),
         false},
        // An update appended to the file defines object 2 again: the file's table may point at either
        // definition, so a loop through any of them counts.
        {"UpdateAfterALoop",
         pdfOfObjects({kCatalog, selfLoop, kPage, kContent}) + "2 0 obj\n" + pagesWithKids("[3 0 R]") + "\nendobj\n",
         true},
        {"UpdateMakesALoop",
         pdfOfObjects({kCatalog, pagesWithKids("[3 0 R]"), kPage, kContent}) + "2 0 obj\n" + selfLoop + "\nendobj\n",
         true},
        {"FormFieldsLeadBack",
         pdfOfObjects({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>", pagesWithKids("[3 0 R]"),
                       kPage, kContent, "<< /T (a) /Kids [6 0 R] >>", "<< /T (b) /Parent 5 0 R /Kids [5 0 R] >>"}),
         true},
        // The catalog's "endobj" damaged, so that the looping object follows stray bytes; the library
        // finds it by its offset all the same.
        {"AfterADamagedEnd",
         pdfOfObjects({kCatalog, selfLoop, kPage, kContent})
             .replace("endobj\n2 0 obj",
                      "endob\xff\xff"
                      "2 0 obj"),
         true},
        // Names may be written with #xx escapes, and comments stand for white space.
        {"NameWithEscapes", pdfOfObjects({kCatalog, "<< /Type /Pages /K#69ds [2 0 R] /Count 1 >>", kPage, kContent}),
         true},
        {"Comments", pdfOfObjects({kCatalog, "<< /Kids % the kids\n[2 0 % self\nR] >>", kPage, kContent}), true},
        {"ObjectStreamNamedWithEscapes",
         pdfOfObjects({kCatalog, pagesWithKids("[6 0 R]"), kPage, kContent,
                       objectStream(6, pagesWithKids("[6 0 R]")).replace("/ObjStm", "/Obj#53tm")}),
         true},
        {"NotAPdf", QByteArray("2 0 obj << /Kids [2 0 R"), true},
        {"Empty", QByteArray(), false},
    };
}

class PdfKids : public ::testing::TestWithParam<KidsCase> {};

TEST_P(PdfKids, LoopFoundWhereverItIs)
{
    const KidsCase& c = GetParam();
    EXPECT_EQ(pdfKidsLoop(reinterpret_cast<const unsigned char*>(c.pdf.constData()), size_t(c.pdf.size())), c.loops);
}

INSTANTIATE_TEST_SUITE_P(Pdf, PdfKids, ::testing::ValuesIn(kidsCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Through the decoder: refused with a reason, where the library alone does not come back.
TEST(PdfKidsLoop, LoopingPageTreeIsRefusedAndTheSameTreeWithoutTheLoopRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    DecodedImage decoded;
    DecodeError error;
    ASSERT_TRUE(writeBytes(path, pdfOfObjects({kCatalog, pagesWithKids("[3 0 R]"), kPage, kContent})));
    EXPECT_TRUE(readImageFile(path, decoded, error)) << error.logText.toStdString();
    ASSERT_TRUE(writeBytes(path, pdfOfObjects({kCatalog, pagesWithKids("[2 0 R]"), kPage, kContent})));
    EXPECT_FALSE(readImageFile(path, decoded, error));
    EXPECT_EQ(error.reason.toStdString(), "not an image this program can read (damaged or incomplete)");
    EXPECT_TRUE(decoded.image.isNull());
}

} // namespace
