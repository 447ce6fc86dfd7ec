// The picture a detailed trace reads: an 8-bit picture enlarged a whole number of times by cubic
// interpolation, handed over row by row so that no enlarged copy of the whole picture is kept.
#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <cstdint>
#include <functional>

// Receives enlarged row y (picture.cols × detail pixels of picture's channels). part is 0 or 1: the
// two parts of the rows run on two threads at once, each calling with its own part, so that a sink
// keeps one scratch state per part. Rows of one part arrive in order.
using EnlargedRowSink = std::function<void(int32_t part, int32_t y, const unsigned char* row)>;

// Enlarges picture (8-bit, 1 to 4 channels, at least one row) detail (≥ 1) times with cv::resize's
// INTER_CUBIC and hands every enlarged row to sink, the upper and lower halves of the rows on two
// threads. The rows are made in bands of source rows; each enlarged row is the same whichever thread
// made it. False when the cancel flag is set (tested after every row) or memory runs out, with the
// rows handed over so far left as they are. Any thread.
bool enlargeRowsCubic(const cv::Mat& picture, int32_t detail, const std::atomic<bool>& cancel,
                      const EnlargedRowSink& sink);
