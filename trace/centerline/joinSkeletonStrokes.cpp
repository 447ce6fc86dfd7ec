// Edges joined into strokes through their junctions, each junction at the crossing of its strokes.
#include "centerline/CenterlineGeometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The edge's points leaving the node at its `side` end.
std::vector<cv::Point2f> pointsFrom(const SkeletonEdge& edge, int side)
{
    std::vector<cv::Point2f> points = edge.points;
    if (side == 1)
        std::reverse(points.begin(), points.end());
    return points;
}

// Where the chain of edges leaving a junction by `end` ends in the ink's round end: the last point
// past any nodes of two (a spur pruned at the round end leaves one), or no point when the chain ends
// at another junction, comes back around, or runs on longer than `within` (a long stroke, whose end
// is none of the junction's concern).
std::optional<cv::Point2f> freeEndOf(const SkeletonGraph& graph, int end, double within)
{
    double length = 0.0;
    for (size_t step = 0; step < graph.edges.size() && length <= within; ++step) {
        const SkeletonEdge& edge = graph.edges[end / 2];
        length += edge.length;
        const int far = end % 2 == 0 ? edge.to : edge.from;
        if (far < 0 || graph.nodes[far].ends.size() == 1)
            return end % 2 == 0 ? edge.points.back() : edge.points.front();
        const std::vector<int>& ends = graph.nodes[far].ends;
        if (ends.size() != 2)
            return std::nullopt;
        // On through the node: the other end there, leaving it.
        const int arrived = (end / 2) * 2 + (end % 2 == 0 ? 1 : 0);
        end = ends[0] == arrived ? ends[1] : ends[0];
    }
    return std::nullopt;
}

// Inside a junction the thinning bends every stroke toward the others; the true crossing is where the
// straight parts just outside it point to. The point nearest to all of their lines in the least-squares
// sense; false unless the lines cross clearly.
bool crossingOfArms(const SkeletonGraph& graph, const SkeletonNode& node, cv::Point2f& at)
{
    std::vector<cv::Vec4f> lines;
    for (int end : node.ends) {
        const SkeletonEdge& edge = graph.edges[end / 2];
        const float inner = junctionInner(node.radius);
        // An arm that ends in a round end bends into it; only its part well before that end is straight.
        const double reach = straightPartOuter(inner, edge.width) + kFreeEndReachWidths * edge.width;
        const std::optional<cv::Point2f> freeEnd = freeEndOf(graph, end, reach);
        cv::Vec4f line;
        if (straightPartOf(pointsFrom(edge, end % 2), node.position, inner, edge.width, freeEnd, line))
            lines.push_back(line);
    }
    return crossingOf(lines, kJunctionCrossingSineSquared, at);
}

// A junction moves to where its strokes cross, while that stays near the cluster.
void placeJunction(const SkeletonGraph& graph, SkeletonNode& node)
{
    cv::Point2f position;
    if (crossingOfArms(graph, node, position) && cv::norm(position - node.position) <= junctionInner(node.radius))
        node.position = position;
}

// Two thick strokes meeting at a corner thin into a fork whose stub, shorter than the strokes are
// wide, was pruned: they meet short of the corner, bending into it. Where the stub ended where the
// strokes' straight parts cross, they meet at its end instead, and keep that corner.
void placeCorner(const SkeletonGraph& graph, SkeletonNode& node)
{
    // Most such nodes lie on a straight stroke, where side branches were pruned: the strokes leave
    // them in nearly opposite directions.
    cv::Point2f away[2];
    for (int k = 0; k < 2; ++k) {
        const int end = node.ends[static_cast<size_t>(k)];
        const SkeletonEdge& edge = graph.edges[end / 2];
        const size_t n = edge.points.size();
        const double reach = leavingReach(node.radius, edge.width);
        away[k] = end % 2 == 0 ? edge.points.back() : edge.points.front();
        for (size_t i = 0; i < n; ++i) {
            const cv::Point2f& p = edge.points[end % 2 == 0 ? i : n - 1 - i];
            if (cv::norm(p - node.position) >= reach) {
                away[k] = p;
                break;
            }
        }
        away[k] -= node.position;
    }
    if (away[0].dot(away[1]) < -std::cos(kMostTurnThroughNodeOfTwo) * cv::norm(away[0]) * cv::norm(away[1]))
        return;
    cv::Point2f corner;
    if (!crossingOfArms(graph, node, corner))
        return;
    float width = 0.0f;
    for (int end : node.ends)
        width = std::max(width, graph.edges[end / 2].width);
    if (!forkEndsAtCorner(node.position, node.spurTip, corner, width))
        return;
    // The stub ended in the middle of the corner's round ink; the straight parts' crossing, drawn out
    // from farther away, lies off it by more at a sharp corner.
    node.fork = node.position;
    node.position = node.spurTip;
    node.corner = true;
}

