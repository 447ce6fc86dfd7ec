// The one answer of every walk over a file that checks, without decoding it, whether the data of its
// picture is all there (JpegFile.h, BmpFile.h, GifFile.h, XbmFile.h). Qt's readers leave what is
// missing blank or grey and report success, so a file cut short in a download would trace as a part
// of its picture.
#pragma once

enum class Completeness {
    Complete,     // the data the format needs is all there
    EndsEarly,    // the file ends before it, or a header within it is cut short
    ScansMissing, // JPEG: the end-of-image marker comes before the scans of every component and coefficient
    TooShort,     // JPEG: far fewer bytes than even the plainest picture of the claimed size takes
    NotChecked,   // another format, a kind of data the walk does not measure, or a header left to the reader
};
