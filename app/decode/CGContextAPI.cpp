#include "CGContextAPI.h"

#include "JpegScanData.h"
#include "JpegStructure.h"
#include "PdfStreams.h"
#include "PngColourSpace.h"
#include "PlainJpeg.h"
#include "PrintableName.h"
#include "QuietStandardError.h"
#include "RasterCompleteness.h"
#include "SvgCanvas.h"
#include "SvgDocument.h"
#include "WebpCanvas.h"

#include "TraceResult.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QPdfDocument>
#include <QSvgRenderer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <set>
#include <vector>

namespace {

enum class SourceKind { Raster, Jpeg, Svg, Pdf };

const char* const kNotAnImage = "not an image this program can read";
const char* const kNoMemory = "not enough memory for an image of this size";
const char* const kStopped = "reading was stopped";

// A decoded picture may use up to 8 bytes per pixel (16-bit RGBA) at the largest accepted size.
constexpr int kReaderAllocationLimitMiB = 4096;

void setError(DecodeError& error, const QString& path, const QString& reason, const QString& detail)
{
    error.reason = reason;
    error.userText = printableName(QFileInfo(path).fileName()) + QStringLiteral(": ") + reason;
    error.logText = printableName(path) + QStringLiteral(": ") + reason;
    if (!detail.isEmpty())
        error.logText += QStringLiteral(" [") + detail + QStringLiteral("]");
}

// Opens the file for reading; refuses a missing or unreadable file, a directory and an empty file.
bool openSource(const QString& path, QFile& file, DecodeError& error)
{
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) {
        setError(error, path, QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(EISDIR))),
                 QString());
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, path, QStringLiteral("cannot be read (%1)").arg(file.errorString()), QString());
        return false;
    }
    if (file.size() == 0) {
        setError(error, path, QStringLiteral("%1 (the file is empty)").arg(QLatin1String(kNotAnImage)), QString());
        return false;
    }
    return true;
}

// Decides by the file's content, not its name: PDF by its header, compressed data as SVG, SVG and
// JPEG as Qt's image reader sees them.
SourceKind sniffKind(QFile& file)
{
    const QByteArray head = file.peek(1024);
    if (head.contains("%PDF-"))
        return SourceKind::Pdf;
    // Qt's own check of a compressed SVG inflates all of it, without a bound: the SVG reader here
    // inflates within one, and refuses what is no SVG.
    if (head.startsWith("\x1f\x8b"))
        return SourceKind::Svg;
    const QByteArray format = QImageReader::imageFormat(&file);
    if (format == "svg" || format == "svgz")
        return SourceKind::Svg;
    return format == "jpeg" ? SourceKind::Jpeg : SourceKind::Raster;
}

// Stores the size and its truncation; refuses a size below 1 × 1 or above the pixel limit.
bool acceptSize(double width, double height, const QString& path, DecodedImage& out, DecodeError& error)
{
    const double w = std::trunc(width);
    const double h = std::trunc(height);
    if (!(w >= 1 && h >= 1)) {
        setError(error, path, QStringLiteral("too small (%1 × %2, below 1 × 1)").arg(w).arg(h), QString());
        return false;
    }
    if (w * h > double(kMaxImagePixels) || !traceImageSizeIsValid(int64_t(w), int64_t(h))) {
        setError(error, path,
                 QStringLiteral("too large (%1 × %2 is over the limit of %3 pixels)")
                     .arg(qint64(w))
                     .arg(qint64(h))
                     .arg(QLocale(QLocale::English).toString(qint64(kMaxImagePixels))),
                 QString());
        return false;
    }
    out.fWidth = width;
    out.fHeight = height;
    out.nWidth = int32_t(w);
    out.nHeight = int32_t(h);
    return true;
}

