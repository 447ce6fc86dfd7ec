// The picture of a result as cairo draws it, shared by the PDF and the EPS surfaces so that both
// files show the same drawing.
#pragma once

#include "TraceResult.h"
#include "VectorOutput.h"

#include <cairo.h>
#include <memory>
#include <vector>

struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurfaceOwner = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;

// The page's side in points for a side of `pixels` pixels.
double pageSidePoints(int32_t pixels, const OutputSettings& settings);

// cairo's write callback for a std::vector<unsigned char> closure: appends the bytes; a write error
// when memory runs out.
cairo_status_t appendCairoBytes(void* closure, const unsigned char* data, unsigned int length);

// Draws every layer on the surface's one page, from the last layer to the first, one pixel
// pointsPerPixel points wide, shows the page and finishes the surface. Returns false on a drawing or
// memory failure. Runs on the caller's thread.
bool drawResultPage(cairo_surface_t* surface, const std::vector<TraceResult>& results, const OutputSettings& settings);
