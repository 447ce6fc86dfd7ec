#include "RasterFile.h"

#include "BmpFile.h"
#include "DecodeLimits.h"
#include "GifFile.h"
#include "PngFile.h"
#include "QuietStandardError.h"
#include "SourceFile.h"
#include "WebpFile.h"
#include "XbmFile.h"

#include <QColorSpace>
#include <QImageReader>

bool readRaster(QFile& file, const QString& path, DecodedImage& out, DecodeError& error)
{
    QImageReader::setAllocationLimit(decodeLimits().maxReaderAllocationMiB);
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
        if (reader.error() == QImageReader::InvalidDataError)
            setNotAnImage(error, path, "damaged or incomplete", reader.errorString());
        else
            setError(error, path, QLatin1String(kNotAnImage), reader.errorString());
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

bool rasterDataIsComplete(QFile& file, const QString& path, DecodeError& error)
{
    bool endsEarly = false;
    WebpCanvas webp;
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
