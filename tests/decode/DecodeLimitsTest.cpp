// The bounds put on compressed input before Qt's readers see it (SVGZ documents and PDF streams), the
// product's own bounds, and the messages that name them.
#include "CGContextAPI.h"
#include "DecodeLimits.h"
#include "DecodeTestFiles.h"
#include "PdfFile.h"
#include "SvgFile.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Checks that input which inflates or measures past a bound is refused, and that input within it
// is read. The PDF stream count and the SVG document reader are called directly with a limit of
// the test's choosing. Whole files go through readImageFile instead, which takes its bounds from
// the limits that setDecodeLimits puts in force. Those are shared by the tests of this program, so
// a test that changes them does it through LimitsForTest, which restores them when its scope ends.
constexpr int64_t kMiB = int64_t(1) << 20;

QByteArray streamObject(const QByteArray& data, const char* filter)
{
    return "<< /Length " + QByteArray::number(data.size()) + filter + " >>\nstream\n" + data + "\nendstream\n";
}

struct PdfStreamCase {
    const char* name;
    QByteArray pdf;
    int64_t limit;
    bool within;
};

// Three streams of 1 MiB against 2.5 MiB show that the sizes are summed, as one or two of them
// would fit. The last case cuts away all up to and including the first "stream" line and puts
// "endstream" there: a scan that took the tail of that word for a start would inflate 1 MiB and
// break the limit of half of one.
std::vector<PdfStreamCase> pdfStreamCases()
{
    const QByteArray ones = pdfContentInflatingTo(kMiB);
    const QByteArray threes = pdfContentInflatingTo(3 * kMiB);
    const QByteArray plain = streamObject(QByteArray(3 * kMiB, 'x'), "");
    return {
        {"NoStreams", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n", 0, true},
        {"StreamWithinTheLimit", threes, 4 * kMiB, true},
        {"StreamPastTheLimit", threes, 2 * kMiB, false},
        {"StreamsAddUp", ones + ones + ones, 2 * kMiB + kMiB / 2, false},
        {"UncompressedStreamIsNotCounted", plain, kMiB, true},
        {"EndstreamIsNoStart", "endstream\n" + ones.right(ones.size() - ones.indexOf("stream\n") - 7), kMiB / 2, true},
    };
}

class PdfStreamBound : public ::testing::TestWithParam<PdfStreamCase> {};

// The bytes need not form a whole PDF: several cases are bare stream objects with no header or
// cross-reference table.
TEST_P(PdfStreamBound, InflatedTotalAgainstLimit)
{
    const PdfStreamCase& c = GetParam();
    EXPECT_EQ(pdfStreamsInflateWithin(reinterpret_cast<const unsigned char*>(c.pdf.constData()), size_t(c.pdf.size()),
                                      c.limit),
              c.within);
}

INSTANTIATE_TEST_SUITE_P(Pdf, PdfStreamBound, ::testing::ValuesIn(pdfStreamCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The limit defaults to that of a fresh DecodeLimits, not to the one in force, so a LimitsForTest
// does not affect these tests.
SvgBytesOutcome readDocument(const QByteArray& file, QByteArray& document,
                             int64_t limit = DecodeLimits().maxSvgDocumentBytes)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return readSvgDocumentBytes(buffer, document, limit);
}

const QByteArray kSmallSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>\n");

TEST(SvgDocumentBytes, PlainDocumentAsItIs)
{
    QByteArray document;
    EXPECT_EQ(readDocument(kSmallSvg, document), SvgBytesOutcome::Read);
    EXPECT_EQ(document, kSmallSvg);
}

TEST(SvgDocumentBytes, CompressedDocumentInflated)
{
    QByteArray document;
    EXPECT_EQ(readDocument(gzipBytes(kSmallSvg), document), SvgBytesOutcome::Read);
    EXPECT_EQ(document, kSmallSvg);
}

TEST(SvgDocumentBytes, GzipMembersFollowingEachOtherAllInflated)
{
    QByteArray document;
    // The split falls inside the opening tag, so a reader that stopped after the first gzip member
    // would return only 20 bytes.
    EXPECT_EQ(readDocument(gzipBytes(kSmallSvg.left(20)) + gzipBytes(kSmallSvg.mid(20)), document),
              SvgBytesOutcome::Read);
    EXPECT_EQ(document, kSmallSvg);
}

TEST(SvgDocumentBytes, CutCompressedDataIsDamaged)
{
    const QByteArray whole = gzipSvgInflatingTo(4 * kMiB);
    // Starts non-empty to show that a failed read clears what the caller's array held before.
    QByteArray document("earlier");
    EXPECT_EQ(readDocument(whole.left(whole.size() / 2), document), SvgBytesOutcome::Damaged);
    EXPECT_TRUE(document.isEmpty());
}

TEST(SvgDocumentBytes, InflatingPastTheBoundIsTooLarge)
{
    QByteArray document;
    EXPECT_EQ(readDocument(gzipSvgInflatingTo(2 * kMiB), document, kMiB), SvgBytesOutcome::TooLarge);
    EXPECT_TRUE(document.isEmpty());
}

TEST(SvgDocumentBytes, PlainFilePastTheBoundIsTooLarge)
{
    QByteArray document;
    // The bound is inclusive: a document of exactly that many bytes is read, and one byte less of
    // room refuses it.
    EXPECT_EQ(readDocument(kSmallSvg, document, kSmallSvg.size() - 1), SvgBytesOutcome::TooLarge);
    EXPECT_TRUE(document.isEmpty());
    EXPECT_EQ(readDocument(kSmallSvg, document, kSmallSvg.size()), SvgBytesOutcome::Read);
}

TEST(SvgDocumentBytes, InflatingToJustUnderTheBoundIsRead)
{
    // The first read, under the default bound, measures the inflated length, so the edge is tested
    // to the byte without relying on the size asked of gzipSvgInflatingTo.
    const QByteArray file = gzipSvgInflatingTo(2 * kMiB);
    QByteArray inflated;
    ASSERT_EQ(readDocument(file, inflated), SvgBytesOutcome::Read);
    QByteArray document;
    EXPECT_EQ(readDocument(file, document, inflated.size()), SvgBytesOutcome::Read);
    EXPECT_EQ(document, inflated);
    EXPECT_EQ(readDocument(file, document, inflated.size() - 1), SvgBytesOutcome::TooLarge);
}

TEST(ProductDecodeLimits, AreTheBoundsTheProductPromises)
{
    const DecodeLimits product;
    // 536870911 × 4 = 2147483644 still fits below 2^31, while one pixel more would make exactly
    // 2^31. At 8 bytes a pixel the same count takes 4294967288 bytes, just under 4096 MiB.
    EXPECT_EQ(product.maxImagePixels, 536870911) << "width × height × 4 bytes fits a signed 32-bit integer";
    EXPECT_EQ(product.maxSvgDocumentBytes, 256 * kMiB);
    EXPECT_EQ(product.maxPdfInflatedBytes, 512 * kMiB);
    EXPECT_EQ(product.maxEmptyWebpCanvasPixels, int64_t(1) << 26);
    EXPECT_EQ(product.maxReaderAllocationMiB, 4096) << "8 bytes a pixel at the largest size";
    // A test program that sets none decodes with the product's.
    EXPECT_EQ(decodeLimits().maxSvgDocumentBytes, product.maxSvgDocumentBytes);
    EXPECT_EQ(decodeLimits().maxPdfInflatedBytes, product.maxPdfInflatedBytes);
    EXPECT_EQ(decodeLimits().maxImagePixels, product.maxImagePixels);
}

// Sets limits for one test and puts the previous ones back.
class LimitsForTest {
public:
    // The limits in force are copied into m_saved before the body replaces them; the other way
    // round, the destructor would restore the test's own limits.
    explicit LimitsForTest(const DecodeLimits& limits) : m_saved(decodeLimits()) { setDecodeLimits(limits); }
    ~LimitsForTest() { setDecodeLimits(m_saved); }
    // A copy would restore the saved limits a second time, at the end of its own scope.
    LimitsForTest(const LimitsForTest&) = delete;
    LimitsForTest& operator=(const LimitsForTest&) = delete;

private:
    DecodeLimits m_saved;
};

// The fields not named here keep the product's values.
DecodeLimits limitsOf(int64_t svgBytes, int64_t pdfBytes, int64_t pixels)
{
    DecodeLimits limits;
    limits.maxSvgDocumentBytes = svgBytes;
    limits.maxPdfInflatedBytes = pdfBytes;
    limits.maxImagePixels = pixels;
    return limits;
}

struct BoundCase {
    const char* name;
    const char* fileName;
    // Called when the test runs, so that listing the cases builds no large files.
    std::function<QByteArray()> bytes;
    DecodeLimits limits;
    const char* reason; // the refusal names the bound in force
};

// Each case lowers a single bound and leaves the others at the product's, so the refusal can come
// from that bound alone. The reason gives whole mebibytes where the bound divides evenly (1048576
// gives 1 MiB) and plain bytes otherwise (1000000). The PNG has 30 × 20 = 600 pixels, one over its
// limit.
std::vector<BoundCase> boundCases()
{
    const DecodeLimits product;
    return {
        {"SvgzPastOneMebibyte", "bomb.svgz", [] { return gzipSvgInflatingTo(2 * kMiB); },
         limitsOf(kMiB, product.maxPdfInflatedBytes, product.maxImagePixels),
         "too large (the SVG document is over 1 MiB)"},
        {"SvgzPastBytesThatAreNoWholeMebibyte", "bomb.svgz", [] { return gzipSvgInflatingTo(kMiB); },
         limitsOf(1000000, product.maxPdfInflatedBytes, product.maxImagePixels),
         "too large (the SVG document is over 1000000 bytes)"},
        {"PdfPastTwoMebibytes", "bomb.pdf", [] { return pdfContentInflatingTo(3 * kMiB); },
         limitsOf(product.maxSvgDocumentBytes, 2 * kMiB, product.maxImagePixels),
         "too large (its contents inflate to over 2 MiB)"},
        {"PngPastThePixelLimit", "wide.png", [] { return pngBytes(solidImage(30, 20, Qt::red)); },
         limitsOf(product.maxSvgDocumentBytes, product.maxPdfInflatedBytes, 599),
         "too large (30 × 20 is over the limit of 599 pixels)"},
    };
}

class DecodeBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(DecodeBound, RefusedWithTheBoundInItsReason)
{
    const BoundCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(c.fileName));
    ASSERT_TRUE(writeBytes(path, c.bytes()));
    DecodedImage decoded;
    DecodeError error;
    {
        // Lives only in this block: the lowered limits must be gone before the same file is read
        // again below.
        const LimitsForTest limits(c.limits);
        EXPECT_FALSE(readImageFile(path, decoded, error));
        EXPECT_EQ(error.reason.toStdString(), c.reason);
        // A refused file leaves the size at zero, so a caller does not find half-filled results.
        EXPECT_EQ(decoded.nWidth, 0);
    }
    // The same file within the product's bounds is read.
    EXPECT_TRUE(readImageFile(path, decoded, error)) << error.logText.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Limits, DecodeBound, ::testing::ValuesIn(boundCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
