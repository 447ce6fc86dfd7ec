// Where a layer's outlines may be parted between several filled elements of the same colour without
// changing what is painted.
#pragma once

#include "CoordinateFormat.h"
#include "TraceResult.h"

#include <cstdint>

// The tracer lists each shape directly followed by its holes (outlines of the opposite orientation
// inside it), so a cut before a shape keeps every hole with the shape around it; filled with the
// non-zero rule, the elements then paint together exactly what the whole layer paints. Holes are
// recognised by their orientation (negative area) and by lying within the box of the last shape, so
// a cut is made only before an outline that is neither. Runs on the caller's thread.
class OutlineGroups {
public:
    // Outlines are judged by their points as the format writes them.
    explicit OutlineGroups(const CoordinateFormat& format) : m_format(format) {}

    // True when path, the next outline of the layer in list order, may begin a new element.
    bool startsGroup(const TracePath& path);

private:
    struct Box {
        double x0 = 0;
        double y0 = 0;
        double x1 = 0;
        double y1 = 0;
    };
    CoordinateFormat m_format;
    bool m_hasShape = false;
    Box m_shape; // the box of the last outline of positive area
};

// The signed area enclosed by the outline as written (points rounded half up to the format's
// digits), its curves taken exactly: positive for a shape, negative for a hole (y pointing down,
// clockwise shapes).
double outlineSignedArea(const TracePath& path, const CoordinateFormat& format);