// Merged junctions can end up far from where some of their edges reach them; such an edge end stops
// where its pixels stop instead of being drawn across the ink to the junction. The ends leave their
// nodes' lists together at the end, so that a large merged junction costs no more per end.
void detachFarEnds(SkeletonGraph& graph)
{
    std::vector<size_t> left(graph.nodes.size());
    for (size_t i = 0; i < graph.nodes.size(); ++i)
        left[i] = graph.nodes[i].ends.size();
    std::vector<bool> detached(graph.edges.size() * 2, false);
    for (size_t index = 0; index < graph.edges.size(); ++index) {
        SkeletonEdge& edge = graph.edges[index];
        if (edge.removed || edge.points.empty())
            continue;
        for (int side = 0; side < 2; ++side) {
            int& node = side == 0 ? edge.from : edge.to;
            if (node < 0 || left[static_cast<size_t>(node)] < 3)
                continue;
            const SkeletonNode& at = graph.nodes[node];
            const cv::Point2f reach = (side == 0 ? edge.points.front() : edge.points.back()) - at.position;
            if (std::hypot(reach.x, reach.y) <= junctionInner(at.radius))
                continue;
            detached[index * 2 + static_cast<size_t>(side)] = true;
            --left[static_cast<size_t>(node)];
            node = -1;
        }
    }
    for (SkeletonNode& node : graph.nodes)
        std::erase_if(node.ends, [&](int end) { return detached[static_cast<size_t>(end)]; });
}

// Drops the points of each edge end that lie inside its junction and puts the end on the junction's
// point, so strokes meeting there end at one point.
void attachEnds(SkeletonGraph& graph)
{
    for (SkeletonEdge& edge : graph.edges) {
        if (edge.removed || edge.points.size() < 2)
            continue;
        for (int side = 0; side < 2; ++side) {
            const int node = side == 0 ? edge.from : edge.to;
            if (node < 0)
                continue;
            const SkeletonNode& at = graph.nodes[node];
            const float inner = at.ends.size() >= 3 || at.corner ? junctionInner(at.radius) : 0.0f;
            if (side == 1) {
                std::reverse(edge.points.begin(), edge.points.end());
                std::reverse(edge.widths.begin(), edge.widths.end());
            }
            size_t keep = 1;
            // A corner's strokes bend into the fork short of it: their points near the fork go.
            const cv::Point2f centre = at.corner ? at.fork : at.position;
            while (keep + 1 < edge.points.size() && cv::norm(edge.points[keep] - centre) < inner)
                ++keep;
            edge.points.erase(edge.points.begin() + 1, edge.points.begin() + static_cast<ptrdiff_t>(keep));
            edge.widths.erase(edge.widths.begin() + 1, edge.widths.begin() + static_cast<ptrdiff_t>(keep));
            edge.points.front() = at.position;
            if (side == 1) {
                std::reverse(edge.points.begin(), edge.points.end());
                std::reverse(edge.widths.begin(), edge.widths.end());
            }
        }
    }
}

// Unit direction in which the edge leaves the node: toward its point a stroke width past the junction.
cv::Point2f leavingDirection(const SkeletonGraph& graph, const SkeletonNode& node, int end)
{
    const SkeletonEdge& edge = graph.edges[end / 2];
    const std::vector<cv::Point2f> points = pointsFrom(edge, end % 2);
    const double reach = leavingReach(node.radius, edge.width);
    cv::Point2f target = points.back();
    for (const cv::Point2f& p : points)
        if (cv::norm(p - node.position) >= reach) {
            target = p;
            break;
        }
    const cv::Point2f direction = target - node.position;
    const double length = cv::norm(direction);
    return length > 0 ? direction * static_cast<float>(1.0 / length) : cv::Point2f(0, 0);
}

// link[end] is the edge end a stroke continues into at the same node, or -1 where it stops.
std::vector<int> linkEnds(const SkeletonGraph& graph)
{
    const double straightEnough = std::cos(kMostTurnStraightOn);
    std::vector<int> link(graph.edges.size() * 2, -1);
    for (const SkeletonNode& node : graph.nodes) {
        if (node.removed || node.ends.size() < 2)
            continue;
        if (node.ends.size() == 2) {
            link[node.ends[0]] = node.ends[1];
            link[node.ends[1]] = node.ends[0];
            continue;
        }
        struct Pair {
            double straightness;
            int a;
            int b;
        };
        std::vector<cv::Point2f> directions;
        for (int end : node.ends)
            directions.push_back(leavingDirection(graph, node, end));
        std::vector<Pair> pairs;
        for (size_t i = 0; i < node.ends.size(); ++i)
            for (size_t j = i + 1; j < node.ends.size(); ++j)
                pairs.push_back({-directions[i].dot(directions[j]), node.ends[i], node.ends[j]});
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const Pair& x, const Pair& y) { return x.straightness > y.straightness; });
        for (const Pair& pair : pairs) {
            if (pair.straightness < straightEnough)
                break;
            if (link[pair.a] >= 0 || link[pair.b] >= 0)
                continue;
            link[pair.a] = pair.b;
            link[pair.b] = pair.a;
        }
    }
    return link;
}