bool readRaster(QFile& file, const QString& path, DecodedImage& out, DecodeError& error)
{
    QImageReader::setAllocationLimit(kReaderAllocationLimitMiB);
    QImageReader reader(&file);
    bool readable = false;
    QSize announced;
    {
        const QuietStandardError quiet;
        readable = reader.canRead();
        announced = readable ? reader.size() : QSize();
    }
    if (!readable) {
        setError(error, path, QLatin1String(kNotAnImage), reader.errorString());
        return false;
    }
    if (announced.isValid() && !acceptSize(announced.width(), announced.height(), path, out, error))
        return false;
    QImage image;
    bool read = false;
    {
        const QuietStandardError quiet;
        read = reader.read(&image);
    }
    if (!read || image.isNull()) {
        const bool damaged = reader.error() == QImageReader::InvalidDataError;
        setError(error, path,
                 damaged ? QStringLiteral("%1 (damaged or incomplete)").arg(QLatin1String(kNotAnImage))
                         : QLatin1String(kNotAnImage),
                 reader.errorString());
        return false;
    }
    if (!acceptSize(image.width(), image.height(), path, out, error))
        return false;
    const QColorSpace colorSpace = image.colorSpace();
    if (colorSpace.isValid() && colorSpace != QColorSpace(QColorSpace::SRgb) && !pngDeclaresSrgb(file))
        image.convertToColorSpace(QColorSpace::SRgb);
    out.image = std::move(image);
    return true;
}

// The document's bytes, inflated within bounds and without references to anything outside it.
bool readSafeSvgBytes(QFile& file, const QString& path, QByteArray& bytes, DecodedImage& out, DecodeError& error)
{
    QByteArray document;
    switch (readSvgDocumentBytes(file, document)) {
    case SvgBytesOutcome::Read:
        break;
    case SvgBytesOutcome::TooLarge:
        setError(error, path, QStringLiteral("too large (the SVG document is over 256 MiB)"), QString());
        return false;
    case SvgBytesOutcome::Damaged:
        setError(error, path, QStringLiteral("%1 (damaged or incomplete)").arg(QLatin1String(kNotAnImage)),
                 QStringLiteral("compressed SVG data does not inflate"));
        return false;
    case SvgBytesOutcome::NoMemory:
        setError(error, path, QLatin1String(kNoMemory), QStringLiteral("SVG document"));
        return false;
    }
    if (!svgWithoutExternalReferences(document, bytes, out.skippedReferences)) {
        setError(error, path, QLatin1String(kNotAnImage), QStringLiteral("SVG document is not well-formed XML"));
        return false;
    }
    return true;
}

void setStopped(DecodeError& error, const QString& path)
{
    setError(error, path, QLatin1String(kStopped), QString());
    error.stopped = true;
}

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
    if (!acceptSize(size.width(), size.height(), path, out, error))
        return false;
    QImage image(out.nWidth, out.nHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        setError(error, path, QLatin1String(kNoMemory), QStringLiteral("QImage allocation"));
        return false;
    }
    image.fill(Qt::transparent);
    if (!renderSvgInTiles(renderer, image, cancel)) {
        setStopped(error, path);
        return false;
    }
    out.image = std::move(image);
    return true;
}

// Hands the whole file's bytes to read; false, with the error set, where the file cannot be mapped.
template <typename Read> bool readMapped(QFile& file, const QString& path, DecodeError& error, Read read)
{
    const uchar* data = file.map(0, file.size());
    if (data == nullptr) {
        setError(error, path, QStringLiteral("cannot be read (%1)").arg(file.errorString()), QStringLiteral("map"));
        return false;
    }
    read(data, size_t(file.size()));
    file.unmap(const_cast<uchar*>(data));
    return true;
}

// The library keeps what a page's streams inflate to in memory while drawing it, and it walks a page
// tree that leads back into itself without end: such files are refused before the library opens them.
bool pdfIsSafeToOpen(QFile& file, const QString& path, DecodeError& error)
{
    bool within = false;
    bool loops = false;
    if (!readMapped(file, path, error, [&](const uchar* data, size_t size) {
            within = pdfStreamsInflateWithin(data, size, kMaxPdfInflatedBytes);
            loops = within && pdfKidsLoop(data, size);
        }))
        return false;
    if (!within)
        setError(error, path, QStringLiteral("too large (its contents inflate to over 512 MiB)"), QString());
    if (loops)
        setError(error, path, QStringLiteral("%1 (damaged or incomplete)").arg(QLatin1String(kNotAnImage)),
                 QStringLiteral("its page tree leads back into itself"));
    return within && !loops;
}

