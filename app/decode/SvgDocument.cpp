/*
 * Loads an SVG document into memory, plain or gzip-compressed, under one size limit. The device's
 * size is checked before reading; the first two bytes then decide whether the data is passed on as
 * it is or inflated. On every outcome but Read, the caller's buffer is left empty.
 */
#include "SvgDocument.h"

#include <zlib.h>

#include <new>

namespace {

bool isGzip(const QByteArray& head)
{
    return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f
        && static_cast<unsigned char>(head[1]) == 0x8b;
}

struct InflateStream {
    z_stream stream{};
    bool started = false;
    // Ends the stream on every return path and when growing the output throws, but only if
    // inflateInit2 succeeded.
    ~InflateStream()
    {
        if (started)
            inflateEnd(&stream);
    }
};

// Inflates a gzip stream (several members one after another, as gzip allows) into out, stopping
// as soon as the output would pass kMaxSvgDocumentBytes.
SvgBytesOutcome inflateBounded(const QByteArray& compressed, QByteArray& out)
{
    InflateStream z;
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
    if (inflateInit2(&z.stream, 16 + MAX_WBITS) != Z_OK)
        return SvgBytesOutcome::NoMemory;
    z.started = true;
    z.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    z.stream.avail_in = static_cast<uInt>(compressed.size());
    constexpr qsizetype kChunk = qsizetype(1) << 20;
    qsizetype used = 0;
    for (;;) {
        if (out.size() - used < kChunk) {
            if (out.size() >= kMaxSvgDocumentBytes)
                return SvgBytesOutcome::TooLarge;
            // Doubles the buffer from 1 MiB (1, 2, 4, ... 256), capped at the limit.
            out.resize(std::min<qsizetype>(out.size() + std::max(kChunk, out.size()), kMaxSvgDocumentBytes));
        }
        // Taken afresh each round, since resize may have moved the buffer.
        z.stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        z.stream.avail_out = static_cast<uInt>(out.size() - used);
        const int status = inflate(&z.stream, Z_NO_FLUSH);
        used = out.size() - qsizetype(z.stream.avail_out);
        if (status == Z_STREAM_END) {
            // Bytes after a member that do not begin another one are ignored.
            if (z.stream.avail_in == 0
                || !isGzip(QByteArray::fromRawData(reinterpret_cast<const char*>(z.stream.next_in), z.stream.avail_in)))
                break;
            if (inflateReset(&z.stream) != Z_OK)
                return SvgBytesOutcome::Damaged;
        } else if (status == Z_MEM_ERROR) {
            return SvgBytesOutcome::NoMemory;
        } else if (status != Z_OK && !(status == Z_BUF_ERROR && z.stream.avail_out == 0)) {
            // Truncated input lands here: inflate reports Z_BUF_ERROR with output space still
            // free.
            return SvgBytesOutcome::Damaged;
        }
    }
    out.truncate(used);
    return SvgBytesOutcome::Read;
}

} // namespace

SvgBytesOutcome readSvgDocumentBytes(QIODevice& file, QByteArray& bytes)
{
    bytes.clear();
    if (file.size() > kMaxSvgDocumentBytes)
        return SvgBytesOutcome::TooLarge;
    try {
        const QByteArray raw = file.readAll();
        if (!isGzip(raw)) {
            bytes = raw;
            return SvgBytesOutcome::Read;
        }
        const SvgBytesOutcome outcome = inflateBounded(raw, bytes);
        if (outcome != SvgBytesOutcome::Read)
            bytes.clear();
        return outcome;
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return SvgBytesOutcome::NoMemory;
    }
}
