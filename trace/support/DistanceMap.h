// Distance maps of binary pictures: for each set pixel, the exact Euclidean distance to the nearest
// unset one. The separable method of Meijster, Roerdink and Hesselink (2000): distances down each
// column, then the lower envelope of parabolas along each row, both in whole numbers and each on two
// threads; rows without a set pixel are skipped. The picture's edge is not an unset pixel: a set
// pixel with no unset one in its column or row counts those as at least rows + columns away.
// Any thread.
#pragma once

#include "CancelPoll.h"

#include <opencv2/core.hpp>

// The squared distances (CV_32S) of the set pixels of `mask` (CV_8U) to the nearest unset pixel; 0
// on unset pixels. A picture with no unset pixel gives (rows + columns)² or more, at most INT32_MAX.
cv::Mat squaredDistanceMap(const cv::Mat& mask);

// The distances themselves (CV_32F), each the nearest float to the square root of the whole squared
// distance: what cv::distanceTransform gives with DIST_L2 and DIST_MASK_PRECISE. An empty matrix
// when `poll` is cancelled while it works; it is read on both threads.
cv::Mat distanceMap(const cv::Mat& mask, const CancelPoll& poll = CancelPoll());
