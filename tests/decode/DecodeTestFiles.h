// Small image files written on the fly for the decoding tests.
#pragma once

#include "DecodeCancel.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>

// Writes bytes to path; returns false when the file cannot be written.
bool writeBytes(const QString& path, const QByteArray& bytes);
// A PNG file of the given non-premultiplied ARGB32 picture, optionally with a resolution in dots per inch.
QByteArray pngBytes(const QImage& image, int dotsPerInch = 0);
// A PNG whose header announces width × height RGBA pixels but that carries no pixel data.
QByteArray pngHeaderOnly(uint32_t width, uint32_t height);
// A PDF of the given objects, numbered from 1 in order (object 1 is the catalog), with its table of
// where each stands.
QByteArray pdfOfObjects(const QList<QByteArray>& objects);
// A one-page PDF of width × height points whose left half is filled with red.

QByteArray pdfLeftHalfRed(double widthPoints, double heightPoints);
// An image of the given size filled with one colour, in non-premultiplied ARGB32.
QImage solidImage(int width, int height, QColor color);
// A grey PNG of width × height pixels, all of one shade, compressed: a small file of a large image.
QByteArray greyPng(uint32_t width, uint32_t height);
// A gzip-compressed SVG document of 10 × 10 points that inflates to about `bytes` bytes.
QByteArray gzipSvgInflatingTo(qint64 bytes);
// bytes compressed in gzip's format.
QByteArray gzipBytes(const QByteArray& bytes);
// A one-page PDF whose compressed content stream inflates to about `bytes` bytes.
QByteArray pdfContentInflatingTo(qint64 bytes);

// A stop request that says stop from its `after`-th poll on, and counts the polls: a test decides
// where a decoding stops, whatever the machine's speed.
class StopAfter : public DecodeCancel {
public:
    explicit StopAfter(int after) : m_after(after) {}
    bool isCancelled() const override { return ++m_polls >= m_after; }
    int polls() const { return m_polls; }

private:
    int m_after;
    mutable int m_polls = 0;
};
