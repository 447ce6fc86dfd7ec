/*
 * Turns a path into a decoded picture or an RGBA buffer. A file is opened and its kind sniffed;
 * JPEG and raster data must pass a completeness check before readRaster runs. The buffer variant
 * first tries a direct JPEG route and falls back to this one. Pictures reach the buffer through
 * GetNSImageData, which copies rows when neither scaling nor blending is needed and otherwise lets
 * QPainter draw.
 */
#include "CGContextAPI.h"

#include "JpegFile.h"
#include "PdfFile.h"
#include "RasterFile.h"
#include "SourceFile.h"
#include "SvgFile.h"

#include "TraceResult.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <vector>

namespace {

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
    return readRaster(file, path, out, error, cancel);
}

} // namespace

bool readImageFile(const QString& path, DecodedImage& out, DecodeError& error, const DecodeCancel* cancel)
{
    out = DecodedImage();
    error = DecodeError();
    // Decoding goes into a local so that out, emptied above, stays empty on every failure,
    // including one that throws midway.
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

bool readImageFileIntoBuffer(const QString& path, DecodedImage& out, std::unique_ptr<unsigned char[]>& buffer,
                             DecodeError& error, const DecodeCancel* cancel)
{
    out = DecodedImage();
    error = DecodeError();
    buffer.reset();
    // Only NotPlain goes on to the general route; running out of memory or being stopped ends here
    // instead of starting a second decoding.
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
    // A failed allocation gives null instead of throwing, as this function has no handler. The
    // bytes start uninitialised, and GetNSImageData fills them all. 2000 × 1000 pixels take
    // 8,000,000 bytes.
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
    return rasterAnnouncedSize(file);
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
        // The top byte is forced to 255, since it carries no meaning in RGB32 but would be written
        // out as alpha.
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
        // An index past the palette gives transparent black instead of reading beyond it: with 16
        // entries, index 20 yields 0.
        for (int x = 0; x < width; ++x)
            out[x] = line[x] < table.size() ? table[line[x]] : 0;
        break;
    default:
        // Reached for ARGB32_Premultiplied, whose pixels already have the wanted form. A format
        // added to copiesWithoutPainting needs its own case unless it shares that layout.
        std::copy(colours, colours + width, out);
        break;
    }
}

void copyPicture(const QImage& picture, unsigned char* buffer)
{
    const int width = picture.width();
    const int height = picture.height();
    // The palette is premultiplied once here rather than per pixel; formats without one get an
    // empty table, which their cases do not read.
    QList<QRgb> table = picture.colorTable();
    for (QRgb& colour : table)
        colour = qPremultiply(colour);
    std::vector<QRgb> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        premultipliedRow(picture, y, table, row.data());
        unsigned char* out = buffer + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            // The channels are taken from the number, not from memory, so the byte order holds on
            // any machine: 0x80402010 is written as 40 20 10 80 in hexadecimal.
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
    // Opaque RGB32 is the same premultiplied or not, so it may be copied for either request; the
    // other formats are copied only for premultiplied output, the only kind copyPicture makes of
    // them.
    if (image.image.size() == QSize(width, height)
        && (format == QImage::Format_RGB32 || (premultiplied && copiesWithoutPainting(format)))) {
        copyPicture(image.image, buffer);
        return 0;
    }
    // SourceOver blends with what is already there, so old bytes would show through the picture's
    // transparent areas.
    std::memset(buffer, 0, size_t(width) * size_t(height) * 4);
    QImage surface = MyCreateBitmapContext(width, height, buffer, premultiplied);
    if (!image.image.isNull()) {
        QPainter painter(&surface);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The target rectangle scales each axis by itself: 100 × 50 drawn to 200 × 200 stretches
        // twice across and four times down. Smoothing is needed only when the sizes differ.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, image.image.size() != QSize(width, height));
        painter.drawImage(QRectF(0, 0, width, height), image.image);
    }
    // Reading through constBits does not detach, so a different address means the surface uses
    // other memory and the buffer lacks the picture.
    return surface.constBits() == buffer ? 0 : -1;
}

QStringList acceptedImageSuffixes()
{
    // The set sorts the names and merges spellings that differ only in case; pdf is added by hand,
    // as readPdf handles it rather than readRaster.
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
