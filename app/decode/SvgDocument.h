// The bytes of an SVG file made safe to hand to Qt's SVG reader: a compressed file inflated within a
// bound.
//
// Runs on the calling thread and keep no state between calls.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstdint>

// Largest SVG document read, after decompression: 256 MiB.
constexpr int64_t kMaxSvgDocumentBytes = int64_t(256) << 20;

enum class SvgBytesOutcome {
    Read,
    TooLarge, // the file, or what it inflates to, is over kMaxSvgDocumentBytes
    Damaged,  // compressed data that does not inflate
    NoMemory, // the document's memory could not be had
};

// Reads the whole document from file into bytes, inflating a gzip-compressed file (SVGZ) into a
// buffer that never grows past kMaxSvgDocumentBytes.
SvgBytesOutcome readSvgDocumentBytes(QIODevice& file, QByteArray& bytes);
