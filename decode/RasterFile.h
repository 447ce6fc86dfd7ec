// Raster files through Qt's image reader (PNG, BMP, GIF, WebP, JPEG and every other format it knows),
// after the walks that make sure the file's data backs the picture it claims.
//
// Every function runs on the thread that decodes (CGContextAPI.h) and keeps no state between calls.
#pragma once

#include "CGContextAPI.h"
#include "DecodeCancel.h"

#include <QFile>
#include <QSize>

// Reads the picture with Qt's reader: refuses a file the reader does not know, a size out of bounds
// (announced or read) and data the reader cannot decode; converts a picture with a colour profile
// other than sRGB to sRGB. Polls cancel (which may be null) at every read of the file's data; returns
// false with error.stopped set when it asked to stop. Returns false with error set.
bool readRaster(QFile& file, const QString& path, DecodedImage& out, DecodeError& error, const DecodeCancel* cancel);

// The checks made before Qt's reader sees a BMP, GIF, XBM or WebP file: false, with error set, for a
// file whose pixel data ends before its picture does (BmpFile.h, GifFile.h, XbmFile.h) and for a WebP
// animation whose canvas its first frame leaves mostly empty (WebpFile.h).
bool rasterDataIsComplete(QFile& file, const QString& path, DecodeError& error);

// The size that Qt's reader finds in the file's header; invalid when it finds none.
QSize rasterAnnouncedSize(QFile& file);
