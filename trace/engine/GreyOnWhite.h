// The grey picture black-and-white mode cuts: the source seen on white, reduced to grey.
#pragma once

#include "TraceResult.h"

#include <opencv2/core.hpp>

#include <atomic>

// The grey (0.299 R + 0.587 G + 0.114 B, in OpenCV's fixed point) of every premultiplied pixel of
// source seen on white, into grey (8-bit, the source's size), the upper and lower halves of the rows
// on two threads. False when cancelled (tested after every row). Any thread.
bool greyPicture(const TraceImage& source, cv::Mat& grey, const std::atomic<bool>& cancel);
