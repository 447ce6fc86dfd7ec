// What the centreline tests measure on traced strokes: their ends and points, the ink's own width,
// strokes drawn twice, and the strokes rendered at their widths.
#pragma once

#include "centerline/Centerline.h"

#include <opencv2/core.hpp>

#include <vector>

// The stroke's last point.
TracePoint endOf(const CenterlineStroke& stroke);

// Pixel indices to the result's pixel-corner coordinates.
cv::Point2f corner(cv::Point2f p);

float distance(TracePoint a, cv::Point2f b);

// Points along a stroke's segments, every pixel or so.
std::vector<cv::Point2f> sampled(const CenterlineStroke& stroke);

// No two strokes run side by side: away from their junctions, no point of one stroke lies within a
// stroke width of another stroke.
void expectNoDoubledLines(const std::vector<CenterlineStroke>& strokes);

// The ink's own width in the middle half of a straight stroke drawn from `from` to `to`: the ink
// pixels whose centres project there, per pixel of length.
float inkWidthBetween(const cv::Mat& mask, cv::Point2f from, cv::Point2f to);

// The strokes drawn at their widths with round ends and joins, as a mask of `size`: drawn four times
// larger and scaled down, a pixel counting as drawn when half of it is.
cv::Mat rendered(const std::vector<CenterlineStroke>& strokes, cv::Size size);
