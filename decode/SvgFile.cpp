/*
 * Takes an SVG file through a row of gates, each able to refuse it before the next spends time or
 * memory. The bytes are read, inflated if they start as gzip, and scanned for outside references;
 * only a document that has some is written anew, and only the outcome of that scan reaches
 * QSvgRenderer. The accepted size then sets the canvas for the dash count, the image and the tiles
 * alike. A refusal fills error and returns false, and out.image is assigned only after the last
 * tile.
 */
#include "SvgFile.h"

#include "DecodeLimits.h"
#include "SourceFile.h"
#include "SvgCanvas.h"
#include "SvgDashWork.h"

#include <QSvgRenderer>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <QLocale>

#include <new>

namespace {

bool isGzip(const QByteArray& head)
{
    return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f
        && static_cast<unsigned char>(head[1]) == 0x8b;
}

// Frees zlib's state on every way out of the inflating loop, including a std::bad_alloc thrown
// while the output grows. started stays false until the set-up succeeds, so inflateEnd never sees
// a stream that was not set up.
struct InflateStream {
    z_stream stream{};
    bool started = false;
    ~InflateStream()
    {
        if (started)
            inflateEnd(&stream);
    }
};

// Inflates a gzip stream (several members one after another, as gzip allows) into out, stopping
// as soon as the output would pass limit bytes.
SvgBytesOutcome inflateBounded(const QByteArray& compressed, QByteArray& out, int64_t limit)
{
    InflateStream z;
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&z.stream, 16 + MAX_WBITS) != Z_OK)
        return SvgBytesOutcome::NoMemory;
    z.started = true;
    z.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    z.stream.avail_in = static_cast<uInt>(compressed.size());
    constexpr qsizetype kChunk = qsizetype(1) << 20;
    qsizetype used = 0;
    for (;;) {
        if (out.size() - used < kChunk) {
            if (out.size() >= limit)
                return SvgBytesOutcome::TooLarge;
            // Doubles the buffer, but adds at least 1 MiB and stops at limit: with a limit of 5
            // MiB the sizes run 1, 2, 4, 5 MiB.
            out.resize(std::min<qsizetype>(out.size() + std::max(kChunk, out.size()), limit));
        }
        // Set again in each round, because resize may have moved the buffer.
        z.stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        z.stream.avail_out = static_cast<uInt>(out.size() - used);
        const int status = inflate(&z.stream, Z_NO_FLUSH);
        // avail_out is the room left over, so used counts the output of all members together;
        // zlib's own total starts again at 0 after inflateReset.
        used = out.size() - qsizetype(z.stream.avail_out);
        if (status == Z_STREAM_END) {
            // A member has ended. Another gzip signature right after it means one more member to
            // append; anything else, such as zero padding or a single byte, is ignored and ends
            // the loop.
            if (z.stream.avail_in == 0
                || !isGzip(QByteArray::fromRawData(reinterpret_cast<const char*>(z.stream.next_in), z.stream.avail_in)))
                break;
            if (inflateReset(&z.stream) != Z_OK)
                return SvgBytesOutcome::Damaged;
        } else if (status == Z_MEM_ERROR) {
            return SvgBytesOutcome::NoMemory;
        } else if (status != Z_OK && !(status == Z_BUF_ERROR && z.stream.avail_out == 0)) {
            // Z_BUF_ERROR with no room left only asks for a larger buffer, which the next round
            // gives. With room left it means the input ran out: in a truncated file one call takes
            // the last bytes and returns Z_OK, and the next can make no progress and ends here.
            return SvgBytesOutcome::Damaged;
        }
    }
    out.truncate(used);
    return SvgBytesOutcome::Read;
}

// True for a reference the reader would fetch from elsewhere. The reader takes only a lower-case
// "data:" for a picture carried in the document; any other spelling it opens as a file name.
bool leadsOutside(QStringView reference)
{
    // Spaces around a reference do not change the verdict: " #id " stays inside. An empty
    // reference and "shapes.svg#id" both count as outside, as neither starts with "#" or "data:".
    const QStringView trimmed = reference.trimmed();
    return !trimmed.startsWith(QLatin1Char('#')) && !trimmed.startsWith(QLatin1String("data:"));
}

// Any attribute called href, whatever namespace its prefix is bound to: the SVG reader looks an
// image's and a use's reference up by the name "xlink:href", so a document that binds xlink to some
// other namespace still has its reference followed.
bool isReferenceAttribute(const QXmlStreamAttribute& attribute)
{
    return attribute.name() == QLatin1String("href");
}

// The references that the document's elements other than <a> make to outside it.
QStringList externalReferences(const QByteArray& document, bool& parsed)
{
    QStringList found;
    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        // Only the <a> element's own attributes are passed over; an <image> within the link is a
        // start element of its own and is still checked.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() == QLatin1String("a"))
            continue;
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            if (isReferenceAttribute(attribute) && leadsOutside(attribute.value()))
                found << attribute.value().toString();
    }
    // atEnd() is also true after an error, so the loop's end alone does not prove the document
    // whole.
    parsed = !xml.hasError();
    return found;
}

// Names are written as the document spells them, namespace declarations as the attributes they were,
// so that every prefix stays as it was.
void copyStartElement(const QXmlStreamReader& xml, QXmlStreamWriter& out)
{
    out.writeStartElement(xml.qualifiedName().toString());
    // The reader reports namespace declarations apart from the attributes. Left out here, a prefix
    // such as xlink would be unbound in the copy.
    for (const QXmlStreamNamespaceDeclaration& declaration : xml.namespaceDeclarations()) {
        const QString prefix = declaration.prefix().toString();
        out.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                           declaration.namespaceUri().toString());
    }
    const bool link = xml.name() == QLatin1String("a");
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        // The same test as in externalReferences: the two must change together, or the references
        // reported would differ from those removed.
        if (!link && isReferenceAttribute(attribute) && leadsOutside(attribute.value()))
            continue;
        out.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
    }
}

