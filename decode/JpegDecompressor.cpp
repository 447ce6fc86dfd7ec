/*
 * Points libjpeg at bytes in memory and turns its errors, chosen warnings and cancel polls into a
 * longjmp to errors.leave. Callers arm that buffer with setjmp before running the decoder, then
 * read stopped and endedEarly to learn why it left.
 */
#include "JpegDecompressor.h"

namespace {

[[noreturn]] void leaveOnError(j_common_ptr info)
{
    // The cast holds because manager is the first member of JpegErrors.
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->leave, 1);
}

// The library's own words for data that stops before the picture is complete: the entropy-coded
// data runs into a marker, or the bytes run out.
bool warnsOfEarlyEnd(int code)
{
    return code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF;
}

void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    // Recorded before the jump, so the caller can tell an early end from other failures.
    errors->endedEarly = errors->endedEarly || warnsOfEarlyEnd(errors->manager.msg_code);
    if (errors->warnings == JpegWarnings::LeaveOnAny || errors->endedEarly)
        std::longjmp(errors->leave, 1);
}

} // namespace

JpegDecompressor::JpegDecompressor(const unsigned char* data, size_t size, JpegWarnings warnings,
                                   const DecodeCancel* cancel)
{
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveOnError;
    errors.manager.emit_message = onMessage;
    errors.warnings = warnings;
    jpeg_create_decompress(&info);
    // The library does not copy the bytes: data must stay valid while it reads.
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    m_progress.cancel = cancel;
    m_progress.errors = &errors;
    m_progress.manager.progress_monitor = [](j_common_ptr common) {
        const Progress* progress = reinterpret_cast<const Progress*>(common->progress);
        if (decodeIsCancelled(progress->cancel)) {
            progress->errors->stopped = true;
            std::longjmp(progress->errors->leave, 1);
        }
    };
    // Set after jpeg_create_decompress, which zeroes info except for err and client_data.
    info.progress = &m_progress.manager;
}

JpegDecompressor::~JpegDecompressor()
{
    jpeg_destroy_decompress(&info);
}

bool startsLikeJpeg(const unsigned char* data, size_t size)
{
    return size > 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}
