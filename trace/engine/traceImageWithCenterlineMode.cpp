// Centreline-mode trace: the black-and-white preview becomes strokes, one stroked layer per width.
#include "engine/EngineState.h"

#include "Core.h"
#include "centerline/Centerline.h"
#include "support/TwoThreads.h"

#include <map>
#include <new>

namespace {

// Ink (255) where the preview is black; the transparent pixels of a kept transparency are not ink.
// One pass, the upper and lower halves of the rows on two threads.
cv::Mat inkOfPreview(const TraceImage& preview)
{
    cv::Mat ink(preview.nHeight, preview.nWidth, CV_8UC1);
    const size_t rowBytes = static_cast<size_t>(preview.nWidth) * 4;
    splitInTwoHalves(preview.nHeight, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const unsigned char* pixel = preview.pImage + static_cast<size_t>(y) * rowBytes;
            unsigned char* out = ink.ptr<unsigned char>(y);
            for (int x = 0; x < preview.nWidth; ++x, pixel += 4)
                out[x] = pixel[0] == 0 && pixel[3] != 0 ? 255 : 0;
        }
        return true;
    });
    return ink;
}

// The tracing controls as the centreline tracer reads them.
CenterlineSettings centerlineSettingsOf(const TraceImageEngine* engine)
{
    CenterlineSettings settings;
    settings.tolerance = centerlineFitTolerance(engine->m_dCurveTolerance);
    settings.minimumLength = engine->m_nSpeckleLimit;
    return settings;
}

// The strokes grouped by width, narrowest first, each group a black stroked layer.
std::vector<TraceResult> strokeLayers(std::vector<CenterlineStroke>& strokes)
{
    std::map<float, TraceResult> byWidth;
    for (CenterlineStroke& stroke : strokes) {
        TraceResult& layer = byWidth[stroke.width];
        layer.bStroked = true;
        layer.fLineWidth = stroke.width;
        TracePath path;
        path.nIndex = static_cast<int32_t>(layer.paths.size()) + 1;
        path.curves = std::move(stroke.curves);
        path.bClosed = stroke.closed;
        for (size_t i = 0; i < path.curves.size(); ++i)
            path.curves[i].nIndex = static_cast<int32_t>(i);
        layer.paths.push_back(std::move(path));
    }
    std::vector<TraceResult> layers;
    for (auto& [width, layer] : byWidth) {
        layer.nIndex = static_cast<int32_t>(layers.size());
        layers.push_back(std::move(layer));
    }
    return layers;
}

} // namespace

void traceImageWithCenterlineMode(TraceImageEngine* engine)
{
    CORE_ASSERT(!engine->m_preview.empty(), "m_preview.pImage");
    const std::atomic<bool>& cancel = engine->m_bCancelTraceImage;
    try {
        const TraceImage& preview = engine->m_preview.image();
        const TraceImage pixels{engine->m_preview.pixels(), preview.nWidth, preview.nHeight};
        std::vector<CenterlineStroke> strokes;
        if (!traceCenterlines(inkOfPreview(pixels), centerlineSettingsOf(engine), strokes, &cancel))
            return;
        const std::vector<TraceResult> results = strokeLayers(strokes);
        if (!isCancelled(cancel) && engine->m_resultCallback)
            engine->m_resultCallback(results);
    } catch (const std::bad_alloc&) {
        // Out of memory while assembling the list: the trace delivers nothing.
    } catch (const cv::Exception&) {
        // The same, from OpenCV.
    }
}
