// The layers of a result drawn with cairo: filled outlines, stroked centrelines, or cut lines.
#include "CairoDrawing.h"

#include "CoordinateFormat.h"
#include "PathSegments.h"

#include <array>
#include <new>

namespace {

// A cut line's width on the page, in points: far below the 0.001 inch up to which cutter and laser
// drivers take a line for a cut, and drawn by PDF and PostScript readers as their thinnest line.
constexpr double kHairlinePoints = 0.001;

struct ContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using ContextOwner = std::unique_ptr<cairo_t, ContextRelease>;

void setLayerColour(cairo_t* context, const TraceResult& layer)
{
    cairo_set_source_rgba(context, layer.nRed / 255.0, layer.nGreen / 255.0, layer.nBlue / 255.0, layer.nAlpha / 255.0);
}

// One outline or stroke as a subpath of the current path, left open for the caller to close.
void addSegments(cairo_t* context, const TracePath& path, const CoordinateFormat& format)
{
    const auto x = [&](const TracePoint& point) { return format.drawn(point.x); };
    const auto y = [&](const TracePoint& point) { return format.drawn(point.y); };
    for (PathWalk walk(path); !walk.isDone(); walk.next()) {
        const std::array<TracePoint, 3>& p = walk.segment().points;
        switch (walk.segment().kind) {
        case SegmentKind::Start:
            cairo_move_to(context, x(p[0]), y(p[0]));
            break;
        case SegmentKind::Corner:
            cairo_line_to(context, x(p[0]), y(p[0]));
            cairo_line_to(context, x(p[1]), y(p[1]));
            break;
        case SegmentKind::Curve:
            cairo_curve_to(context, x(p[0]), y(p[0]), x(p[1]), y(p[1]), x(p[2]), y(p[2]));
            break;
        }
    }
}

// Every outline of the layer as a closed subpath of one compound path.
void addOutlines(cairo_t* context, const TraceResult& layer, const CoordinateFormat& format)
{
    cairo_new_path(context);
    for (const TracePath& path : layer.paths) {
        addSegments(context, path, format);
        cairo_close_path(context);
    }
}

// One layer as one compound path, every outline a closed subpath. cairo's user space has y
// downwards like the result, so points are drawn where they are and land at (x, H − y) on the page.
void fillLayer(cairo_t* context, const TraceResult& layer, const CoordinateFormat& format)
{
    cairo_set_line_width(context, layer.fLineWidth);
    setLayerColour(context, layer);
    addOutlines(context, layer, format);
    cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
    cairo_fill(context);
}

// A filled layer as cut lines: its outlines stroked as hairlines of the layer's colour, unfilled.
void cutLayer(cairo_t* context, const TraceResult& layer, const CoordinateFormat& format, double pointsPerPixel)
{
    cairo_set_line_width(context, kHairlinePoints / pointsPerPixel);
    setLayerColour(context, layer);
    addOutlines(context, layer, format);
    cairo_stroke(context);
}

// A stroked layer: each stroke an open subpath (closed where the stroke is), drawn the layer's width
// with round ends and joins.
void strokeLayer(cairo_t* context, const TraceResult& layer, const CoordinateFormat& format)
{
    cairo_set_line_width(context, layer.fLineWidth);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
    setLayerColour(context, layer);
    cairo_new_path(context);
    for (const TracePath& path : layer.paths) {
        addSegments(context, path, format);
        if (path.bClosed)
            cairo_close_path(context);
    }
    cairo_stroke(context);
}

} // namespace

double pageSidePoints(int32_t pixels, const OutputSettings& settings)
{
    return pixels * settings.pointsPerPixel;
}

cairo_status_t appendCairoBytes(void* closure, const unsigned char* data, unsigned int length)
{
    try {
        auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

bool drawResultPage(cairo_surface_t* surface, const std::vector<TraceResult>& results, const OutputSettings& settings)
{
    const CoordinateFormat format(settings);
    {
        ContextOwner context(cairo_create(surface));
        // Drawn in pixels: one scale puts them at the size asked for, line widths included.
        if (settings.pointsPerPixel != 1.0)
            cairo_scale(context.get(), settings.pointsPerPixel, settings.pointsPerPixel);
        for (size_t i = results.size(); i-- > 0;) {
            if (results[i].bStroked)
                strokeLayer(context.get(), results[i], format);
            else if (settings.cutLines)
                cutLayer(context.get(), results[i], format, settings.pointsPerPixel);
            else
                fillLayer(context.get(), results[i], format);
        }
        cairo_show_page(context.get());
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
            return false;
        }
    }
    cairo_surface_finish(surface);
    return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
}
