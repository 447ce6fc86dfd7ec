// The one-page PDF of a result through cairo, and the PDF, AI and display files made from it.
#include "CairoDrawing.h"
#include "FileStore.h"
#include "VectorOutput.h"

#include <cairo-pdf.h>
#include <cerrno>
#include <unistd.h>

namespace {

// Renders into `bytes`; returns false on a drawing or memory failure.
bool renderInto(std::vector<unsigned char>& bytes, const std::vector<TraceResult>& results, int32_t width,
                int32_t height, const OutputSettings& settings)
{
    // Cairo delivers the document piece by piece through the callback, up to the finishing of the
    // surface, so `bytes` belongs to the caller and outlives the surface.
    CairoSurfaceOwner surface(cairo_pdf_surface_create_for_stream(
        appendCairoBytes, &bytes, pageSidePoints(width, settings), pageSidePoints(height, settings)));
    // Cairo hands back a surface in an error state rather than null, so the status is what tells a
    // failure.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    // No creation date: the same result gives the same bytes.
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, "");
    return drawResultPage(surface.get(), results, settings);
}

// The common path of the PDF and AI exports. The whole document is rendered in memory before the
// store is called, so a failed drawing never reaches the destination.
StoreResult exportPdfBytes(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                           const std::string& path, const OutputSettings& settings)
{
    if (results.empty()) {
        return {StoreStatus::NothingToStore, {}};
    }
    try {
        logOutputLine(path);
        std::vector<unsigned char> bytes = renderResultPdf(results, width, height, settings);
        // An empty vector stands for every rendering failure, including a side below 1 and memory
        // that ran out while drawing.
        if (bytes.empty()) {
            return {StoreStatus::Failed, path + ": the PDF could not be drawn"};
        }
        return storeBytesAtomically(path, bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        // Reached by allocations outside the rendering, such as the strings built here, since
        // renderResultPdf catches its own.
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
        if (!renderInto(bytes, results, width, height, settings)) {
            // Bytes already received from a failed drawing are dropped here, so a caller never
            // gets a partial document.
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
    // An AI file gets the same PDF bytes as exportPDF writes; only the path given by the caller
    // differs.
    return exportPdfBytes(results, width, height, path, settings);
}

StoreResult writeTemporaryPdf(const std::vector<TraceResult>& results, int32_t width, int32_t height, std::string& path,
                              const OutputSettings& settings)
{
    // Cleared first, so the path stays empty when there is nothing to store or no directory; after
    // a later failure it still names the intended file.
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
        // The name is appended without a separator, so the directory has to end in a slash.
        path = directory + "tmp.pdf";
        logOutputLine(path);
        // An earlier file of this name goes before rendering starts, so a failed drawing does not
        // leave the old picture to be shown. The result is ignored because the file may not exist.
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
