// The thinning's artefacts removed from the skeleton graph: short spurs, tiny loops, split junctions.
#include "centerline/SkeletonGraph.h"

#include <algorithm>
#include <numeric>

namespace {

int degree(const SkeletonGraph& graph, int node)
{
    return node < 0 ? 0 : static_cast<int>(graph.nodes[node].ends.size());
}

// The widest edge at the node other than `edge`; 0 when there is none.
float widestOther(const SkeletonGraph& graph, int node, int edge)
{
    float widest = 0.0f;
    for (int end : graph.nodes[node].ends)
        if (end / 2 != edge)
            widest = std::max(widest, graph.edges[end / 2].width);
    return widest;
}

void removeEdge(SkeletonGraph& graph, int edge)
{
    graph.edges[edge].removed = true;
    for (int node : {graph.edges[edge].from, graph.edges[edge].to})
        if (node >= 0)
            std::erase_if(graph.nodes[node].ends, [edge](int end) { return end / 2 == edge; });
}

// Edges between live nodes, shortest first, so that of several short arms the longest one stays.
std::vector<int> edgesByLength(const SkeletonGraph& graph)
{
    std::vector<int> order;
    for (size_t i = 0; i < graph.edges.size(); ++i)
        if (!graph.edges[i].removed && graph.edges[i].from >= 0 && graph.edges[i].to >= 0)
            order.push_back(static_cast<int>(i));
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return graph.edges[a].length < graph.edges[b].length; });
    return order;
}

// A spur runs from an end point to a junction and is shorter than the strokes there are wide; a
// loop at a junction smaller than twice that width is a pinhole in the ink.
bool pruneOnce(SkeletonGraph& graph)
{
    bool changed = false;
    for (int index : edgesByLength(graph)) {
        const SkeletonEdge& edge = graph.edges[index];
        if (edge.removed)
            continue;
        const int from = degree(graph, edge.from);
        const int to = degree(graph, edge.to);
        if (edge.from == edge.to) {
            if (from >= 3 && edge.length < 2.0 * widestOther(graph, edge.from, index)) {
                removeEdge(graph, index);
                changed = true;
            }
            continue;
        }
        const int junction = from == 1 && to >= 3 ? edge.to : to == 1 && from >= 3 ? edge.from : -1;
        if (junction < 0 || edge.length >= widestOther(graph, junction, index))
            continue;
        const int tipNode = junction == edge.to ? edge.from : edge.to;
        const cv::Point2f tip = junction == edge.to ? edge.points.front() : edge.points.back();
        SkeletonNode& at = graph.nodes[junction];
        if (!at.hasSpurTip || cv::norm(tip - at.position) > cv::norm(at.spurTip - at.position)) {
            at.hasSpurTip = true;
            at.spurTip = tip;
        }
        graph.nodes[tipNode].removed = true;
        removeEdge(graph, index);
        changed = true;
    }
    return changed;
}

// Thick crossings thin into two junctions a short edge apart: they become one, halfway between.
bool mergeOnce(SkeletonGraph& graph)
{
    bool changed = false;
    for (int index : edgesByLength(graph)) {
        const SkeletonEdge& edge = graph.edges[index];
        if (edge.removed)
            continue;
        const int keep = edge.from;
        const int gone = edge.to;
        if (keep == gone || degree(graph, keep) < 3 || degree(graph, gone) < 3)
            continue;
        const float width = std::max(widestOther(graph, keep, index), widestOther(graph, gone, index));
        if (edge.length >= width)
            continue;
        removeEdge(graph, index);
        SkeletonNode& kept = graph.nodes[keep];
        SkeletonNode& merged = graph.nodes[gone];
        kept.position = (kept.position + merged.position) * 0.5f;
        kept.radius = std::max(kept.radius, merged.radius);
        const auto farther = [&](cv::Point2f a, cv::Point2f b) {
            return cv::norm(a - kept.position) > cv::norm(b - kept.position);
        };
        if (merged.hasSpurTip && (!kept.hasSpurTip || farther(merged.spurTip, kept.spurTip))) {
            kept.hasSpurTip = true;
            kept.spurTip = merged.spurTip;
        }
        for (int end : merged.ends) {
            kept.ends.push_back(end);
            SkeletonEdge& moved = graph.edges[end / 2];
            (end % 2 == 0 ? moved.from : moved.to) = keep;
        }
        merged.ends.clear();
        merged.removed = true;
        changed = true;
    }
    return changed;
}

} // namespace

void simplifySkeletonGraph(SkeletonGraph& graph)
{
    while (pruneOnce(graph)) {}
    while (mergeOnce(graph)) {
        pruneOnce(graph);
    }
}