// Whether a line whose points so far end at a node of two, and the next edge's points that start
// there, run on in about the same direction either side of the node, leaving its point out.
bool runsStraightThrough(const std::vector<cv::Point2f>& before, const std::vector<cv::Point2f>& after)
{
    if (before.size() < kThroughNodePoints + 1 || after.size() < kThroughNodePoints + 1)
        return false;
    const cv::Point2f in = before[before.size() - 2] - before[before.size() - 1 - kThroughNodePoints];
    const cv::Point2f out = after[kThroughNodePoints] - after[1];
    const double lengths = cv::norm(in) * cv::norm(out);
    return lengths > 0.0 && in.dot(out) > std::cos(kMostTurnThroughNodeOfTwo) * lengths;
}

struct ChainBuilder {
    const SkeletonGraph& graph;
    const std::vector<int>& link;
    std::vector<bool> used;

    int nodeAt(int end) const
    {
        const SkeletonEdge& edge = graph.edges[end / 2];
        return end % 2 == 0 ? edge.from : edge.to;
    }

    // Follows edges from `start` (an edge end) through the links until an end without a link or an
    // edge already used; a chain that comes back to `start` is closed.
    StrokeLine follow(int start)
    {
        StrokeLine line;
        line.freeStart = nodeAt(start) < 0 || graph.nodes[nodeAt(start)].ends.size() < 3;
        int end = start;
        for (;;) {
            const SkeletonEdge& edge = graph.edges[end / 2];
            used[end / 2] = true;
            std::vector<cv::Point2f> points = pointsFrom(edge, end % 2);
            std::vector<float> widths = edge.widths;
            if (end % 2 == 1)
                std::reverse(widths.begin(), widths.end());
            size_t first = 0;
            if (!line.points.empty()) {
                const SkeletonNode& through = graph.nodes[nodeAt(end)];
                if (through.ends.size() >= 3 || through.corner) {
                    line.junctions.push_back(static_cast<int>(line.points.size()) - 1);
                } else if (runsStraightThrough(line.points, points)) {
                    // A node of two is where a spur was pruned: its pixels, and so its point, lean
                    // toward the spur. Where the line runs straight on, it runs on from the pixels
                    // either side of it; at a corner the node's point is the corner.
                    line.points.pop_back();
                    line.widths.pop_back();
                }
                first = 1;
            }
            line.points.insert(line.points.end(), points.begin() + static_cast<ptrdiff_t>(first), points.end());
            line.widths.insert(line.widths.end(), widths.begin() + static_cast<ptrdiff_t>(first), widths.end());
            const int next = link[end ^ 1];
            if (next == start) {
                line.closed = true;
                line.points.pop_back();
                line.widths.pop_back();
                if (graph.nodes[nodeAt(start)].ends.size() >= 3)
                    line.junctions.insert(line.junctions.begin(), 0);
                return line;
            }
            if (next < 0 || used[next / 2]) {
                line.freeEnd = nodeAt(end ^ 1) < 0 || graph.nodes[nodeAt(end ^ 1)].ends.size() < 3;
                return line;
            }
            end = next;
        }
    }
};

} // namespace

std::vector<StrokeLine> joinSkeletonStrokes(SkeletonGraph& graph)
{
    detachFarEnds(graph);
    for (SkeletonNode& node : graph.nodes) {
        if (!node.removed && node.ends.size() >= 3)
            placeJunction(graph, node);
        else if (!node.removed && node.ends.size() == 2 && node.hasSpurTip && node.ends[0] / 2 != node.ends[1] / 2)
            placeCorner(graph, node);
    }
    attachEnds(graph);
    const std::vector<int> link = linkEnds(graph);
    ChainBuilder builder{graph, link, std::vector<bool>(graph.edges.size(), false)};
    std::vector<StrokeLine> strokes;
    for (size_t i = 0; i < graph.edges.size(); ++i) {
        const SkeletonEdge& edge = graph.edges[i];
        if (edge.removed || builder.used[i])
            continue;
        if (edge.from < 0 && edge.to < 0) {
            builder.used[i] = true;
            strokes.push_back({edge.points, edge.widths, {}, edge.closed});
            continue;
        }
        for (int side = 0; side < 2 && !builder.used[i]; ++side)
            if (link[i * 2 + side] < 0)
                strokes.push_back(builder.follow(static_cast<int>(i) * 2 + side));
    }
    // What is left are rings of edges through junctions and nodes of two.
    for (size_t i = 0; i < graph.edges.size(); ++i)
        if (!graph.edges[i].removed && !builder.used[i])
            strokes.push_back(builder.follow(static_cast<int>(i) * 2));
    return strokes;
}
