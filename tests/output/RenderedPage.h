// Pictures of the stored files as rsvg-convert and pdftoppm draw them, and their comparison.
#pragma once

#include "OutputFixtures.h"

#include <cstdint>
#include <string>
#include <vector>

// An RGB picture, rows top to bottom; empty when the file could not be read.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

Raster loadPng(const std::string& path);
// True when every channel of a and b differs by at most tolerance.
bool close(uint32_t a, uint32_t b, int tolerance);
uint32_t rgb(int red, int green, int blue);
// Places where both renderings are flat but of different colours: anti-aliasing along edges may
// differ between renderers, a wrong colour, fill rule, painting order or place may not.
int unmatchedPixels(const Raster& a, const Raster& b);
// The SVG file drawn by rsvg-convert on white at 72 dpi (one pixel per unit).
Raster renderSvg(const std::string& svgPath, const ScratchFolder& folder, const std::string& pngName = "svg.png");
// The PDF file drawn by pdftoppm at `dpi` (72: one pixel per point).
Raster renderPdf(const std::string& pdfPath, const ScratchFolder& folder, int dpi = 72);
// The EPS file drawn by ghostscript on white at `dpi`, cropped to its bounding box, edges smoothed.
Raster renderEps(const std::string& epsPath, const ScratchFolder& folder, int dpi = 72);

// A pixel centre and the colour a reader must draw there.
struct Probe {
    const char* what;
    int x, y;
    uint32_t color;
};
// Where the stacked scene (stackedSceneResult) shows each layer, at one pixel per unit.
extern const std::vector<Probe> kSceneProbes;
// Where the stroked scene (strokedSceneResult) is inked and where it is not, at one pixel per unit.
extern const std::vector<Probe> kStrokedSceneProbes;
// Expects the raster to be the stacked scene's size with every probe's colour.
void expectSceneProbes(const Raster& raster, const char* reader);
