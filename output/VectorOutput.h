// Vector output of a trace result: one-page PDF (also stored as AI), EPS, SVG and DXF files.
// Every function here runs on the caller's thread (the main thread in the application) and keeps no
// state between calls; none of them throws.
#pragma once

#include "GcodeProfile.h"
#include "TraceResult.h"

#include <cstdint>
#include <string>
#include <vector>

enum class StoreStatus { Stored, NothingToStore, Failed };

// error: the system's reason with the path it concerns, when status is Failed; empty otherwise.
struct StoreResult {
    StoreStatus status;
    std::string error;
};

// How the writers write coordinates: precision is the number of digits after the decimal point (0 to
// 3, as kPrecision in TraceParameters.h). 0 writes whole numbers exactly as the formats always have;
// from 1 on every coordinate is rounded to that many digits, and SVG path data is written compactly.
// Coordinates stay in pixels (rounded as precision says) and are then scaled to the size asked for:
// PDF, AI and EPS pages measure width × height × pointsPerPixel points; with physicalSize SVG
// declares its width and height in mm over the same viewBox, and DXF draws in millimetres.
// cutLines writes every filled outline as a hairline stroke of its layer's colour without fill
// (SVG, PDF, AI, EPS; DXF outlines are lines already); stroked layers stay as they are.
// The machine formats (HPGL, G-code) are written in millimetres, a pixel pointsPerPixel × 25.4 / 72
// mm, whatever the precision; G-code takes its tool commands and feed from gcode.
struct OutputSettings {
    int32_t precision = 0;
    double pointsPerPixel = 1.0; // the size of a pixel in points (1/72 inch); 1 keeps one pixel one point
    bool physicalSize = false;   // a size was asked for: SVG in mm, DXF in millimetres
    bool cutLines = false;       // outlines as hairline strokes without fill, for cutting software
    GcodeProfile gcode = defaultGcodeProfile();
};

// Millimetres in a point (1/72 inch).
constexpr double kMillimetresPerPoint = 25.4 / 72.0;

// One-page PDF of the result in memory: page width × height × pointsPerPixel points, layers painted
// from the last to the first, each one compound path filled with the non-zero winding rule (with
// cutLines: stroked as hairlines) and a stroked layer's strokes drawn its width with round ends and
// joins. With a precision, points are rounded to its digits
// before they reach cairo, which keeps them in steps of 1/256 and writes three decimals. The bytes
// are the same for the same input. Returns an empty vector on failure (size below 1, out of memory, drawing error).
std::vector<unsigned char> renderResultPdf(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                                           const OutputSettings& settings = {});

// One-page Encapsulated PostScript of the same picture as renderResultPdf, its bounding box the
// page (width × height × pointsPerPixel points). The bytes are the same for the same input. Returns an
// empty vector on failure (size below 1, out of memory, drawing error).
std::vector<unsigned char> renderResultEps(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                                           const OutputSettings& settings = {});

// The exports below store their file at `path` by writing a scratch file in the destination's folder and
// renaming it over the destination, so a failed export leaves an existing file as it was and never leaves
// a partial one; a device or a FIFO at `path` is written into instead (storeBytesAtomically in
// FileStore.h). An empty result list touches no file and returns NothingToStore.

// PDF file of renderResultPdf.
StoreResult exportPDF(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                      const OutputSettings& settings = {});
// The same bytes as exportPDF, stored under the AI name the user chose.
StoreResult exportAI(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                     const OutputSettings& settings = {});
// EPS file of renderResultEps.
StoreResult exportEPS(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                      const OutputSettings& settings = {});
// SVG text, stored as "tmp.svg" in the private temporary directory (up to kKeptPrivateCopyBytes) and
// then copied to `path`.
StoreResult exportSVG(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                      const OutputSettings& settings = {});
// DXF text, stored as "tmp.dxf" in the private temporary directory (up to kKeptPrivateCopyBytes) and
// then copied to `path`.
StoreResult exportDXF(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                      const OutputSettings& settings = {});

// HPGL plot of the result (buildHpglText in MachineText.h).
StoreResult exportHPGL(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                       const OutputSettings& settings = {});
// G-code program of the result (buildGcodeText in MachineText.h).
StoreResult exportGcode(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                        const OutputSettings& settings = {});

// The private per-user temporary directory: "$XDG_RUNTIME_DIR/quillmark/" when that variable names a
// directory, else "quillmark/" under the user's cache folder. Created with mode 0700 when missing; an
// existing one with a wider mode is narrowed to 0700. Returns the path ending in '/', or an empty string
// when the directory cannot be made private (not creatable, a link, not a directory, another owner).
std::string privateTemporaryDirectory();

// Renders the result to "tmp.pdf" in the private temporary directory for the Result view; a file left
// there by an earlier display is removed first, so a failed write leaves no stale picture. `path`
// receives the file's path (empty when the result list is empty or the directory is unavailable).
StoreResult writeTemporaryPdf(const std::vector<TraceResult>& results, int32_t width, int32_t height, std::string& path,
                              const OutputSettings& settings = {});

// Receives one line per temporary or destination path the writers use. Called on the writer's thread.
using OutputLogFunction = void (*)(const std::string& line);

// Sets the function that receives the writers' path lines; nullptr (the default) logs nothing.
// Call it before the first export, from the thread that runs the exports.
void setOutputLogFunction(OutputLogFunction function);
