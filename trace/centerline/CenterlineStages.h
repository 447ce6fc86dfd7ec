// The centreline tracer's records (the skeleton's graph, whole strokes) and its stages in the order
// traceCenterlines runs them, between the thinning (thinMask.h) and the fit (fitStroke.h); private
// to the tracer. Points are pixel indices (pixel centres at whole numbers). Every function is a pure
// function of its arguments and runs on the caller's thread.
#pragma once

#include "CancelPoll.h"

#include <opencv2/core.hpp>

#include <vector>

// A run of skeleton pixels between two nodes, or a closed loop without node (from = to = -1, closed),
// or a single dot (from = to = -1, one point).
struct SkeletonEdge {
    std::vector<cv::Point2f> points;
    std::vector<float> widths; // stroke width at each point
    int from = -1;
    int to = -1;
    bool closed = false;
    bool removed = false;
    double length = 0.0;
    float width = 0.0f; // median of widths
};

// An end point (one edge end) or a junction (a cluster of skeleton pixels with three or more
// neighbours each, where three or more edge ends meet).
struct SkeletonNode {
    cv::Point2f position;
    float radius = 0.0f;   // distance to the background at its deepest pixel
    std::vector<int> ends; // edge index × 2 + 0 for the edge's first point, + 1 for its last
    bool removed = false;
    // The free end of the longest spur pruned here, if any: at a sharp corner, where the corner is.
    bool hasSpurTip = false;
    cv::Point2f spurTip{};
    // A corner the strokes through it keep: two strokes met here at an angle, their point moved from
    // the fork to where their straight parts cross.
    bool corner = false;
    cv::Point2f fork{};
};

struct SkeletonGraph {
    std::vector<SkeletonNode> nodes;
    std::vector<SkeletonEdge> edges;
};

// A whole stroke: its points, its width at each point, and the indices of the points where it
// passes straight through a junction (the fit goes through them exactly).
struct StrokeLine {
    std::vector<cv::Point2f> points;
    std::vector<float> widths;
    std::vector<int> junctions;
    bool closed = false;
    // Whether each end of an open stroke is an end of the ink rather than a junction.
    bool freeStart = true;
    bool freeEnd = true;
};

// The graph of `skeleton` (CV_8U, 1 on the skeleton) with each point's stroke width measured on
// `distance` (CV_32F, distance of each ink pixel to the nearest background pixel). An empty graph
// when `poll` is cancelled while it works.
SkeletonGraph skeletonGraph(const cv::Mat& skeleton, const cv::Mat& distance, const CancelPoll& poll);

// The page's typical stroke width: the most common width, in whole pixels from 2 up and narrower than
// a filled area, along the skeleton's edges; 1 for a graph without edges.
float typicalStrokeWidth(const SkeletonGraph& graph);

// The filled areas of `mask` (CV_8U, ink where nonzero) as a mask of the same size: the ink covered by
// discs that fit in it and are far wider than the typical stroke (`distance`, CV_32F, being each ink
// pixel's distance to the background, the picture's edge not counted as background). A pen line up to
// 8 pixels wide is never an area. An empty matrix when there is none, and when `poll` is cancelled
// while it works.
cv::Mat filledAreas(const cv::Mat& mask, const cv::Mat& distance, float typicalWidth, const CancelPoll& poll);

// Removes spurs shorter than the width of the strokes at their junction and closed loops at a junction
// that are smaller than that width, and merges junctions closer than the width into one. False, the
// graph half simplified, when `poll` is cancelled while it works.
bool simplifySkeletonGraph(SkeletonGraph& graph, const CancelPoll& poll);

// Joins the edges into strokes: through every junction the two most nearly opposite edges continue
// one another while they turn by less than a third of a right angle (an X gives two strokes, a T two);
// the other edges end at the junction's point. Edges through a node of two continue in every case.
std::vector<StrokeLine> joinSkeletonStrokes(SkeletonGraph& graph);

// Two thick strokes meeting at a sharp angle (the apex of an A, the foot of a V) thin into a fork:
// they meet short of the corner and a stub runs on into it. Where such a stub, free at its far end,
// ends where the two strokes' straight parts cross, it goes and the two strokes end at that point.
std::vector<StrokeLine> joinForkedCorners(std::vector<StrokeLine> lines);

// The lines with their parts inside `area` (CV_8U, nonzero inside) removed: a line that runs into an
// area ends at its border, that end treated as a junction's (no round end of its own); a line wholly
// inside is dropped.
std::vector<StrokeLine> clipToAreas(std::vector<StrokeLine> lines, const cv::Mat& area);

// The skeleton runs on into the round end of a stroke, where the ink narrows: each free end of an
// open line moves back to the centre of that end (half a width from where the ink ends), dropping the
// points past it, read on `distance` (CV_32F, each ink pixel's distance to the background). Points at
// or before its junctions stay; a closed line or one of fewer than three points is left as it is.
void placeFreeEnds(StrokeLine& line, const cv::Mat& distance);

// The pieces of an open stroke between the places where its width changes by more than a pixel and
// a half and a third, each at least as long as it is wide and sharing its end points with its
// neighbours; a stroke of even width, or a closed one, comes back whole.
std::vector<StrokeLine> splitAtWidthChanges(StrokeLine line);

// Each line's width from the ink it stands for: the ink pixels of `mask` (CV_8U, ink where nonzero)
// nearer, through the ink, to its middle line than to any other line's (the ink at junctions left
// out of every line's share and the length there too), as the width at which the line drawn with
// round ends covers that many pixels. Exact for thin strokes, where a width from distances to the
// background is off by up to a pixel, and for ragged ones, whose narrowest places it would follow.
// `workspace` is overwritten: a matrix of the mask's size and four bytes a pixel no longer needed (the
// distance map) saves allocating one as large; any other is replaced. No width at all when `poll` is
// cancelled while it works.
std::vector<float> inkWidths(const std::vector<StrokeLine>& lines, const cv::Mat& mask, cv::Mat& workspace,
                             const CancelPoll& poll);

// Moves the line's points across its course onto the middle of the ink of `mask` (CV_8U, ink where
// nonzero) around them, where both its edges lie within about half of `width`; points at junctions and
// ends that meet other lines stay.
void centreOnInk(StrokeLine& line, const cv::Mat& mask, float width);

// The strokes, all `width` pixels wide, that cover `area` (CV_8U, nonzero inside) as a plotter fills
// a shape: an outline half a width inside the area's border and the picture's edge, and straight
// hatching along every `width`-th row, each stroke ending half a width inside the border. No stroke
// for an empty matrix, and none when `poll` is cancelled while it works.
std::vector<StrokeLine> hatchAreas(const cv::Mat& area, int width, const CancelPoll& poll);
