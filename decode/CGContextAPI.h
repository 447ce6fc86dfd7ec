// Decoding of image files into the premultiplied RGBA buffer the trace engine works on: the one entry
// point of the decoding module. Each format's reader and its checks sit in a file pair of their own
// (JpegFile, PngFile, BmpFile, GifFile, XbmFile, WebpFile through RasterFile; PdfFile; SvgFile).
//
// Needs Qt's GUI module only (QImageReader, Qt SVG, Qt PDF), no widgets and no display; SVG text
// needs a QGuiApplication (the offscreen platform is enough). Shared by the window and
// `quillmark convert`.
//
// Threads: a file is decoded on the thread that calls readImageFile or readImageFileIntoBuffer, which
// is ImageDecoder's worker thread in the window, and in `quillmark convert` the main thread, or in a
// batch of several files the job thread of each input (several decode at once). The functions keep no
// state between calls and share none but the limits of DecodeLimits.h. The accepted suffixes and
// the name filter are asked for on the window's main thread.
#pragma once

#include "DecodeCancel.h"
#include "DecodeLimits.h"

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

// Reads the size and the picture of the file at path. Refuses sizes below 1 × 1 and sizes of more
// pixels than decodeLimits().maxImagePixels before the pixels are decoded. Returns false and fills
// error for a missing, unreadable, empty, broken or truncated file, a directory, a file that is
// no image, a size out of bounds, an SVG document over decodeLimits().maxSvgDocumentBytes
// (inflated), a PDF whose streams inflate past decodeLimits().maxPdfInflatedBytes, or memory that
// runs out; out is then left empty. An SVG document's references to other files are not followed
// but listed in out.skippedReferences. Runs on the thread that decodes. Another thread may stop the
// reading of a JPEG's scans and the drawing of an SVG document through cancel (null: never
// stopped): it then fails with error.stopped set and the reason "reading was stopped".
bool readImageFile(const QString& path, DecodedImage& out, DecodeError& error, const DecodeCancel* cancel = nullptr);

// Reads the file at path into a new buffer of nWidth × nHeight × 4 bytes: the bytes that readImageFile
// followed by GetNSImageData(out, out.nWidth, out.nHeight, buffer, 1) give. out receives the sizes,
// and the picture only when the file went through Qt's reader: the commonest JPEG is decoded straight
// into the buffer (PlainJpeg.h). Fails as readImageFile does, and with the reason "not enough memory
// for an image of this size" when the buffer cannot be had. Runs on the thread that decodes; cancel
// as for readImageFile.
bool readImageFileIntoBuffer(const QString& path, DecodedImage& out, std::unique_ptr<unsigned char[]>& buffer,
                             DecodeError& error, const DecodeCancel* cancel = nullptr);

// The pixel size that a raster file's header announces, without decoding it; an invalid size for a
// file without a pixel grid (SVG, PDF), a file that cannot be read and a header without a size. Runs
// on any thread: in `quillmark convert`, the thread that decodes the file and a batch's job thread as
// it estimates the memory of an input.
QSize announcedPixelSize(const QString& path);

// A QImage over the caller's buffer of width × height pixels, row length width × 4 bytes, byte
// order R, G, B, A: Format_RGBA8888_Premultiplied when premultiplied is non-zero (every caller
// passes 1), Format_RGBA8888 otherwise. It does not copy; the caller keeps the buffer alive while
// the image is used. Returns a null image when the buffer is null or the size is out of bounds. Any
// thread.
QImage MyCreateBitmapContext(int width, int height, unsigned char* buffer, int premultiplied);

// Clears width × height × 4 bytes of buffer and paints the picture scaled to fill the whole
// buffer, premultiplied, top row first; areas the picture leaves transparent stay (0, 0, 0, 0).
// Returns 0 on success, -1 when buffer is null or the size is out of bounds (nothing is written then).
// Runs on the thread that decodes.
int GetNSImageData(const DecodedImage& image, int width, int height, unsigned char* buffer, int premultiplied);

// Accepted file-name extensions without the dot, each in lower and in upper case, sorted.
QStringList acceptedImageSuffixes();
// The open dialog's name filter for the accepted extensions, e.g. "Images (*.bmp *.BMP ...)".
QString acceptedImageNameFilter();
