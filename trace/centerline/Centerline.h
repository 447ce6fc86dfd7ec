// Centreline tracing: a black-and-white mask becomes single open strokes down the middle of its ink,
// each with its width, for plotters, cutters and engravers.
//
// The engine's trace worker calls traceCenterlines (Centreline mode's trace stage); it is a pure
// function of its arguments that keeps no state between calls, so any thread may call it, several at
// once. It works on the calling thread, but for the distance map, which it measures on a second
// thread it starts and joins while the calling thread thins the skeleton.
#pragma once

#include "TraceResult.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <functional>
#include <vector>

// How strokes are fitted and which are kept.
struct CenterlineSettings {
    // Largest distance, in pixels, between a fitted segment and the skeleton points it replaces.
    double tolerance = 1.0;
    // Strokes that meet no other and are shorter than this many pixels, round ends included, are
    // dropped; 0 keeps every stroke, single dots included.
    double minimumLength = 0.0;
};

// One stroke: a type-1 curve at its start, then straight (type 2: from pt1 to pt2, pt1 being the
// segment's start) and cubic (type 3) segments in pixel-corner coordinates. A closed stroke ends where
// it starts. A single dot of ink is a start and one straight segment of length 0.
struct CenterlineStroke {
    std::vector<TraceCurve> curves;
    bool closed = false;
    // The width at which the stroke, drawn with round ends, covers as much as the ink nearest to it
    // (the ink where strokes meet counted for each of them), to a tenth of a pixel.
    float width = 0.0f;
    // Length of the stroke's middle line in pixels.
    double length = 0.0;
};

// The tracer's stages, in the order they run.
enum class CenterlineStage { Thinning, Graph, Areas, Simplify, Join, Clip, Widths, Fit, Hatching };

// Told each stage as it begins, on the thread that called traceCenterlines (the engine's trace
// worker); the cancel flag is read as soon as it returns. As a poll hook, told instead when the
// stage's work first looks at the cancel flag, on the thread that looks (the distance map's is a
// second thread), and the flag is read as soon as it returns: a test can stop a stage midway.
using CenterlineStageHook = std::function<void(CenterlineStage)>;

// The strokes of the ink of `mask` (CV_8U, ink where nonzero), in the order of their first pixel in
// rows top to bottom. A stroke whose width changes a lot (a filled area, a tapering stroke) comes as
// pieces of their own widths that share their end points. Returns false, with `strokes` left empty,
// when `cancel` (may be null; read on the calling thread) is set while it works or memory runs out;
// an empty mask gives true and no stroke. `onStage` (may be empty) hears of each stage as it begins,
// `onFirstPoll` (may be empty) of each stage's first look at the cancel flag. Each long stage looks
// every few milliseconds of its work at most.
bool traceCenterlines(const cv::Mat& mask, const CenterlineSettings& settings, std::vector<CenterlineStroke>& strokes,
                      const std::atomic<bool>* cancel = nullptr, const CenterlineStageHook& onStage = {},
                      const CenterlineStageHook& onFirstPoll = {});
