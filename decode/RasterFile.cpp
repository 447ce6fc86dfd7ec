/*
 * Decodes a raster file through QImageReader in stages: recognise the format, check the announced
 * size, decode, check the real size, then bring the colours to sRGB. Each stage that fails fills
 * in the error and ends the read. The completeness check and the size query are separate entry
 * points that do not decode the picture through Qt.
 */
#include "RasterFile.h"

#include "BmpFile.h"
#include "CancellableFile.h"
#include "DecodeLimits.h"
#include "GifFile.h"
#include "PngFile.h"
#include "QuietStandardError.h"
#include "SourceFile.h"
#include "WebpFile.h"
#include "XbmFile.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QImageReader>

bool readRaster(QFile& file, const QString& path, DecodedImage& out, DecodeError& error, const DecodeCancel* cancel)
{
    QImageReader::setAllocationLimit(decodeLimits().maxReaderAllocationMiB);
    CancellableFile source(file, cancel);
    // The name's suffix is the first guess of the format, then the content, as the reader guesses
    // for a file of its own.
    QImageReader reader(&source, QFileInfo(path).suffix().toLower().toLatin1());
    bool readable = false;
    QSize announced;
    {
        const QuietStandardError quiet;
        readable = reader.canRead();
        // A suffix that does not match the content, such as a PNG named .jpg, can fail the first
        // try. Setting the device again drops the handler already chosen, and the empty format
        // leaves the choice to the content.
        if (!readable) {
            reader.setDevice(&source);
            reader.setFormat(QByteArray());
            readable = reader.canRead();
        }
        announced = readable ? reader.size() : QSize();
    }
    // Tested before readable, since a stopped read can also look like an unknown format.
    if (source.stopped()) {
        setStopped(error, path);
        return false;
    }
    if (!readable) {
        setError(error, path, QLatin1String(kNotAnImage), reader.errorString());
        return false;
    }
    // Refuses an oversized picture before its pixels are decoded. An invalid size means the reader
    // cannot tell in advance; the check after decoding covers that case.
    if (announced.isValid() && !acceptSize(announced.width(), announced.height(), path, out, error))
        return false;
    QImage image;
    bool read = false;
    {
        const QuietStandardError quiet;
        read = reader.read(&image);
    }
    // A reader may take a failed read for the end of its data and return what it drew until then.
    if (source.stopped()) {
        setStopped(error, path);
        return false;
    }
    if (!read || image.isNull()) {
        if (reader.error() == QImageReader::InvalidDataError)
            setNotAnImage(error, path, "damaged or incomplete", reader.errorString());
        else
            setError(error, path, QLatin1String(kNotAnImage), reader.errorString());
        return false;
    }
    // The decoded size may differ from the announced one, so it is checked again and replaces the
    // size stored in out.
    if (!acceptSize(image.width(), image.height(), path, out, error))
        return false;
    const QColorSpace colorSpace = image.colorSpace();
    // The file is consulted last, only when the profile is valid and differs from sRGB.
    // pngDeclaresSrgb seeks to the start itself, so the position left by decoding does not matter.
    if (colorSpace.isValid() && colorSpace != QColorSpace(QColorSpace::SRgb) && !pngDeclaresSrgb(file))
        image.convertToColorSpace(QColorSpace::SRgb);
    out.image = std::move(image);
    return true;
}

bool rasterDataIsComplete(QFile& file, const QString& path, DecodeError& error)
{
    bool endsEarly = false;
    WebpCanvas webp;
    // The checks stop at the first format that reports an early end; the WebP canvas is kept for
    // judging after the mapping callback returns.
    if (!readMapped(file, path, error, [&](const uchar* data, size_t size) {
            endsEarly = bmpCompleteness(data, size) == Completeness::EndsEarly
                || gifCompleteness(data, size) == Completeness::EndsEarly
                || xbmCompleteness(data, size) == Completeness::EndsEarly;
            webp = webpAnimationCanvas(data, size);
        }))
        return false;
    if (endsEarly) {
        setEndsEarly(error, path, QStringLiteral("the pixel data ends before the picture does"));
        return false;
    }
    return webpCanvasIsBacked(webp, path, error);
}

QSize rasterAnnouncedSize(QFile& file)
{
    const QuietStandardError quiet;
    QImageReader::setAllocationLimit(decodeLimits().maxReaderAllocationMiB);
    return QImageReader(&file).size();
}
