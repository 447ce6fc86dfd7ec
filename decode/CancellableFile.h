// A file that Qt's image readers read through, which fails every read once a decoding is asked to
// stop. The readers read their file in pieces as they decode (PNG, GIF and TIFF a compressed block at
// a time, BMP a row at a time) and give up at the first failed read, so that a stop ends them within a
// piece's worth of work.
//
// Made, read and destroyed on the thread that decodes (CGContextAPI.h); cancel may be set on any.
#pragma once

#include "DecodeCancel.h"

#include <QFile>
#include <QIODevice>

class CancellableFile : public QIODevice {
public:
    // Reads file (open for reading) from its start; cancel may be null. Opened, read-only.
    CancellableFile(QFile& file, const DecodeCancel* cancel);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file.size(); }
    bool seek(qint64 pos) override;

    // True once a read failed because the decoding was asked to stop.
    bool stopped() const { return m_stopped; }

protected:
    // Reads in pieces of kCancellableReadBytes, polling the stop before each; a stop fails the read.
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile& m_file;
    const DecodeCancel* m_cancel;
    bool m_stopped = false;
};

// The bytes read between polls of the stop: 64 KiB of a PNG inflate to a few megabytes of pixels at
// most, in a few milliseconds.
constexpr qint64 kCancellableReadBytes = 64 * 1024;
