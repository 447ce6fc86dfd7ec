// The thinning's artefacts removed from the skeleton graph: short spurs, tiny loops, split junctions.
#include "centerline/CenterlineTuning.h"
#include "centerline/CenterlineStages.h"

#include <algorithm>
#include <utility>

namespace {

// What the pruning asks of each node, kept up to date as edges go: the number of live edge ends, and
// a heap of its edges by width from which a removed edge is dropped only when it comes to the top, so
// that a node where many spurs meet costs no more per spur than a small one.
struct NodeWidths {
    int live = 0;
    bool built = false;
    std::vector<std::pair<float, int>> heap; // (width, edge), the widest first
};

bool narrower(const std::pair<float, int>& a, const std::pair<float, int>& b)
{
    return a.first < b.first;
}

// A merged junction's ends stay in the lists they were found in: each node heads a chain of the
// lists that went into it, in the order they went, and an edge end names the node it was found at
// until finish() points it at the node it went into. A merge then costs the same however many ends
// the two junctions hold.
struct Pruning {
    SkeletonGraph& graph;
    std::vector<NodeWidths> nodes;
    std::vector<int> into;     // the node a merged node went into; itself for a live one
    std::vector<int> nextList; // the node whose list follows this node's in its chain; -1 at the end
    std::vector<int> lastList; // the last node of the chain this node heads

    explicit Pruning(SkeletonGraph& g)
        : graph(g),
          nodes(g.nodes.size()),
          into(g.nodes.size()),
          nextList(g.nodes.size(), -1),
          lastList(g.nodes.size())
    {
        for (size_t i = 0; i < nodes.size(); ++i) {
            nodes[i].live = static_cast<int>(graph.nodes[i].ends.size());
            into[i] = static_cast<int>(i);
            lastList[i] = static_cast<int>(i);
        }
    }

    // The live node that `node` (-1 for none) has gone into.
    int current(int node)
    {
        if (node < 0)
            return node;
        while (into[static_cast<size_t>(node)] != node) {
            int& up = into[static_cast<size_t>(node)];
            up = into[static_cast<size_t>(up)];
            node = up;
        }
        return node;
    }
    int from(const SkeletonEdge& edge) { return current(edge.from); }
    int to(const SkeletonEdge& edge) { return current(edge.to); }

    int degree(int node) const { return node < 0 ? 0 : nodes[static_cast<size_t>(node)].live; }

    // The widest edge at the node other than `edge`; 0 when there is none.
    float widestOther(int node, int edge)
    {
        std::vector<std::pair<float, int>>& heap = built(node).heap;
        dropRemoved(heap, -1);
        if (heap.empty())
            return 0.0f;
        if (heap.front().second != edge)
            return std::max(0.0f, heap.front().first);
        const std::pair<float, int> top = pop(heap);
        dropRemoved(heap, edge);
        const float other = heap.empty() ? 0.0f : std::max(0.0f, heap.front().first);
        heap.push_back(top);
        std::push_heap(heap.begin(), heap.end(), narrower);
        return other;
    }

    // The edge goes, naming the nodes it meets now from then on.
    void removeEdge(int edge)
    {
        SkeletonEdge& removed = graph.edges[edge];
        removed.removed = true;
        removed.from = from(removed);
        removed.to = to(removed);
        for (int node : {removed.from, removed.to})
            if (node >= 0)
                --nodes[static_cast<size_t>(node)].live;
    }

    // The merged node's ends follow the kept one's; the smaller heap goes into the larger.
    void moveEnds(int keep, int gone)
    {
        into[static_cast<size_t>(gone)] = keep;
        nextList[static_cast<size_t>(lastList[static_cast<size_t>(keep)])] = gone;
        lastList[static_cast<size_t>(keep)] = lastList[static_cast<size_t>(gone)];
        NodeWidths& kept = nodes[static_cast<size_t>(keep)];
        NodeWidths& merged = nodes[static_cast<size_t>(gone)];
        kept.live += merged.live;
        if (kept.built && merged.built) {
            if (kept.heap.size() < merged.heap.size())
                std::swap(kept.heap, merged.heap);
            for (const std::pair<float, int>& entry : merged.heap) {
                kept.heap.push_back(entry);
                std::push_heap(kept.heap.begin(), kept.heap.end(), narrower);
            }
        } else {
            kept.built = false;
            kept.heap.clear();
        }
        merged = NodeWidths{};
    }

    // Each live node gets the live ends of its chain, in order, and the edges name the nodes they meet.
    void finish()
    {
        for (size_t i = 0; i < graph.nodes.size(); ++i) {
            if (into[i] != static_cast<int>(i))
                continue;
            std::vector<int> ends;
            forEachEnd(static_cast<int>(i), [&](int end) { ends.push_back(end); });
            for (int list = nextList[i]; list >= 0; list = nextList[static_cast<size_t>(list)])
                graph.nodes[static_cast<size_t>(list)].ends.clear();
            graph.nodes[i].ends = std::move(ends);
        }
        for (SkeletonEdge& edge : graph.edges) {
            if (edge.removed)
                continue;
            edge.from = from(edge);
            edge.to = to(edge);
        }
    }

private:
    // Calls visit(end) for each live end of the chain `node` heads, in order.
    template <typename Visit> void forEachEnd(int node, const Visit& visit) const
    {
        for (int list = node; list >= 0; list = nextList[static_cast<size_t>(list)])
            for (int end : graph.nodes[static_cast<size_t>(list)].ends)
                if (!graph.edges[end / 2].removed)
                    visit(end);
    }

