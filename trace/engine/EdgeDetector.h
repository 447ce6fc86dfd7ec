// The Edge-mode edge detector: the image library's Canny detector for 8-bit grey pictures, with its
// gradients made a few rows at a time instead of for the whole picture.
#pragma once

#include <opencv2/core.hpp>

#include <atomic>

// Marks the edges of grey (8-bit, one channel) in edges (created grey's size, 8-bit; not grey itself):
// 255 on an edge, 0 elsewhere, every byte as cv::Canny(grey, edges, low, high, 3, false) gives it.
// That is: 3 × 3 Sobel gradients with replicated borders, their L1 magnitude, local maxima across the
// gradient's direction above low, and hysteresis over the 8 neighbours from the maxima above high.
// Beside grey and edges it holds only a few rows of gradients per thread. The upper and lower halves
// of the rows run on two threads; the cancel flag (may be null) is tested after every row. False when
// cancelled or when memory runs out, edges then incomplete. Any thread.
bool detectEdges(const cv::Mat& grey, cv::Mat& edges, int low, int high, const std::atomic<bool>* cancel);
