#include "JpegScanData.h"

#include "JpegDecompressor.h"

#include <memory>
#include <new>

namespace {

// Reads every scan through to the end-of-image marker; 1 when done, 0 when the library left by a long
// jump. Holds no object with a destructor: the library leaves it by one.
int readEveryScan(jpeg_decompress_struct& info, JpegErrors& errors, JSAMPROW row)
{
    if (setjmp(errors.leave))
        return 0;
    while (info.output_scanline < info.output_height)
        if (jpeg_read_scanlines(&info, &row, 1) == 0)
            return 0;
    return jpeg_finish_decompress(&info) ? 1 : 0;
}

// Reads the header and starts the decoder at an eighth of the size; 1 when started, else 0.
int startEighthSize(jpeg_decompress_struct& info, JpegErrors& errors)
{
    if (setjmp(errors.leave))
        return 0;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return 0;
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    return jpeg_start_decompress(&info) ? 1 : 0;
}

JpegScanOutcome failure(const JpegDecompressor& reader)
{
    if (reader.errors.stopped)
        return JpegScanOutcome::Stopped;
    if (reader.errors.endedEarly)
        return JpegScanOutcome::EndsEarly;
    return reader.errors.manager.msg_code == JERR_OUT_OF_MEMORY ? JpegScanOutcome::NoMemory
                                                                : JpegScanOutcome::Unreadable;
}

} // namespace

JpegScanOutcome jpegScanData(const unsigned char* data, size_t size, const DecodeCancel* cancel)
{
    if (!startsLikeJpeg(data, size))
        return JpegScanOutcome::Unreadable;
    JpegDecompressor reader(data, size, JpegWarnings::LeaveOnEndsEarly, cancel);
    if (startEighthSize(reader.info, reader.errors) != 1)
        return failure(reader);
    const size_t rowBytes = size_t(reader.info.output_width) * size_t(reader.info.output_components);
    std::unique_ptr<JSAMPLE[]> row(new (std::nothrow) JSAMPLE[rowBytes]);
    if (!row)
        return JpegScanOutcome::NoMemory;
    if (readEveryScan(reader.info, reader.errors, row.get()) != 1)
        return failure(reader);
    return JpegScanOutcome::Complete;
}
