// The bytes of an SVG file made safe to hand to Qt's SVG reader: a compressed file inflated within a
// bound, and every reference to something outside the document taken out.
//
// Both functions run on the calling thread and keep no state between calls.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QStringList>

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

// Puts into safe the document with every href and xlink:href that leads outside it removed: anything
// but a reference into the document itself ("#id") and a data: URL; links of <a> elements stay, as
// nothing follows them. skipped receives each removed reference as written. A document without such
// references is copied byte for byte. Returns false, with safe empty, for a document that is not
// well-formed XML: the reader would fetch the references it meets before the error.
bool svgWithoutExternalReferences(const QByteArray& document, QByteArray& safe, QStringList& skipped);
