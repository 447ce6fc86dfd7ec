// The segment vocabulary of a traced path and the one walk over it that every writer and the outline
// grouping read, so that a new consumer is a new loop over the same segments.
#pragma once

#include "TraceResult.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The kinds a TraceCurve's nType names; a record of any other type is skipped by every consumer.
enum class SegmentKind : int32_t {
    Start = 1,  // the outline begins at points[0]
    Corner = 2, // a straight line to the corner points[0], then one to points[1]
    Curve = 3,  // a cubic Bézier with control points points[0], points[1], ending at points[2]
};

// One segment as the walk hands it out: its kind, the point the pen stands at before it (the end
// of the previous segment; (0, 0) before the first) and its own points. Unused points hold 0.
struct PathSegment {
    SegmentKind kind = SegmentKind::Start;
    TracePoint from;
    std::array<TracePoint, 3> points{};

    // Where the pen stands after the segment.
    TracePoint end() const;
    // How many of points the kind uses: 1, 2 or 3.
    int pointCount() const;
};

// Walks the segments of a path in order, skipping records of unknown type. Keeps a reference to the
// path, which must outlive it. Runs on the caller's thread.
class PathWalk {
public:
    explicit PathWalk(const TracePath& path);

    bool isDone() const { return m_index >= m_path.curves.size(); }
    const PathSegment& segment() const { return m_segment; }
    void next();

private:
    void load();

    const TracePath& m_path;
    size_t m_index = 0;
    PathSegment m_segment;
};
