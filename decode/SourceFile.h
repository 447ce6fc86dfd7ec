// The steps every format's reader shares: opening the file, telling its kind by its content, mapping
// its bytes, accepting the size it claims, and writing why it was refused.
//
// Every function runs on the thread that decodes (CGContextAPI.h) and keeps no state between calls.
#pragma once

#include "CGContextAPI.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

enum class SourceKind { Raster, Jpeg, Svg, Pdf };

// The plain reasons that several readers give.
inline constexpr const char* kNotAnImage = "not an image this program can read";
inline constexpr const char* kNoMemory = "not enough memory for an image of this size";

// Fills error: the reason, the reason after the file's name, and the reason after its path with the
// detail in brackets (no brackets when detail is empty).
void setError(DecodeError& error, const QString& path, const QString& reason, const QString& detail);
// The reason kNotAnImage with a remark in parentheses: "not an image ... (damaged or incomplete)".
void setNotAnImage(DecodeError& error, const QString& path, const char* remark, const QString& detail);
// The caller's cancel asked to stop: error.stopped is set.
void setStopped(DecodeError& error, const QString& path);
// The file's data ends before its picture does.
void setEndsEarly(DecodeError& error, const QString& path, const QString& detail);

// A size in bytes as messages write it: "256 MiB" for whole mebibytes, else "1000 bytes".
QString byteSizeText(int64_t bytes);

// Opens the file for reading; refuses a missing or unreadable file, a directory and an empty file.
bool openSource(const QString& path, QFile& file, DecodeError& error);

// Decides by the file's content, not its name: PDF by its header, compressed data as SVG, SVG and
// JPEG as Qt's image reader sees them.
SourceKind sniffKind(QFile& file);

// Stores the size and its truncation in out; refuses a size below 1 × 1 or above the pixel limit of
// decodeLimits().
bool acceptSize(double width, double height, const QString& path, DecodedImage& out, DecodeError& error);

// Hands the whole file's bytes to read(data, size); false, with the error set, where the file cannot
// be mapped.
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
