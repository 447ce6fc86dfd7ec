// Decoding of image files into the premultiplied RGBA buffer the trace engine works on.
//
// Needs Qt's GUI module only (QImageReader, Qt SVG, Qt PDF), no widgets and no display; SVG text
// needs a QGuiApplication (the offscreen platform is enough). Shared by the window and
// `quillmark convert`. Every function runs on the calling thread and keeps no state between calls.
#pragma once

#include "DecodeCancel.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// A decoded file: its picture and its size.
struct DecodedImage {
    QImage image;      // the decoded picture (raster files: as read; SVG/PDF: rendered at the nominal size)
    double fWidth = 0; // pixel size, or nominal size in points for files without a pixel grid (untruncated)
    double fHeight = 0;
    int32_t nWidth = 0; // truncated toward zero
    int32_t nHeight = 0;
    // References to other files that an SVG document made and that were not followed, as written.
    QStringList skippedReferences;
};

// Why a file could not be read: a precise text for the log, the plain reason alone
// ("not an image this program can read"), and the reason after the file name for a person
// ("photo.heic: not an image this program can read").
struct DecodeError {
    QString logText;
    QString userText;
    QString reason;
    bool stopped = false; // the caller's cancel asked to stop: no fault of the file
};

// Largest number of pixels an image may have: width × height × 4 bytes must fit a signed 32-bit integer.
// The fuzz tree builds with a smaller limit, so that every input it tries decodes in moments.
#ifdef QM_DECODE_MAX_PIXELS
constexpr int64_t kMaxImagePixels = QM_DECODE_MAX_PIXELS;
#else
constexpr int64_t kMaxImagePixels = 536870911;
#endif

// Reads the size and the picture of the file at path. Refuses sizes below 1 × 1 and sizes whose
// width × height × 4 exceeds 2147483647 before the pixels are decoded. Returns false and fills
// error for a missing, unreadable, empty, broken or truncated file, a directory, a file that is
// no image, a size out of bounds, an SVG document over 256 MiB (inflated), a PDF whose streams
// inflate past 512 MiB, or memory that runs out; out is then left empty. An SVG document's
// references to other files are not followed but listed in out.skippedReferences. Runs on the
// calling thread. Another thread may stop the reading of a JPEG's scans and the drawing of an SVG
// document through cancel (null: never stopped): it then fails with error.stopped set and the reason
// "reading was stopped".
bool readImageFile(const QString& path, DecodedImage& out, DecodeError& error, const DecodeCancel* cancel = nullptr);

// Reads the file at path into a new buffer of nWidth × nHeight × 4 bytes: the bytes that readImageFile
// followed by GetNSImageData(out, out.nWidth, out.nHeight, buffer, 1) give. out receives the sizes,
// and the picture only when the file went through Qt's reader: the commonest JPEG is decoded straight
// into the buffer (PlainJpeg.h). Fails as readImageFile does, and with the reason "not enough memory
// for an image of this size" when the buffer cannot be had. Runs on the calling thread; cancel as
// for readImageFile.
bool readImageFileIntoBuffer(const QString& path, DecodedImage& out, std::unique_ptr<unsigned char[]>& buffer,
                             DecodeError& error, const DecodeCancel* cancel = nullptr);

// The pixel size that a raster file's header announces, without decoding it; an invalid size for a
// file without a pixel grid (SVG, PDF), a file that cannot be read and a header without a size. Runs
// on the calling thread.
QSize announcedPixelSize(const QString& path);

// A QImage over the caller's buffer of width × height pixels, row length width × 4 bytes, byte
// order R, G, B, A: Format_RGBA8888_Premultiplied when premultiplied is non-zero (every caller
// passes 1), Format_RGBA8888 otherwise. It does not copy; the caller keeps the buffer alive while
// the image is used. Returns a null image when the buffer is null or the size is out of bounds.
QImage MyCreateBitmapContext(int width, int height, unsigned char* buffer, int premultiplied);

// Clears width × height × 4 bytes of buffer and paints the picture scaled to fill the whole
// buffer, premultiplied, top row first; areas the picture leaves transparent stay (0, 0, 0, 0).
// Returns 0 on success, -1 when buffer is null or the size is out of bounds (nothing is written then).
int GetNSImageData(const DecodedImage& image, int width, int height, unsigned char* buffer, int premultiplied);

// Accepted file-name extensions without the dot, each in lower and in upper case, sorted.
QStringList acceptedImageSuffixes();
// The open dialog's name filter for the accepted extensions, e.g. "Images (*.bmp *.BMP ...)".
QString acceptedImageNameFilter();
