// The bounds put on compressed input before Qt's readers see it: SVGZ documents and PDF streams.
#include "DecodeTestFiles.h"
#include "PdfStreams.h"
#include "SvgDocument.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t kMiB = int64_t(1) << 20;

// The filter text is pasted straight after the length, so it has to bring its own leading space;
// an empty one leaves the stream without a /Filter entry. /Length counts data alone, not the
// newline before endstream.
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

std::vector<PdfStreamCase> pdfStreamCases()
{
    // The helper adds 7 bytes of head and tail to the whole MiB, so this content inflates to
    // 1,048,583 bytes.
    const QByteArray ones = pdfContentInflatingTo(kMiB);
    const QByteArray threes = pdfContentInflatingTo(3 * kMiB);
    const QByteArray plain = streamObject(QByteArray(3 * kMiB, 'x'), "");
    // Each of the three joined files would pass a limit of 2.5 MiB alone; their sum, a little over
    // 3 MiB, does not. The last case swaps everything up to the first "stream" line for
    // "endstream", whose tail must not count as a start.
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

TEST_P(PdfStreamBound, InflatedTotalAgainstLimit)
{
    const PdfStreamCase& c = GetParam();
    EXPECT_EQ(pdfStreamsInflateWithin(reinterpret_cast<const unsigned char*>(c.pdf.constData()), size_t(c.pdf.size()),
                                      c.limit),
              c.within);
}

INSTANTIATE_TEST_SUITE_P(Pdf, PdfStreamBound, ::testing::ValuesIn(pdfStreamCases()),
                         [](const auto& info) { return std::string(info.param.name); });

SvgBytesOutcome readDocument(const QByteArray& file, QByteArray& document)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return readSvgDocumentBytes(buffer, document);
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
    // The two members hold the first 20 bytes and the rest, so a reader that stops at the first
    // member's end returns only 20 bytes.
    EXPECT_EQ(readDocument(gzipBytes(kSmallSvg.left(20)) + gzipBytes(kSmallSvg.mid(20)), document),
              SvgBytesOutcome::Read);
    EXPECT_EQ(document, kSmallSvg);
}

TEST(SvgDocumentBytes, CutCompressedDataIsDamaged)
{
    const QByteArray whole = gzipSvgInflatingTo(4 * kMiB);
    // Starts out filled, so the check for emptiness shows that a failed read clears what the
    // caller had.
    QByteArray document("earlier");
    EXPECT_EQ(readDocument(whole.left(whole.size() / 2), document), SvgBytesOutcome::Damaged);
    EXPECT_TRUE(document.isEmpty());
}

TEST(SvgDocumentBytes, InflatingPastTheBoundIsTooLarge)
{
    QByteArray document;
    // The helper rounds down to whole MiB; the extra one keeps the result above the bound even if
    // the bound is no multiple of a MiB.
    EXPECT_EQ(readDocument(gzipSvgInflatingTo(kMaxSvgDocumentBytes + kMiB), document), SvgBytesOutcome::TooLarge);
    EXPECT_TRUE(document.isEmpty());
}

} // namespace
