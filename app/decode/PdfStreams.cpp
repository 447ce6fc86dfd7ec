#include "PdfStreams.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The offset of the first stream's data at or after from (past "stream" and its line end), or size.
size_t nextStreamData(const unsigned char* data, size_t size, size_t from)
{
    static const char kKeyword[] = "stream";
    constexpr size_t kLength = sizeof kKeyword - 1;
    while (from + kLength < size) {
        const void* found = memmem(data + from, size - from, kKeyword, kLength);
        if (found == nullptr)
            return size;
        size_t at = static_cast<const unsigned char*>(found) - data + kLength;
        // "endstream" is no start.
        const bool isEnd = at >= kLength + 3 && std::memcmp(data + at - kLength - 3, "end", 3) == 0;
        if (!isEnd && at < size && (data[at] == '\r' || data[at] == '\n')) {
            if (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n')
                ++at;
            return at + 1;
        }
        from = at;
    }
    return size;
}

// The number of bytes the zlib data at data[0, size) inflates to, stopping once past limit; 0 when
// it is not zlib data.
int64_t inflatedSize(const unsigned char* data, size_t size, int64_t limit, unsigned char* scratch, size_t scratchSize)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return 0;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(size, UINT32_MAX));
    int64_t total = 0;
    int status = Z_OK;
    while (status == Z_OK && total <= limit) {
        stream.next_out = scratch;
        stream.avail_out = static_cast<uInt>(scratchSize);
        status = inflate(&stream, Z_NO_FLUSH);
        total += static_cast<int64_t>(scratchSize - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    return total;
}

} // namespace

bool pdfStreamsInflateWithin(const unsigned char* data, size_t size, int64_t limit)
{
    constexpr size_t kScratch = size_t(1) << 16;
    const std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[kScratch]);
    if (!scratch)
        return false;
    int64_t total = 0;
    for (size_t at = nextStreamData(data, size, 0); at < size; at = nextStreamData(data, size, at)) {
        total += inflatedSize(data + at, size - at, limit - total, scratch.get(), kScratch);
        if (total > limit)
            return false;
    }
    return true;
}