    NodeWidths& built(int node)
    {
        NodeWidths& at = nodes[static_cast<size_t>(node)];
        if (!at.built) {
            forEachEnd(node, [&](int end) { at.heap.emplace_back(graph.edges[end / 2].width, end / 2); });
            std::make_heap(at.heap.begin(), at.heap.end(), narrower);
            at.built = true;
        }
        return at;
    }

    static std::pair<float, int> pop(std::vector<std::pair<float, int>>& heap)
    {
        std::pop_heap(heap.begin(), heap.end(), narrower);
        const std::pair<float, int> top = heap.back();
        heap.pop_back();
        return top;
    }

    // Pops the removed edges, and `also` (a copy of the edge just taken off), off the top.
    void dropRemoved(std::vector<std::pair<float, int>>& heap, int also) const
    {
        while (!heap.empty() && (heap.front().second == also || graph.edges[heap.front().second].removed))
            pop(heap);
    }
};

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
// loop at a junction smaller than kPinholeLoopWidths times that width is a pinhole in the ink.
// Whether anything changed; a cancelled pass stops, telling of no change.
bool pruneOnce(Pruning& pruning, const CancelPoll& poll)
{
    SkeletonGraph& graph = pruning.graph;
    bool changed = false;
    const std::vector<int> order = edgesByLength(graph);
    for (size_t k = 0; k < order.size(); ++k) {
        if (k % kItemsPerCancelPoll == 0 && poll.cancelled())
            return false;
        const int index = order[k];
        const SkeletonEdge& edge = graph.edges[index];
        if (edge.removed)
            continue;
        const int first = pruning.from(edge);
        const int last = pruning.to(edge);
        const int from = pruning.degree(first);
        const int to = pruning.degree(last);
        if (first == last) {
            if (from >= 3 && edge.length < kPinholeLoopWidths * pruning.widestOther(first, index)) {
                pruning.removeEdge(index);
                changed = true;
            }
            continue;
        }
        const int junction = from == 1 && to >= 3 ? last : to == 1 && from >= 3 ? first : -1;
        if (junction < 0 || edge.length >= pruning.widestOther(junction, index))
            continue;
        const int tipNode = junction == last ? first : last;
        const cv::Point2f tip = junction == last ? edge.points.front() : edge.points.back();
        SkeletonNode& at = graph.nodes[junction];
        if (!at.hasSpurTip || cv::norm(tip - at.position) > cv::norm(at.spurTip - at.position)) {
            at.hasSpurTip = true;
            at.spurTip = tip;
        }
        graph.nodes[tipNode].removed = true;
        pruning.removeEdge(index);
        changed = true;
    }
    return changed;
}

// Thick crossings thin into two junctions a short edge apart: they become one, halfway between.
// Whether anything changed; a cancelled pass stops, telling of no change.
bool mergeOnce(Pruning& pruning, const CancelPoll& poll)
{
    SkeletonGraph& graph = pruning.graph;
    bool changed = false;
    const std::vector<int> order = edgesByLength(graph);
    for (size_t k = 0; k < order.size(); ++k) {
        if (k % kItemsPerCancelPoll == 0 && poll.cancelled())
            return false;
        const int index = order[k];
        const SkeletonEdge& edge = graph.edges[index];
        if (edge.removed)
            continue;
        const int keep = pruning.from(edge);
        const int gone = pruning.to(edge);
        if (keep == gone || pruning.degree(keep) < 3 || pruning.degree(gone) < 3)
            continue;
        const float width = std::max(pruning.widestOther(keep, index), pruning.widestOther(gone, index));
        if (edge.length >= width)
            continue;
        pruning.removeEdge(index);
        SkeletonNode& kept = graph.nodes[keep];
        SkeletonNode& merged = graph.nodes[gone];
        kept.position = (kept.position + merged.position) * 0.5f;
        kept.radius = std::max(kept.radius, merged.radius);
        const auto farther
            = [&](cv::Point2f a, cv::Point2f b) { return cv::norm(a - kept.position) > cv::norm(b - kept.position); };
        if (merged.hasSpurTip && (!kept.hasSpurTip || farther(merged.spurTip, kept.spurTip))) {
            kept.hasSpurTip = true;
            kept.spurTip = merged.spurTip;
        }
        pruning.moveEnds(keep, gone);
        merged.removed = true;
        changed = true;
    }
    return changed;
}

} // namespace

bool simplifySkeletonGraph(SkeletonGraph& graph, const CancelPoll& poll)
{
    Pruning pruning(graph);
    while (pruneOnce(pruning, poll)) {}
    while (mergeOnce(pruning, poll)) {
        pruneOnce(pruning, poll);
    }
    if (poll.cancelled())
        return false;
    pruning.finish();
    return true;
}