bool readPdf(QFile& file, const QString& path, DecodedImage& out, DecodeError& error)
{
    if (!pdfIsSafeToOpen(file, path, error))
        return false;
    file.close();
    QPdfDocument document;
    const QPdfDocument::Error status = document.load(path);
    if (status != QPdfDocument::Error::None || document.pageCount() < 1) {
        const bool locked = status == QPdfDocument::Error::IncorrectPassword;
        setError(error, path,
                 locked ? QStringLiteral("%1 (the PDF is protected by a password)").arg(QLatin1String(kNotAnImage))
                        : QLatin1String(kNotAnImage),
                 QStringLiteral("QPdfDocument error %1, %2 pages").arg(int(status)).arg(document.pageCount()));
        return false;
    }
    const QSizeF size = document.pagePointSize(0);
    if (!size.isValid()) {
        setError(error, path, QStringLiteral("%1 (not a readable PDF)").arg(QLatin1String(kNotAnImage)),
                 QStringLiteral("first page has no size"));
        return false;
    }
    if (!acceptSize(size.width(), size.height(), path, out, error))
        return false;
    QImage image = document.render(0, QSize(out.nWidth, out.nHeight));
    if (image.isNull()) {
        setError(error, path, QLatin1String(kNoMemory), QStringLiteral("PDF page rendering"));
        return false;
    }
    out.image = std::move(image);
    return true;
}

void setEndsEarly(DecodeError& error, const QString& path, const QString& detail)
{
    setError(error, path, QStringLiteral("%1 (the image data ends early)").arg(QLatin1String(kNotAnImage)), detail);
}

QString jpegStructureDetail(JpegCompleteness completeness)
{
    switch (completeness) {
    case JpegCompleteness::TooShort:
        return QStringLiteral("far too short for the size it claims");
    case JpegCompleteness::ScansMissing:
        return QStringLiteral("no scan carries some of the picture's components or coefficients");
    default:
        return QStringLiteral("no end-of-image marker, or a scan header cut short");
    }
}

// Qt's JPEG reader paints the part of a picture whose data is missing grey and succeeds, and it
// allocates the whole picture before it finds that the data is missing: the data's end, the scans'
// components and each scan's blocks are checked before it reads.
bool jpegDataIsComplete(QFile& file, const QString& path, DecodeError& error, const DecodeCancel* cancel)
{
    JpegCompleteness completeness = JpegCompleteness::Complete;
    JpegScanOutcome scans = JpegScanOutcome::Complete;
    if (!readMapped(file, path, error, [&](const uchar* data, size_t size) {
            completeness = jpegCompleteness(data, size);
            if (completeness == JpegCompleteness::Complete)
                scans = jpegScanData(data, size, cancel);
        }))
        return false;
    if (completeness != JpegCompleteness::Complete && completeness != JpegCompleteness::NotAJpeg) {
        setEndsEarly(error, path, jpegStructureDetail(completeness));
        return false;
    }
    switch (scans) {
    case JpegScanOutcome::EndsEarly:
        setEndsEarly(error, path, QStringLiteral("a scan's data ends before its last block"));
        return false;
    case JpegScanOutcome::NoMemory:
        setError(error, path, QLatin1String(kNoMemory), QStringLiteral("reading the JPEG's scans"));
        return false;
    case JpegScanOutcome::Stopped:
        setStopped(error, path);
        return false;
    case JpegScanOutcome::Complete:
    case JpegScanOutcome::Unreadable:
        break;
    }
    return true;
}

// Qt's BMP, GIF and XBM readers leave the rows whose data is missing blank and succeed; its WebP
// reader allocates an animation's whole canvas, however little of it the first frame fills.
bool rasterDataIsComplete(QFile& file, const QString& path, DecodeError& error)
{
    bool endsEarly = false;
    WebpCanvas webp;
    if (!readMapped(file, path, error, [&](const uchar* data, size_t size) {
            endsEarly = bmpCompleteness(data, size) == RasterCompleteness::EndsEarly
                || gifCompleteness(data, size) == RasterCompleteness::EndsEarly
                || xbmCompleteness(data, size) == RasterCompleteness::EndsEarly;
            webp = webpAnimationCanvas(data, size);
        }))
        return false;
    if (endsEarly) {
        setEndsEarly(error, path, QStringLiteral("the pixel data ends before the picture does"));
        return false;
    }
    if (webpCanvasIsUnbacked(webp)) {
        setError(error, path,
                 QStringLiteral("too large (a canvas of %1 × %2 that its first frame leaves mostly empty)")
                     .arg(webp.width)
                     .arg(webp.height),
                 QStringLiteral("first frame of %1 pixels").arg(webp.framePixels));
        return false;
    }
    return true;
}

