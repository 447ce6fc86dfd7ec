// SVG files: their bytes made safe to hand to Qt's SVG reader (a compressed file inflated within a
// bound, every reference to something outside the document taken out), then drawn at their nominal
// size (SvgCanvas.h).
//
// Every function runs on the thread that decodes (CGContextAPI.h) and keeps no state between calls.
#pragma once

#include "CGContextAPI.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QStringList>

#include <cstdint>

enum class SvgBytesOutcome {
    Read,
    TooLarge, // the file, or what it inflates to, is over the limit
    Damaged,  // compressed data that does not inflate
    NoMemory, // the document's memory could not be had
};

// Reads the whole document from file into bytes, inflating a gzip-compressed file (SVGZ) into a
// buffer that never grows past limit bytes.
SvgBytesOutcome readSvgDocumentBytes(QIODevice& file, QByteArray& bytes, int64_t limit);

// Puts into safe the document with every href and xlink:href that leads outside it removed: anything
// but a reference into the document itself ("#id") and a data: URL; links of <a> elements stay, as
// nothing follows them. skipped receives each removed reference as written. A document without such
// references is copied byte for byte. Returns false, with safe empty, for a document that is not
// well-formed XML: the reader would fetch the references it meets before the error.
bool svgWithoutExternalReferences(const QByteArray& document, QByteArray& safe, QStringList& skipped);

// Reads the SVG document in file (its bytes bounded by decodeLimits().maxSvgDocumentBytes) and draws it
// at its nominal size; references it makes to other files go to out.skippedReferences. Returns false
// with error set for a document too large, damaged or not well-formed, a size out of bounds, memory
// that runs out and a stop asked through cancel (null: never), which is polled between tiles.
bool readSvg(QFile& file, const QString& path, DecodedImage& out, DecodeError& error, const DecodeCancel* cancel);
