#include "PlainJpeg.h"

#include "JpegDecompressor.h"
#include "SpareCore.h"

#include <cstring>
#include <new>

namespace {

uint32_t readUnsigned(const unsigned char* at, int bytes, bool bigEndian)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(at[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
    return value;
}

// True when Exif data asks for no rotation or mirroring: no orientation entry in its first directory,
// or orientation 1. Data that cannot be read counts as asking for one.
bool exifIsUpright(const unsigned char* data, unsigned int length)
{
    const unsigned char* tiff = data + 6; // after "Exif\0\0"
    const size_t size = length - 6;
    if (size < 8 || !((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M')))
        return false;
    const bool bigEndian = tiff[0] == 'M';
    const size_t directory = readUnsigned(tiff + 4, 4, bigEndian);
    if (directory > size || size - directory < 2)
        return false;
    const size_t entries = readUnsigned(tiff + directory, 2, bigEndian);
    if ((size - directory - 2) / 12 < entries)
        return false;
    for (size_t i = 0; i < entries; ++i) {
        const unsigned char* entry = tiff + directory + 2 + 12 * i;
        if (readUnsigned(entry, 2, bigEndian) == 0x0112)
            return readUnsigned(entry + 2, 2, bigEndian) == 3 && readUnsigned(entry + 8, 2, bigEndian) == 1;
    }
    return true;
}

// Three components in YCbCr, no colour profile (which Qt would convert from), upright.
bool headerIsPlain(const jpeg_decompress_struct& info)
{
    if (info.num_components != 3 || info.jpeg_color_space != JCS_YCbCr || info.image_width == 0
        || info.image_height == 0)
        return false;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 2 && marker->data_length >= 12
            && std::memcmp(marker->data, "ICC_PROFILE", 12) == 0)
            return false;
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 && std::memcmp(marker->data, "Exif\0", 6) == 0
            && !exifIsUpright(marker->data, marker->data_length))
            return false;
    }
    return true;
}

// The markers that decide whether a file is plain: Exif (its orientation) and the colour profile.
void saveMarkers(jpeg_decompress_struct& info)
{
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
}

// Reads the header; 1 for a plain JPEG of the given size (any size when width is 0), else 0.
// Holds no object with a destructor: the library leaves it by a long jump.
int readPlainHeader(jpeg_decompress_struct& info, JpegErrors& errors, int32_t& width, int32_t& height)
{
    if (setjmp(errors.leave))
        return 0;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !headerIsPlain(info))
        return 0;
    width = static_cast<int32_t>(info.image_width);
    height = static_cast<int32_t>(info.image_height);
    return 1;
}

// Decodes every row into out, R, G, B, A; 1 when done without an error or a warning, else 0.
// The settings are the library's defaults, as Qt's reader uses them at its default quality: the
// accurate integer inverse DCT and smooth upsampling of the colour components.
int decodeRows(jpeg_decompress_struct& info, JpegErrors& errors, unsigned char* out)
{
    if (setjmp(errors.leave))
        return 0;
    info.out_color_space = JCS_EXT_RGBA;
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    info.scale_num = info.scale_denom = 1;
    if (!jpeg_start_decompress(&info) || info.output_components != 4)
        return 0;
    const size_t stride = size_t(info.output_width) * 4;
    JSAMPROW rows[4];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        JDIMENSION count = 0;
        for (; count < 4 && first + count < info.output_height; ++count)
            rows[count] = out + size_t(first + count) * stride;
        if (jpeg_read_scanlines(&info, rows, count) == 0)
            return 0;
    }
    return jpeg_finish_decompress(&info) ? 1 : 0;
}

const unsigned char* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

} // namespace

bool plainJpegSize(const QByteArray& bytes, int32_t& width, int32_t& height)
{
    if (!startsLikeJpeg(bytesOf(bytes), size_t(bytes.size())))
        return false;
    JpegDecompressor reader(bytesOf(bytes), size_t(bytes.size()), JpegWarnings::LeaveOnAny, nullptr);
    saveMarkers(reader.info);
    return readPlainHeader(reader.info, reader.errors, width, height) == 1;
}

PlainJpegOutcome decodePlainJpeg(const QByteArray& bytes, int32_t width, int32_t height,
                                 std::unique_ptr<unsigned char[]>& buffer, const DecodeCancel* cancel)
{
    if (!startsLikeJpeg(bytesOf(bytes), size_t(bytes.size())))
        return PlainJpegOutcome::NotPlain;
    JpegDecompressor reader(bytesOf(bytes), size_t(bytes.size()), JpegWarnings::LeaveOnAny, cancel);
    saveMarkers(reader.info);
    int32_t headerWidth = 0;
    int32_t headerHeight = 0;
    if (readPlainHeader(reader.info, reader.errors, headerWidth, headerHeight) != 1 || headerWidth != width
        || headerHeight != height)
        return PlainJpegOutcome::NotPlain;
    const size_t bytesNeeded = size_t(width) * size_t(height) * 4;
    std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[bytesNeeded]);
    if (!pixels)
        return PlainJpegOutcome::NoMemory;
    int decoded = 0;
    // The pages of the buffer are handed out on a second thread ahead of the decoder.
    runWithPagesWarmedAhead(pixels.get(), bytesNeeded,
                            [&] { decoded = decodeRows(reader.info, reader.errors, pixels.get()); });
    if (decoded != 1)
        return reader.errors.stopped ? PlainJpegOutcome::Stopped : PlainJpegOutcome::NotPlain;
    buffer = std::move(pixels);
    return PlainJpegOutcome::Decoded;
}