// The document written anew token by token, without the external references.
QByteArray rewritten(const QByteArray& document)
{
    QByteArray result;
    QXmlStreamReader xml(document);
    QXmlStreamWriter out(&result);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            // The writer puts out UTF-8 and declares it, whatever encoding the document came in.
            // The version is empty when the document has no XML declaration.
            out.writeStartDocument(xml.documentVersion().isEmpty() ? QStringLiteral("1.0")
                                                                   : xml.documentVersion().toString());
            break;
        case QXmlStreamReader::EndDocument:
            out.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement:
            copyStartElement(xml, out);
            break;
        case QXmlStreamReader::EndElement:
            out.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (xml.isCDATA())
                out.writeCDATA(xml.text().toString());
            else
                out.writeCharacters(xml.text().toString());
            break;
        case QXmlStreamReader::Comment:
            out.writeComment(xml.text().toString());
            break;
        case QXmlStreamReader::DTD:
            out.writeDTD(xml.text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            out.writeEntityReference(xml.name().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            out.writeProcessingInstruction(xml.processingInstructionTarget().toString(),
                                           xml.processingInstructionData().toString());
            break;
        default:
            break;
        }
    }
    return result;
}

} // namespace

SvgBytesOutcome readSvgDocumentBytes(QIODevice& file, QByteArray& bytes, int64_t limit)
{
    bytes.clear();
    // Checked before reading, so that an oversized file is never loaded. For plain SVG this is the
    // only bound; compressed data is bounded again as it inflates.
    if (file.size() > limit)
        return SvgBytesOutcome::TooLarge;
    try {
        const QByteArray raw = file.readAll();
        if (!isGzip(raw)) {
            bytes = raw;
            return SvgBytesOutcome::Read;
        }
        const SvgBytesOutcome outcome = inflateBounded(raw, bytes, limit);
        if (outcome != SvgBytesOutcome::Read)
            bytes.clear();
        return outcome;
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return SvgBytesOutcome::NoMemory;
    }
}

bool svgWithoutExternalReferences(const QByteArray& document, QByteArray& safe, QStringList& skipped)
{
    bool parsed = false;
    // When parsing fails, skipped still holds the references met before the error.
    skipped = externalReferences(document, parsed);
    safe = !parsed ? QByteArray() : skipped.isEmpty() ? document : rewritten(document);
    return parsed;
}

namespace {

// The document's bytes, inflated within bounds and without references to anything outside it.
bool readSafeSvgBytes(QFile& file, const QString& path, QByteArray& bytes, DecodedImage& out, DecodeError& error)
{
    QByteArray document;
    const int64_t limit = decodeLimits().maxSvgDocumentBytes;
    switch (readSvgDocumentBytes(file, document, limit)) {
    case SvgBytesOutcome::Read:
        break;
    case SvgBytesOutcome::TooLarge:
        setError(error, path, QStringLiteral("too large (the SVG document is over %1)").arg(byteSizeText(limit)),
                 QString());
        return false;
    case SvgBytesOutcome::Damaged:
        setNotAnImage(error, path, "damaged or incomplete", QStringLiteral("compressed SVG data does not inflate"));
        return false;
    case SvgBytesOutcome::NoMemory:
        setError(error, path, QLatin1String(kNoMemory), QStringLiteral("SVG document"));
        return false;
    }
    // The references are recorded in out here, so they stay there even if a later step refuses the
    // document.
    if (!svgWithoutExternalReferences(document, bytes, out.skippedReferences)) {
        setError(error, path, QLatin1String(kNotAnImage), QStringLiteral("SVG document is not well-formed XML"));
        return false;
    }
    return true;
}

} // namespace

bool readSvg(QFile& file, const QString& path, DecodedImage& out, DecodeError& error, const DecodeCancel* cancel)
{
    QByteArray bytes;
    if (!readSafeSvgBytes(file, path, bytes, out, error))
        return false;
    QSvgRenderer renderer;
    if (!renderer.load(bytes) || !renderer.isValid()) {
        setError(error, path, QLatin1String(kNotAnImage), QStringLiteral("SVG document cannot be parsed"));
        return false;
    }
    const QSizeF size = svgNominalSize(bytes, renderer);
    // Has to come before the steps below, which take the canvas from out.nWidth and out.nHeight.
    if (!acceptSize(size.width(), size.height(), path, out, error))
        return false;
    const int64_t maxDashes = decodeLimits().maxSvgDashesDrawn;
    // Counted before the image is allocated; a count equal to the limit still passes.
    if (svgDashesDrawn(renderer, QSize(out.nWidth, out.nHeight)) > maxDashes) {
        setError(error, path,
                 QStringLiteral("too complex (its dashed lines take over %1 dashes to draw at this size)")
                     .arg(QLocale(QLocale::English).toString(qint64(maxDashes))),
                 QString());
        return false;
    }
    // The tiles step through a row at four bytes a pixel, so a format of another depth would break
    // renderSvgInTiles.
    QImage image(out.nWidth, out.nHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        setError(error, path, QLatin1String(kNoMemory), QStringLiteral("QImage allocation"));
        return false;
    }
    // A new QImage holds arbitrary memory, which would show wherever the document paints nothing.
    image.fill(Qt::transparent);
    if (!renderSvgInTiles(renderer, image, cancel)) {
        setStopped(error, path);
        return false;
    }
    out.image = std::move(image);
    return true;
}
