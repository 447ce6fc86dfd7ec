// The one-page PDF of a result through cairo, and the PDF, AI and display files made from it.
#include "CoordinateFormat.h"
#include "FileStore.h"
#include "PathSegments.h"
#include "VectorOutput.h"

#include <cairo-pdf.h>
#include <array>
#include <cairo.h>
#include <cerrno>
#include <memory>
#include <unistd.h>

namespace {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using SurfaceOwner = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextOwner = std::unique_ptr<cairo_t, ContextRelease>;

cairo_status_t appendPdfBytes(void* closure, const unsigned char* data, unsigned int length)
{
    try {
        auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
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

// One layer as one compound path, every outline a closed subpath. cairo's user space has y
// downwards like the result, so points are drawn where they are and land at (x, H − y) on the page.
void fillLayer(cairo_t* context, const TraceResult& layer, const CoordinateFormat& format)
{
    cairo_set_line_width(context, layer.fLineWidth);
    cairo_set_source_rgba(context, layer.nRed / 255.0, layer.nGreen / 255.0, layer.nBlue / 255.0, layer.nAlpha / 255.0);
    cairo_new_path(context);
    for (const TracePath& path : layer.paths) {
        addSegments(context, path, format);
        cairo_close_path(context);
    }
    cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
    cairo_fill(context);
}

// A stroked layer: each stroke an open subpath (closed where the stroke is), drawn the layer's width
// with round ends and joins.
void strokeLayer(cairo_t* context, const TraceResult& layer, const CoordinateFormat& format)
{
    cairo_set_line_width(context, layer.fLineWidth);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(context, layer.nRed / 255.0, layer.nGreen / 255.0, layer.nBlue / 255.0, layer.nAlpha / 255.0);
    cairo_new_path(context);
    for (const TracePath& path : layer.paths) {
        addSegments(context, path, format);
        if (path.bClosed)
            cairo_close_path(context);
    }
    cairo_stroke(context);
}

// Renders into `bytes`; returns false on a drawing or memory failure.
bool renderInto(std::vector<unsigned char>& bytes, const std::vector<TraceResult>& results, int32_t width,
                int32_t height, const CoordinateFormat& format)
{
    SurfaceOwner surface(cairo_pdf_surface_create_for_stream(appendPdfBytes, &bytes, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    // No creation date: the same result gives the same bytes.
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, "");
    {
        ContextOwner context(cairo_create(surface.get()));
        for (size_t i = results.size(); i-- > 0;) {
            if (results[i].bStroked)
                strokeLayer(context.get(), results[i], format);
            else
                fillLayer(context.get(), results[i], format);
        }
        cairo_show_page(context.get());
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
            return false;
        }
    }
    cairo_surface_finish(surface.get());
    return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
}

StoreResult exportPdfBytes(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                           const std::string& path, const OutputSettings& settings)
{
    if (results.empty()) {
        return {StoreStatus::NothingToStore, {}};
    }
    try {
        logOutputLine(path);
        std::vector<unsigned char> bytes = renderResultPdf(results, width, height, settings);
        if (bytes.empty()) {
            return {StoreStatus::Failed, path + ": the PDF could not be drawn"};
        }
        return storeBytesAtomically(path, bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        return {StoreStatus::Failed, systemErrorText(path, ENOMEM)};
    }
}

} // namespace

std::vector<unsigned char> renderResultPdf(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                                           const OutputSettings& settings)
{
    if (width < 1 || height < 1) {
        return {};
    }
    try {
        std::vector<unsigned char> bytes;
        if (!renderInto(bytes, results, width, height, CoordinateFormat(settings))) {
            return {};
        }
        return bytes;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

StoreResult exportPDF(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                      const OutputSettings& settings)
{
    return exportPdfBytes(results, width, height, path, settings);
}

StoreResult exportAI(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                     const OutputSettings& settings)
{
    return exportPdfBytes(results, width, height, path, settings);
}

StoreResult writeTemporaryPdf(const std::vector<TraceResult>& results, int32_t width, int32_t height, std::string& path,
                              const OutputSettings& settings)
{
    path.clear();
    if (results.empty()) {
        return {StoreStatus::NothingToStore, {}};
    }
    try {
        std::string error;
        std::string directory = preparePrivateTemporaryDirectory(error);
        if (directory.empty()) {
            return {StoreStatus::Failed, error};
        }
        path = directory + "tmp.pdf";
        logOutputLine(path);
        unlink(path.c_str());
        std::vector<unsigned char> bytes = renderResultPdf(results, width, height, settings);
        if (bytes.empty()) {
            return {StoreStatus::Failed, path + ": the PDF could not be drawn"};
        }
        return storeBytesAtomically(path, bytes.data(), bytes.size(), StoredFile::PrivateFile);
    } catch (const std::bad_alloc&) {
        return {StoreStatus::Failed, systemErrorText(path, ENOMEM)};
    }
}
