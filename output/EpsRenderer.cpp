// The Encapsulated PostScript file of a result through cairo's PostScript surface.
#include "CairoDrawing.h"
#include "FileStore.h"
#include "TextNumber.h"
#include "VectorOutput.h"

#include <cairo-ps.h>
#include <cerrno>
#include <cmath>
#include <string_view>

namespace {

// The comments cairo writes before the drawing end with this line; nothing after it is changed.
constexpr std::string_view kEndOfPageSetup = "%%EndPageSetup\n";

// Below the last digit of the exact box: a side of 48.000000000000004 points is 48 whole points.
constexpr double kWholeBoxSlack = 1e-7;

// The whole points that hold a side.
int64_t wholePoints(double points)
{
    return static_cast<int64_t>(std::ceil(points - kWholeBoxSlack));
}

// "%%BoundingBox: 0 0 W H" in whole points that hold the page.
std::string wholeBox(std::string_view comment, double widthPoints, double heightPoints)
{
    NumberText w;
    NumberText h;
    return std::string(comment) + ": 0 0 " + std::string(formatInteger(wholePoints(widthPoints), w)) + " "
        + std::string(formatInteger(wholePoints(heightPoints), h)) + "\n";
}

std::string hiResBox(double widthPoints, double heightPoints)
{
    NumberText w;
    NumberText h;
    return "%%HiResBoundingBox: 0 0 " + std::string(formatFixed6(widthPoints, w)) + " "
        + std::string(formatFixed6(heightPoints, h)) + "\n";
}

// cairo bounds an EPS by the ink it holds and dates it. The page is the picture's frame, which keeps
// the drawing where it was on the material, so the boxes become the page's; the date goes, so that
// the same result gives the same bytes.
std::vector<unsigned char> withPageBoxes(const std::vector<unsigned char>& drawn, double widthPoints,
                                         double heightPoints)
{
    const std::string_view text(reinterpret_cast<const char*>(drawn.data()), drawn.size());
    const size_t setupEnd = text.find(kEndOfPageSetup);
    if (setupEnd == std::string_view::npos)
        return {};
    std::string header;
    for (size_t at = 0; at < setupEnd;) {
        const size_t newline = text.find('\n', at);
        const size_t end = newline < setupEnd ? newline + 1 : setupEnd;
        const std::string_view line = text.substr(at, end - at);
        at = end;
        if (line.starts_with("%%CreationDate:"))
            continue;
        if (line.starts_with("%%BoundingBox:"))
            header += wholeBox("%%BoundingBox", widthPoints, heightPoints) + hiResBox(widthPoints, heightPoints);
        else if (line.starts_with("%%PageBoundingBox:"))
            header += wholeBox("%%PageBoundingBox", widthPoints, heightPoints);
        else
            header += line;
    }
    std::vector<unsigned char> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), drawn.begin() + static_cast<std::ptrdiff_t>(setupEnd), drawn.end());
    return bytes;
}

} // namespace

std::vector<unsigned char> renderResultEps(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                                           const OutputSettings& settings)
{
    if (width < 1 || height < 1) {
        return {};
    }
    try {
        const double widthPoints = pageSidePoints(width, settings);
        const double heightPoints = pageSidePoints(height, settings);
        std::vector<unsigned char> drawn;
        CairoSurfaceOwner surface(
            cairo_ps_surface_create_for_stream(appendCairoBytes, &drawn, widthPoints, heightPoints));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            return {};
        }
        cairo_ps_surface_set_eps(surface.get(), true);
        if (!drawResultPage(surface.get(), results, settings)) {
            return {};
        }
        return withPageBoxes(drawn, widthPoints, heightPoints);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

StoreResult exportEPS(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                      const OutputSettings& settings)
{
    if (results.empty()) {
        return {StoreStatus::NothingToStore, {}};
    }
    try {
        logOutputLine(path);
        const std::vector<unsigned char> bytes = renderResultEps(results, width, height, settings);
        if (bytes.empty()) {
            return {StoreStatus::Failed, path + ": the EPS could not be drawn"};
        }
        return storeBytesAtomically(path, bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        return {StoreStatus::Failed, systemErrorText(path, ENOMEM)};
    }
}
