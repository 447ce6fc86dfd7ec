// The skeleton's pixels walked into edges between end points and junction clusters.
#include "centerline/CenterlineGeometry.h"
#include "centerline/thinMask.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Marks in the working copy of the skeleton.
enum : unsigned char { kFree = 1, kWalked = 2, kNode = 3 };

struct GraphBuilder {
    cv::Mat image; // the skeleton with a frame of background, marked as it is walked
    const cv::Mat& distance;
    std::array<ptrdiff_t, 8> around{};
    // (pixel, node) of every node pixel, sorted once all are found: a page of speckled ink has
    // millions, which one block fills, searches and frees quickly.
    std::vector<std::pair<ptrdiff_t, int>> nodePixelList;
    // Runs parallel to graph.nodes: entry k holds the pixels of node k, so both must be appended
    // together.
    std::vector<std::vector<ptrdiff_t>> nodePixels;
    SkeletonGraph graph;

    GraphBuilder(const cv::Mat& skeleton, const cv::Mat& distanceMap) : distance(distanceMap)
    {
        // The frame lets the eight neighbours of a skeleton pixel be read without bounds checks,
        // even at the picture's edge.
        cv::copyMakeBorder(skeleton, image, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
        for (int i = 0; i < 8; ++i)
            around[i] = static_cast<ptrdiff_t>(kNeighbourDy[i]) * static_cast<ptrdiff_t>(image.step) + kNeighbourDx[i];
    }

    unsigned char* data() { return image.data; }
    int bitsAt(ptrdiff_t offset) { return neighbourBits(image.data + offset, image.step); }
    cv::Point2f pointOf(ptrdiff_t offset) const
    {
        const int y = static_cast<int>(offset / static_cast<ptrdiff_t>(image.step));
        const int x = static_cast<int>(offset % static_cast<ptrdiff_t>(image.step));
        return {static_cast<float>(x - 1), static_cast<float>(y - 1)};
    }
    // The node of a pixel marked kNode.
    int nodeOf(ptrdiff_t offset) const
    {
        return std::lower_bound(nodePixelList.begin(), nodePixelList.end(), std::pair<ptrdiff_t, int>(offset, -1))
            ->second;
    }
    float distanceAt(ptrdiff_t offset) const
    {
        const cv::Point2f p = pointOf(offset);
        return distance.at<float>(static_cast<int>(p.y), static_cast<int>(p.x));
    }

    // Each step returns false when the poll is cancelled.
    bool findNodes(const CancelPoll& poll);
    void addJunction(ptrdiff_t seed);
    bool walkFromNodes(const CancelPoll& poll);
    void walkEdge(int node, ptrdiff_t start, ptrdiff_t next);
    bool walkLoops(const CancelPoll& poll);
};

int neighbourCount(int bits)
{
    return std::popcount(static_cast<unsigned>(bits));
}

// End points become nodes of their own, dots single-point edges, junction pixels clusters.
bool GraphBuilder::findNodes(const CancelPoll& poll)
{
    for (int y = 1; y + 1 < image.rows; ++y) {
        if (y % kRowsPerCancelPoll == 1 && poll.cancelled())
            return false;
        for (int x = 1; x + 1 < image.cols; ++x) {
            const ptrdiff_t offset = static_cast<ptrdiff_t>(y) * static_cast<ptrdiff_t>(image.step) + x;
            if (data()[offset] != kFree)
                continue;
            const int count = neighbourCount(bitsAt(offset));
            if (count == 0) {
                SkeletonEdge dot;
                dot.points.push_back(pointOf(offset));
                graph.edges.push_back(std::move(dot));
                data()[offset] = kWalked;
            } else if (count == 1) {
                nodePixelList.emplace_back(offset, static_cast<int>(graph.nodes.size()));
                nodePixels.push_back({offset});
                graph.nodes.push_back({pointOf(offset), distanceAt(offset), {}});
                data()[offset] = kNode;
            } else if (count >= 3) {
                addJunction(offset);
            }
        }
    }
    std::sort(nodePixelList.begin(), nodePixelList.end());
    return true;
}

// The cluster of 8-connected junction pixels around `seed` becomes one node at their mean position.
void GraphBuilder::addJunction(ptrdiff_t seed)
{
    const int node = static_cast<int>(graph.nodes.size());
    std::vector<ptrdiff_t> cluster{seed};
    data()[seed] = kNode;
    nodePixelList.emplace_back(seed, node);
    for (size_t i = 0; i < cluster.size(); ++i) {
        for (ptrdiff_t delta : around) {
            const ptrdiff_t next = cluster[i] + delta;
            if (data()[next] == kFree && neighbourCount(bitsAt(next)) >= 3) {
                data()[next] = kNode;
                nodePixelList.emplace_back(next, node);
                cluster.push_back(next);
            }
        }
    }
    cv::Point2f sum(0, 0);
    float radius = 0.0f;
    for (ptrdiff_t offset : cluster) {
        sum += pointOf(offset);
        radius = std::max(radius, distanceAt(offset));
    }
    const float count = static_cast<float>(cluster.size());
    graph.nodes.push_back({{sum.x / count, sum.y / count}, radius, {}});
    nodePixels.push_back(std::move(cluster));
}

void GraphBuilder::walkEdge(int node, ptrdiff_t start, ptrdiff_t next)
{
    SkeletonEdge edge;
    edge.from = node;
    edge.points.push_back(pointOf(start));
    ptrdiff_t previous = start;
    ptrdiff_t current = next;
    while (data()[current] == kFree) {
        data()[current] = kWalked;
        edge.points.push_back(pointOf(current));
        // A pixel inside an edge has two neighbours: the one it was reached from and the next.
        ptrdiff_t following = -1;
        for (ptrdiff_t delta : around) {
            const ptrdiff_t candidate = current + delta;
            if (candidate != previous && data()[candidate] != 0)
                following = candidate;
        }
        if (following < 0 || data()[following] == kWalked)
            break;
        previous = current;
        current = following;
    }
    if (data()[current] == kNode) {
        edge.points.push_back(pointOf(current));
        edge.to = nodeOf(current);
    } else {
        edge.to = -1;
    }
    const int index = static_cast<int>(graph.edges.size());
    graph.nodes[node].ends.push_back(index * 2);
    if (edge.to >= 0)
        graph.nodes[edge.to].ends.push_back(index * 2 + 1);
    graph.edges.push_back(std::move(edge));
}

bool GraphBuilder::walkFromNodes(const CancelPoll& poll)
{
    std::vector<std::pair<int, int>> directPairs;
    for (size_t node = 0; node < nodePixels.size(); ++node) {
        if (node % kItemsPerCancelPoll == 0 && poll.cancelled())
            return false;
        for (ptrdiff_t pixel : nodePixels[node]) {
            for (ptrdiff_t delta : around) {
                const ptrdiff_t next = pixel + delta;
                if (data()[next] == kFree) {
                    walkEdge(static_cast<int>(node), pixel, next);
                } else if (data()[next] == kNode) {
                    // Two nodes touching: an edge of two points, once per pair of nodes.
                    const int other = nodeOf(next);
                    const std::pair<int, int> pair{static_cast<int>(node), other};
                    if (other <= static_cast<int>(node)
                        || std::find(directPairs.begin(), directPairs.end(), pair) != directPairs.end())
                        continue;
                    directPairs.push_back(pair);
                    SkeletonEdge edge;
                    edge.from = static_cast<int>(node);
                    edge.to = other;
                    edge.points = {pointOf(pixel), pointOf(next)};
                    const int index = static_cast<int>(graph.edges.size());
                    graph.nodes[node].ends.push_back(index * 2);
                    graph.nodes[other].ends.push_back(index * 2 + 1);
                    graph.edges.push_back(std::move(edge));
                }
            }
        }
    }
    return true;
}

// What is left unwalked are rings without any node: the letter o.
bool GraphBuilder::walkLoops(const CancelPoll& poll)
{
    for (int y = 1; y + 1 < image.rows; ++y) {
        if (y % kRowsPerCancelPoll == 1 && poll.cancelled())
            return false;
        for (int x = 1; x + 1 < image.cols; ++x) {
            const ptrdiff_t start = static_cast<ptrdiff_t>(y) * static_cast<ptrdiff_t>(image.step) + x;
            if (data()[start] != kFree)
                continue;
            SkeletonEdge loop;
            loop.closed = true;
            ptrdiff_t current = start;
            while (current >= 0) {
                data()[current] = kWalked;
                loop.points.push_back(pointOf(current));
                ptrdiff_t following = -1;
                for (ptrdiff_t delta : around)
                    if (data()[current + delta] == kFree) {
                        following = current + delta;
                        break;
                    }
                current = following;
            }
            graph.edges.push_back(std::move(loop));
        }
    }
    return true;
}

// The stroke's width at point i: the distance map seen as a tent across the stroke, sampled at the
// point and one pixel step to either side along the normal; its peak lies between the point and the
// higher side. A distance d to the nearest background pixel centre is d − ½ to the ink's edge.
float widthAt(const std::vector<cv::Point2f>& points, size_t i, const cv::Mat& distance)
{
    const size_t n = points.size();
    // Two points to either side smooth out the pixel steps; near an end the span is cut short, not
    // wrapped around, even on a loop. A single point gives a zero tangent and falls back to twice
    // its own distance.
    const cv::Point2f tangent = points[std::min(i + 2, n - 1)] - points[i >= 2 ? i - 2 : 0];
    const int x = static_cast<int>(points[i].x);
    const int y = static_cast<int>(points[i].y);
    auto edgeDistance = [&](int px, int py) {
        // Outside the picture counts as background: distance 0, less the half pixel.
        if (px < 0 || py < 0 || px >= distance.cols || py >= distance.rows)
            return -0.5f;
        return distance.at<float>(py, px) - 0.5f;
    };
    const float centre = edgeDistance(x, y);
    const float norm = std::hypot(tangent.x, tangent.y);
    if (norm == 0.0f)
        return 2.0f * centre;
    // Scaling by the root of 2 before rounding makes each component -1, 0 or 1 and never both 0,
    // so the step lands on one of the eight neighbours. A horizontal tangent gives (0, 1), a
    // diagonal one a diagonal step of length 1.41.
    const int dx = static_cast<int>(std::lround(-tangent.y / norm * std::sqrt(2.0f)));
    const int dy = static_cast<int>(std::lround(tangent.x / norm * std::sqrt(2.0f)));
    const float stepLength = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
    const float side = std::max(edgeDistance(x + dx, y + dy), edgeDistance(x - dx, y - dy));
    // Two slopes of 1 a step apart meet at this height. Across an even stroke four pixels wide the
    // distances are 1, 2, 2, 1, so centre and side are both 1.5 and the peak is 2: width 4. With
    // three pixels, 1.5 and 0.5 give 1.5: width 3. The clamp keeps the peak between the point and
    // half a step above it.
    const float peak = std::clamp((centre + side + stepLength) / 2.0f, centre, centre + stepLength / 2.0f);
    return 2.0f * peak;
}

} // namespace

SkeletonGraph skeletonGraph(const cv::Mat& skeleton, const cv::Mat& distance, const CancelPoll& poll)
{
    GraphBuilder builder(skeleton, distance);
    if (!builder.findNodes(poll) || !builder.walkFromNodes(poll) || !builder.walkLoops(poll))
        return {};
    for (size_t index = 0; index < builder.graph.edges.size(); ++index) {
        if (index % kItemsPerCancelPoll == 0 && poll.cancelled())
            return {};
        SkeletonEdge& edge = builder.graph.edges[index];
        edge.widths.resize(edge.points.size());
        for (size_t i = 0; i < edge.points.size(); ++i)
            edge.widths[i] = widthAt(edge.points, i, distance);
        edge.width = medianOf(edge.widths);
        edge.length = polylineLength(edge.points, edge.closed);
    }
    return std::move(builder.graph);
}
