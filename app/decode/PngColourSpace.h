// Does a PNG declare the sRGB colour space, whether by its sRGB chunk or by the gamma and
// chromaticities that stand for it?
//
// Runs on the calling thread and keeps no state between calls.
#pragma once

#include <QFile>

// True for a PNG whose chunks before its image data declare sRGB: an sRGB chunk, or, without a colour
// profile, the gAMA (0.45455) and cHRM values that stand for sRGB. Reads file from its start; false
// for any other file.
bool pngDeclaresSrgb(QFile& file);
