#include "PathSegments.h"

namespace {

bool isKnownKind(int32_t type)
{
    return type == static_cast<int32_t>(SegmentKind::Start) || type == static_cast<int32_t>(SegmentKind::Corner)
        || type == static_cast<int32_t>(SegmentKind::Curve);
}

} // namespace

TracePoint PathSegment::end() const
{
    return points[static_cast<size_t>(pointCount() - 1)];
}

int PathSegment::pointCount() const
{
    // The kinds' numbers are also the counts of points they use.
    return static_cast<int>(kind);
}

PathWalk::PathWalk(const TracePath& path) : m_path(path)
{
    load();
}

void PathWalk::next()
{
    m_segment.from = m_segment.end();
    ++m_index;
    load();
}

// Moves to the next record of a known kind at or after m_index and fills the segment from it.
void PathWalk::load()
{
    while (m_index < m_path.curves.size() && !isKnownKind(m_path.curves[m_index].nType)) {
        ++m_index;
    }
    if (isDone()) {
        return;
    }
    const TraceCurve& curve = m_path.curves[m_index];
    m_segment.kind = static_cast<SegmentKind>(curve.nType);
    m_segment.points = {curve.pt1, curve.pt2, curve.pt3};
    for (int i = m_segment.pointCount(); i < 3; ++i) {
        m_segment.points[static_cast<size_t>(i)] = {};
    }
}
