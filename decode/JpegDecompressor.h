// The JPEG library's decompressor over a whole file's bytes in memory, its errors and chosen
// warnings turned into a long jump back to the caller: shared by the direct decoding (PlainJpeg.h)
// and the check of the scans' data (JpegScanData.h).
//
// Runs on the thread that decodes (CGContextAPI.h); one decompressor serves one thread.
#pragma once

#include "DecodeCancel.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

// Which of the library's warnings end the decoding.
enum class JpegWarnings {
    LeaveOnAny,       // any doubt about the data sends the file elsewhere
    LeaveOnEndsEarly, // only the data's end before the picture's: other doubts are the library's to mend
};

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf leave;
    JpegWarnings warnings = JpegWarnings::LeaveOnAny;
    bool endedEarly = false; // a warning said the data ends before the picture does
    bool stopped = false;    // the stop request was seen at one of the library's progress reports
};

// The library reports its progress every few rows of blocks; cancel (which may be null) is polled
// there, and a stop leaves like an error, with errors.stopped set.
class JpegDecompressor {
public:
    JpegDecompressor(const unsigned char* data, size_t size, JpegWarnings warnings, const DecodeCancel* cancel);
    ~JpegDecompressor();
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;

    jpeg_decompress_struct info{};
    JpegErrors errors{};

private:
    struct Progress {
        jpeg_progress_mgr manager;
        const DecodeCancel* cancel;
        JpegErrors* errors;
    };
    Progress m_progress{};
};

// True when the bytes start with the start-of-image marker and another marker.
bool startsLikeJpeg(const unsigned char* data, size_t size);
