/*
 * Builds the decoding tests' input in memory: PNG, PDF and compressed SVG data, with one function
 * to put bytes on disk. Large content is never held whole before compression: deflateRepeated
 * hands the same filler out again and again, and deflatePieces feeds each piece to zlib and
 * gathers the output. The PNG builders wrap their data in chunks with checksums, and the PDF
 * builders pass finished objects to pdfOfObjects, which records where each one starts. Nothing is
 * shared between calls, so they may come in any order.
 */
#include "DecodeTestFiles.h"

#include <QBuffer>
#include <QFile>

#include <zlib.h>

#include <functional>

namespace {

uint32_t crc32(const QByteArray& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        // Through uint8_t, because a signed char above 127 would be sign-extended and flip the
        // upper 24 bits as well.
        crc ^= uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBigEndian(QByteArray& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers type and data together. A PNG chunk
// type has exactly four characters.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    appendBigEndian(png, uint32_t(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    png.append(typed);
    appendBigEndian(png, crc32(typed));
}

// Compresses what next() hands out, piece by piece until it returns an empty piece, in zlib's
// format or, with gzip set, in gzip's.
QByteArray deflatePieces(const std::function<QByteArray()>& next, bool gzip)
{
    // Zeroed fields make zlib use its own allocation functions.
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out;
    unsigned char chunk[1 << 16];
    for (QByteArray piece = next();; piece = next()) {
        // The empty piece is also what finishes the stream, so next() must not return one in the
        // middle.
        const bool last = piece.isEmpty();
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = uInt(piece.size());
        // A full chunk means zlib may hold more output, so it is called again until room is left
        // over. By then the piece is used up and may be replaced.
        do {
            stream.next_out = chunk;
            stream.avail_out = sizeof chunk;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(reinterpret_cast<const char*>(chunk), qsizetype(sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
        if (last)
            break;
    }
    deflateEnd(&stream);
    return out;
}

// head, then `count` pieces of `filler`, then tail, compressed.
QByteArray deflateRepeated(const QByteArray& head, const QByteArray& filler, qint64 count, const QByteArray& tail,
                           bool gzip)
{
    qint64 step = -1;
    return deflatePieces(
        [&]() -> QByteArray {
            ++step;
            // With count 2 the steps give head, filler, filler, tail, and then the empty piece
            // that ends it. An empty head is replaced by one more filler, as an empty first piece
            // would end the stream at once; the total is then count + 1 fillers.
            if (step == 0)
                return head.isEmpty() ? filler : head;
            if (step <= count)
                return filler;
            return step == count + 1 ? tail : QByteArray();
        },
        gzip);
}

} // namespace

QByteArray pdfOfObjects(const QList<QByteArray>& objects)
{
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number; the first is
        // always 9, the length of the header line.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // One entry more than there are objects, because the table starts with the free entry 0.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Every entry must be exactly 20 bytes, as readers find them by multiplication; hence the zero
    // padding and the space before the newline.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray pngBytes(const QImage& image, int dotsPerInch)
{
    QImage copy = image;
    if (dotsPerInch > 0) {
        // PNG stores pixels per metre: 300 dots per inch become 11811.
        const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
        copy.setDotsPerMeterX(dotsPerMeter);
        copy.setDotsPerMeterY(dotsPerMeter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    copy.save(&buffer, "PNG");
    return bytes;
}

QByteArray pngHeaderOnly(uint32_t width, uint32_t height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header.append("\x08\x06\x00\x00\x00", 5); // 8 bits per channel, RGBA, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)); // an empty zlib stream
    appendChunk(png, "IEND", QByteArray());
    return png;
}

QByteArray pdfLeftHalfRed(double widthPoints, double heightPoints)
{
    const QByteArray w = QByteArray::number(widthPoints);
    const QByteArray h = QByteArray::number(heightPoints);
    // The rectangle starts at the page's origin and is half as wide: 100.25 for a page of 200.5.
    // QByteArray::number keeps six significant digits, so finer sizes are rounded.
    const QByteArray content = "1 0 0 rg 0 0 " + QByteArray::number(widthPoints / 2) + " " + h + " re f\n";
    const QByteArray objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    return pdfOfObjects({objects[0], objects[1], objects[2], objects[3]});
}

QImage solidImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QByteArray greyPng(uint32_t width, uint32_t height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header.append("\x08\x00\x00\x00\x00", 5); // 8 bits, grey, no interlace
    appendChunk(png, "IHDR", header);
    // Each PNG row begins with a filter byte, here 0 for unfiltered, so a row is width + 1 bytes.
    const QByteArray row = QByteArray(1, '\0') + QByteArray(qsizetype(width), char(128));
    // The empty head yields one filler of its own, so height - 1 more make height rows. The height
    // must be at least 1, as the subtraction is unsigned.
    appendChunk(png, "IDAT", deflateRepeated(QByteArray(), row, height - 1, QByteArray(), false));
    appendChunk(png, "IEND", QByteArray());
    return png;
}

QByteArray gzipSvgInflatingTo(qint64 bytes)
{
    const QByteArray head("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><!--");
    const QByteArray filler(1 << 20, ' ');
    // Only whole MiB of filler are written, with head and tail on top. The spaces stand inside an
    // XML comment, so the document stays well-formed and draws nothing.
    return deflateRepeated(head, filler, bytes >> 20, "--></svg>\n", true);
}

QByteArray gzipBytes(const QByteArray& bytes)
{
    return deflateRepeated(bytes, QByteArray(), 0, QByteArray(), true);
}

QByteArray pdfContentInflatingTo(qint64 bytes)
{
    // The filler is white space between operators, so the size grows without adding anything to
    // draw. Below 1 MiB no filler is written at all.
    const QByteArray content = deflateRepeated("0 0 m\n", QByteArray(1 << 20, ' '), bytes >> 20, "\n", false);
    return pdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " /Filter /FlateDecode >>\nstream\n" + content
            + "\nendstream",
    });
}
