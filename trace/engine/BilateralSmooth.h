// The Colour-mode smoothing: the image library's bilateral filter for 8-bit pictures, computed with
// the same arithmetic in a faster order.
#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <functional>

// Smooths the first three channels of src (8-bit, three or four channels) into dst (8-bit, three
// channels) as cv::bilateralFilter(src's three channels, dst, d, sigmaColor, sigmaSpace,
// BORDER_DEFAULT) does: every output byte is the library's. The upper and lower halves of the rows
// run on two threads; the cancel flag (may be null) is tested after every row, and false means the
// run stopped with dst incomplete. Where the processor lacks the instructions whose rounding the
// library's own path has, or where memory for the planes cannot be had, the library's filter itself
// runs (and raises its own errors).
bool bilateralSmooth(const cv::Mat& src, cv::Mat& dst, int d, double sigmaColor, double sigmaSpace,
                     const std::atomic<bool>* cancel);

// Receives smoothed row y (width × 3 bytes, valid during the call); false stops the smoothing.
using SmoothedRowSink = std::function<bool(int y, const unsigned char* row)>;

// The same smoothing handed out row by row: sink gets every row once, the upper half's rows in order
// on one thread and the lower half's on another, both at once. False when cancelled or when the sink
// returned false; rows not yet handed out are then never made.
bool bilateralSmoothRows(const cv::Mat& src, int d, double sigmaColor, double sigmaSpace,
                         const std::atomic<bool>* cancel, const SmoothedRowSink& sink);

// The same, always through the library's filter: the reference for the tests.
void bilateralSmoothByLibrary(const cv::Mat& src, cv::Mat& dst, int d, double sigmaColor, double sigmaSpace);