bool readByKind(QFile& file, const QString& path, DecodedImage& out, DecodeError& error, const DecodeCancel* cancel)
{
    switch (sniffKind(file)) {
    case SourceKind::Pdf:
        return readPdf(file, path, out, error);
    case SourceKind::Svg:
        return readSvg(file, path, out, error, cancel);
    case SourceKind::Jpeg:
        if (!jpegDataIsComplete(file, path, error, cancel))
            return false;
        break;
    case SourceKind::Raster:
        if (!rasterDataIsComplete(file, path, error))
            return false;
        break;
    }
    return readRaster(file, path, out, error);
}

} // namespace

bool readImageFile(const QString& path, DecodedImage& out, DecodeError& error, const DecodeCancel* cancel)
{
    out = DecodedImage();
    error = DecodeError();
    DecodedImage result;
    QFile file;
    if (!openSource(path, file, error))
        return false;
    bool ok = false;
    // The readers' memory may run out anywhere (Qt's containers throw): the file is refused then.
    try {
        ok = readByKind(file, path, result, error, cancel);
    } catch (const std::bad_alloc&) {
        result = DecodedImage();
        setError(error, path, QLatin1String(kNoMemory), QStringLiteral("std::bad_alloc while decoding"));
    }
    if (ok)
        out = std::move(result);
    return ok;
}

namespace {

// A plain JPEG straight into the buffer. NotPlain leaves out and error as they were, for Qt's reader.
PlainJpegOutcome readPlainJpegIntoBuffer(const QString& path, DecodedImage& out,
                                         std::unique_ptr<unsigned char[]>& buffer, DecodeError& error,
                                         const DecodeCancel* cancel)
{
    QFile file;
    DecodeError openError;
    if (!openSource(path, file, openError) || sniffKind(file) != SourceKind::Jpeg || !file.seek(0))
        return PlainJpegOutcome::NotPlain;
    const QByteArray bytes = file.readAll();
    // Qt's reader, which the caller falls back to, refuses a file whose data ends early.
    if (jpegCompleteness(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()))
        != JpegCompleteness::Complete)
        return PlainJpegOutcome::NotPlain;
    int32_t width = 0;
    int32_t height = 0;
    if (!plainJpegSize(bytes, width, height))
        return PlainJpegOutcome::NotPlain;
    DecodedImage sized;
    DecodeError sizeError;
    if (!acceptSize(width, height, path, sized, sizeError))
        return PlainJpegOutcome::NotPlain;
    const PlainJpegOutcome outcome = decodePlainJpeg(bytes, width, height, buffer, cancel);
    if (outcome == PlainJpegOutcome::Decoded)
        out = std::move(sized);
    else if (outcome == PlainJpegOutcome::NoMemory)
        setError(error, path, QLatin1String(kNoMemory), QStringLiteral("decoding buffer"));
    else if (outcome == PlainJpegOutcome::Stopped)
        setStopped(error, path);
    return outcome;
}

} // namespace

bool readImageFileIntoBuffer(const QString& path, DecodedImage& out, std::unique_ptr<unsigned char[]>& buffer,
                             DecodeError& error, const DecodeCancel* cancel)
{
    out = DecodedImage();
    error = DecodeError();
    buffer.reset();
    switch (readPlainJpegIntoBuffer(path, out, buffer, error, cancel)) {
    case PlainJpegOutcome::Decoded:
        return true;
    case PlainJpegOutcome::NoMemory:
    case PlainJpegOutcome::Stopped:
        return false;
    case PlainJpegOutcome::NotPlain:
        break;
    }
    DecodedImage decoded;
    if (!readImageFile(path, decoded, error, cancel))
        return false;
    std::unique_ptr<unsigned char[]> pixels(
        new (std::nothrow) unsigned char[size_t(decoded.nWidth) * size_t(decoded.nHeight) * 4]);
    if (!pixels || GetNSImageData(decoded, decoded.nWidth, decoded.nHeight, pixels.get(), 1) != 0) {
        setError(error, path, QLatin1String(kNoMemory), QStringLiteral("decoding buffer"));
        return false;
    }
    buffer = std::move(pixels);
    out = std::move(decoded);
    return true;
}

