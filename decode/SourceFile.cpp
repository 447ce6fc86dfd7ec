/*
 * Holds the steps shared by the readers: opening a file, telling its kind from its content,
 * checking a picture's size and wording the errors. The error helpers all end in setError, which
 * builds a short text for the user and a fuller one for the log. sniffKind expects a file that
 * openSource has opened, and acceptSize writes the size into out only once it has passed.
 */
#include "SourceFile.h"

#include "DecodeLimits.h"
#include "PrintableName.h"

#include "TraceResult.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

#include <cerrno>
#include <cmath>
#include <cstring>

void setError(DecodeError& error, const QString& path, const QString& reason, const QString& detail)
{
    error.reason = reason;
    // The user sees only the file name; the log gets the whole path and, if there is one, the
    // detail in brackets. Both go through printableName so that a newline in a name cannot split
    // the message.
    error.userText = printableName(QFileInfo(path).fileName()) + QStringLiteral(": ") + reason;
    error.logText = printableName(path) + QStringLiteral(": ") + reason;
    if (!detail.isEmpty())
        error.logText += QStringLiteral(" [") + detail + QStringLiteral("]");
}

void setNotAnImage(DecodeError& error, const QString& path, const char* remark, const QString& detail)
{
    setError(error, path, QStringLiteral("%1 (%2)").arg(QLatin1String(kNotAnImage), QLatin1String(remark)), detail);
}

void setStopped(DecodeError& error, const QString& path)
{
    setError(error, path, QStringLiteral("reading was stopped"), QString());
    error.stopped = true;
}

void setEndsEarly(DecodeError& error, const QString& path, const QString& detail)
{
    setNotAnImage(error, path, "the image data ends early", detail);
}

QString byteSizeText(int64_t bytes)
{
    constexpr int64_t kMiB = int64_t(1) << 20;
    // Only whole mebibytes are shortened: 3145728 gives "3 MiB", while 1572864 stays "1572864
    // bytes" and 0 gives "0 bytes".
    if (bytes > 0 && bytes % kMiB == 0)
        return QStringLiteral("%1 MiB").arg(qint64(bytes / kMiB));
    return QStringLiteral("%1 bytes").arg(qint64(bytes));
}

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
        setNotAnImage(error, path, "the file is empty", QString());
        return false;
    }
    return true;
}

SourceKind sniffKind(QFile& file)
{
    // Peeking leaves the read position alone for the reader that follows. The PDF mark may stand
    // anywhere in these bytes, not just at the start.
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
    // Raster is also the answer for an unrecognised format, so refusing such a file is left to
    // readRaster.
    return format == "jpeg" ? SourceKind::Jpeg : SourceKind::Raster;
}

bool acceptSize(double width, double height, const QString& path, DecodedImage& out, DecodeError& error)
{
    const double w = std::trunc(width);
    const double h = std::trunc(height);
    // Written as a negation so that NaN, which fails each comparison, is refused too. A width of
    // 0.9 truncates to 0 and is too small.
    if (!(w >= 1 && h >= 1)) {
        setError(error, path, QStringLiteral("too small (%1 × %2, below 1 × 1)").arg(w).arg(h), QString());
        return false;
    }
    const int64_t maxPixels = decodeLimits().maxImagePixels;
    // The product is taken in double, where it cannot wrap around as an integer would. The casts
    // to int64_t run only once it is within the limit.
    if (w * h > double(maxPixels) || !traceImageSizeIsValid(int64_t(w), int64_t(h))) {
        setError(error, path,
                 QStringLiteral("too large (%1 × %2 is over the limit of %3 pixels)")
                     .arg(qint64(w))
                     .arg(qint64(h))
                     .arg(QLocale(QLocale::English).toString(qint64(maxPixels))),
                 QString());
        return false;
    }
    // The fractional size is kept beside the whole one: 99.9 × 50.5 is stored as such and as 99 ×
    // 50 pixels.
    out.fWidth = width;
    out.fHeight = height;
    out.nWidth = int32_t(w);
    out.nHeight = int32_t(h);
    return true;
}
