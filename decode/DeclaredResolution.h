// The resolution a raster file declares for its pixels, which gives the picture a size on paper:
// PNG's pHYs chunk, JPEG's JFIF header or its Exif resolution. Other formats and files that declare
// none have no size on paper. Both functions run on any thread and keep no state.
#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

// A file declares its resolution before its pixel data; what comes before (a colour profile, text,
// an Exif thumbnail) stays far below this, so the rest of a large file is never read for it.
constexpr qint64 kDeclaredResolutionHeadBytes = qint64{1} << 20;

// The pixels per inch across and down that head, the start of a file, declares: a pHYs chunk in
// pixels per metre, a JFIF header in dots per inch or per centimetre, else the Exif XResolution and
// YResolution with their unit (inch unless it says centimetre). An invalid size when head declares
// none: no such header, a pHYs or JFIF header without a unit (an aspect ratio only), a zero value,
// another format, or a header cut short.
QSizeF declaredResolution(const QByteArray& head);
// declaredResolution of the first kDeclaredResolutionHeadBytes of the file at path; an invalid size
// also when the file cannot be read.
QSizeF declaredFileResolution(const QString& path);