QSize announcedPixelSize(const QString& path)
{
    QFile file;
    DecodeError ignored;
    if (!openSource(path, file, ignored))
        return QSize();
    const SourceKind kind = sniffKind(file);
    if (kind != SourceKind::Raster && kind != SourceKind::Jpeg)
        return QSize();
    const QuietStandardError quiet;
    QImageReader::setAllocationLimit(kReaderAllocationLimitMiB);
    return QImageReader(&file).size();
}

QImage MyCreateBitmapContext(int width, int height, unsigned char* buffer, int premultiplied)
{
    if (buffer == nullptr || !traceImageSizeIsValid(width, height))
        return QImage();
    return QImage(buffer, width, height, qsizetype(width) * 4,
                  premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
}

namespace {

// A picture of the buffer's own size in one of the formats its readers give needs no painting: its
// pixels, premultiplied (with the painter's own rounding) and put in R, G, B, A byte order, are what
// drawing it over the cleared buffer gives (drawing over nothing adds nothing). Besides saving the
// time, this keeps large pictures away from the painter's thread pool, which waits without end for a
// thread the process may not start (a capped address space). The calling thread copies: the copy is a
// small part of an import, and a second thread for every picture cost the decoders' fuzz runs most of
// their time.
bool copiesWithoutPainting(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied
        || format == QImage::Format_ARGB32 || format == QImage::Format_Grayscale8 || format == QImage::Format_Indexed8;
}

// The premultiplied colour of each of the row's pixels.
void premultipliedRow(const QImage& picture, int y, const QList<QRgb>& table, QRgb* out)
{
    const int width = picture.width();
    const uchar* line = picture.constScanLine(y);
    const QRgb* colours = reinterpret_cast<const QRgb*>(line);
    switch (picture.format()) {
    case QImage::Format_RGB32:
        for (int x = 0; x < width; ++x)
            out[x] = colours[x] | 0xff000000u;
        break;
    case QImage::Format_ARGB32:
        for (int x = 0; x < width; ++x)
            out[x] = qPremultiply(colours[x]);
        break;
    case QImage::Format_Grayscale8:
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(line[x], line[x], line[x]);
        break;
    case QImage::Format_Indexed8:
        for (int x = 0; x < width; ++x)
            out[x] = line[x] < table.size() ? table[line[x]] : 0;
        break;
    default:
        std::copy(colours, colours + width, out);
        break;
    }
}

void copyPicture(const QImage& picture, unsigned char* buffer)
{
    const int width = picture.width();
    const int height = picture.height();
    QList<QRgb> table = picture.colorTable();
    for (QRgb& colour : table)
        colour = qPremultiply(colour);
    std::vector<QRgb> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        premultipliedRow(picture, y, table, row.data());
        unsigned char* out = buffer + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            out[0] = static_cast<unsigned char>(qRed(row[x]));
            out[1] = static_cast<unsigned char>(qGreen(row[x]));
            out[2] = static_cast<unsigned char>(qBlue(row[x]));
            out[3] = static_cast<unsigned char>(qAlpha(row[x]));
        }
    }
}

} // namespace

int GetNSImageData(const DecodedImage& image, int width, int height, unsigned char* buffer, int premultiplied)
{
    if (buffer == nullptr || !traceImageSizeIsValid(width, height))
        return -1;
    const QImage::Format format = image.image.format();
    if (image.image.size() == QSize(width, height)
        && (format == QImage::Format_RGB32 || (premultiplied && copiesWithoutPainting(format)))) {
        copyPicture(image.image, buffer);
        return 0;
    }
    std::memset(buffer, 0, size_t(width) * size_t(height) * 4);
    QImage surface = MyCreateBitmapContext(width, height, buffer, premultiplied);
    if (!image.image.isNull()) {
        QPainter painter(&surface);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, image.image.size() != QSize(width, height));
        painter.drawImage(QRectF(0, 0, width, height), image.image);
    }
    return surface.constBits() == buffer ? 0 : -1;
}

QStringList acceptedImageSuffixes()
{
    std::set<QString> names{QStringLiteral("pdf")};
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        names.insert(QString::fromLatin1(format).toLower());
    QStringList suffixes;
    for (const QString& name : names)
        suffixes << name << name.toUpper();
    return suffixes;
}

QString acceptedImageNameFilter()
{
    QStringList patterns;
    for (const QString& suffix : acceptedImageSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}
