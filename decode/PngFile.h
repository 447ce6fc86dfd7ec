// PNG files: Qt's reader reads them (RasterFile.h); what this adds is whether a PNG declares the sRGB
// colour space, by its sRGB chunk or by the gamma and chromaticities that stand for it, so that a
// picture already in sRGB is not converted again. Qt's PNG reader itself refuses data that ends early.
//
// Runs on the thread that decodes (CGContextAPI.h) and keeps no state between calls.
#pragma once

#include <QFile>

// True for a PNG whose chunks before its image data declare sRGB: an sRGB chunk, or, without a colour
// profile, the gAMA (0.45455) and cHRM values that stand for sRGB. Reads file from its start; false
// for any other file.
bool pngDeclaresSrgb(QFile& file);
