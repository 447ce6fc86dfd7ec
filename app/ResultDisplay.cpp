// The result display: the latest delivered result, drawn on the Result view's worker and shown in the
// Result tab at the place and scale of the original, taken over (counts, exports, end state) once its
// drawing is complete, and the strip of its layers, whose swatches leave layers out of the view, the
// exports and the counts.
#include "RootViewController.h"

#include "CIImageView.h"
#include "CIPDFView.h"
#include "EmptyResult.h"
#include "EngineCallbacks.h"
#include "InfoPlist.h"
#include "LayerShares.h"
#include "LayerStrip.h"
#include "TraceResultCounts.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>
#include <utility>

namespace {
// "1 layer", "3 layers": a count with the singular or plural noun.
QString countText(size_t count, const char* one, const char* many)
{
    return infoPlist(count == 1 ? one : many).arg(count);
}

// Two results whose layers have the same colours in the same order.
bool sameColours(const std::vector<TraceResult>& a, const std::vector<TraceResult>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TraceResult& x, const TraceResult& y) {
        return x.nRed == y.nRed && x.nGreen == y.nGreen && x.nBlue == y.nBlue && x.nAlpha == y.nAlpha;
    });
}

// The layers of delivered not left out by hidden; delivered itself while none is.
std::shared_ptr<const std::vector<TraceResult>> shownLayers(
    const std::shared_ptr<const std::vector<TraceResult>>& delivered, const std::vector<bool>& hidden)
{
    if (!delivered || std::none_of(hidden.begin(), hidden.end(), [](bool left) { return left; }))
        return delivered;
    auto shown = std::make_shared<std::vector<TraceResult>>();
    for (size_t i = 0; i < delivered->size(); ++i)
        if (i >= hidden.size() || !hidden[i])
            shown->push_back((*delivered)[i]);
    return shown;
}

// The modes whose layers' colours come from a palette.
bool paletteActsIn(int32_t traceType)
{
    return traceType == kModeColor || traceType == kModeColorGray || traceType == kModePixel;
}
} // namespace

const std::vector<TraceResult>& RootViewController::traceResults() const
{
    static const std::vector<TraceResult> none;
    return m_traceResults ? *m_traceResults : none;
}

const std::vector<TraceResult>& RootViewController::deliveredResults() const
{
    static const std::vector<TraceResult> none;
    return m_deliveredResults ? *m_deliveredResults : none;
}

void RootViewController::drawVectorResult()
{
    std::shared_ptr<const std::vector<TraceResult>> delivered;
    {
        std::lock_guard<std::mutex> lock(g_latestTraceResultsMutex);
        // A result traced from the previous image or parameters arrives late; the new run's result follows.
        if (g_latestTraceResultsRun != currentEngineRun())
            return;
        delivered = g_latestTraceResults;
    }
    takeOverResult(std::move(delivered));
}

void RootViewController::takeOverResult(std::shared_ptr<const std::vector<TraceResult>> delivered)
{
    PendingResult next;
    next.delivered = delivered;
    // Layers left out stay out while the colours stay; other colours are other layers.
    const PendingResult* latest = m_pendingResult ? &*m_pendingResult : nullptr;
    const auto& before = latest ? latest->delivered : m_deliveredResults;
    if (!delivered || !before || !sameColours(*delivered, *before))
        next.hidden.assign(delivered ? delivered->size() : 0, false);
    else
        next.hidden = latest ? latest->hidden : m_hiddenLayers;
    next.shown = shownLayers(delivered, next.hidden);
    // A later change of the precision restarts the engine: this result is the trace started last.
    next.precision = m_nTracePrecision;
    next.width = m_traceImage.nWidth;
    next.height = m_traceImage.nHeight;
    if (!next.shown || !hasOutlines(*next.shown)) {
        // Nothing to draw: the drawing shown stays, and nothing waits for it.
        m_pendingResult.reset();
        adoptResult(std::move(next));
        m_bNothingTraced = true;
        return;
    }
    next.generation = m_ui.m_resultPDFView->showResults(next.shown, next.width, next.height,
                                                        OutputSettings{next.precision}, next.delivered);
    m_resultGeneration = next.generation;
    m_pendingResult = std::move(next);
}

void RootViewController::adoptResult(PendingResult result)
{
    m_deliveredResults = std::move(result.delivered);
    m_traceResults = std::move(result.shown);
    m_hiddenLayers = std::move(result.hidden);
    m_nResultPrecision = result.precision;
    m_nResultWidth = result.width;
    m_nResultHeight = result.height;
    // Measured on the Result view's worker while it drew the result; computed here otherwise.
    m_layerShares = m_ui.m_resultPDFView->measuredShares(result.generation);
    if (m_layerShares.size() != deliveredResults().size())
        m_layerShares = ::layerShares(deliveredResults(), m_nResultWidth, m_nResultHeight);
    showLayerStrip();
    showResultCounts();
    updateActions();
    keepResultPictures();
}

void RootViewController::resultDrawn(quint64 generation)
{
    if (!m_pendingResult || generation != m_pendingResult->generation)
        return;
    adoptResult(std::move(*m_pendingResult));
    m_pendingResult.reset();
    qInfo("Result drawn: %zu layers", traceResults().size());
    m_ui.m_previewImageView->setOutOfDate(false);
    followWorkTo(2);
    emit resultShown();
    if (std::exchange(m_bTraceEndWaiting, false))
        updateProcessStateOnMainThread(kStateTraceEnds);
}

bool RootViewController::holdTraceEndForDrawing(int code)
{
    if (code == kStatePreviewBegins || code == kStateTraceBegins) {
        m_stoppedWork = StoppedWork::None;
        m_bTraceEndWaiting = false;
    }
    if (code != kStateTraceEnds || !m_pendingResult)
        return false;
    m_bTraceEndWaiting = true;
    m_ui.m_processStateLabel->setText(infoPlist("Drawing the result..."));
    return true;
}

void RootViewController::renderShownResult()
{
    m_resultGeneration = m_ui.m_resultPDFView->showResults(m_traceResults, m_nResultWidth, m_nResultHeight,
                                                           OutputSettings{m_nResultPrecision});
}

void RootViewController::selectShownLayers()
{
    m_traceResults = shownLayers(m_deliveredResults, m_hiddenLayers);
}

void RootViewController::showLayerStrip()
{
    std::vector<LayerStrip::Swatch> swatches;
    const std::vector<TraceResult>& layers = deliveredResults();
    for (size_t i = 0; i < layers.size(); ++i)
        swatches.push_back({QColor(layers[i].nRed, layers[i].nGreen, layers[i].nBlue),
                            i < m_layerShares.size() ? m_layerShares[i] : 0.0, !m_hiddenLayers[i]});
    m_ui.m_layerStrip->showLayers(swatches, paletteActsIn(m_settings.traceType));
}

void RootViewController::toggleLayer(int index)
{
    // While a new result is being drawn the strip still shows the old one's layers.
    if (m_pendingResult || index < 0 || static_cast<size_t>(index) >= m_hiddenLayers.size()) {
        showLayerStrip();
        return;
    }
    const auto shownCount = std::count(m_hiddenLayers.begin(), m_hiddenLayers.end(), false);
    const bool hide = !m_hiddenLayers[static_cast<size_t>(index)];
    if (!hide || shownCount > 1) {
        m_hiddenLayers[static_cast<size_t>(index)] = hide;
        selectShownLayers();
        showResultCounts();
        renderShownResult();
    }
    // Also when refused: the click has toggled the swatch.
    showLayerStrip();
}

void RootViewController::useResultColours()
{
    std::vector<PaletteColour> colours;
    for (const TraceResult& layer : traceResults())
        if (!layer.bStroked && colours.size() < static_cast<size_t>(kFixedPaletteMaximum))
            colours.push_back({static_cast<unsigned char>(layer.nRed), static_cast<unsigned char>(layer.nGreen),
                               static_cast<unsigned char>(layer.nBlue)});
    if (colours.empty())
        return;
    m_fixedColours = std::move(colours);
    m_ui.offerFixedPalette(true);
    {
        const QSignalBlocker quiet(m_ui.m_comboPalette);
        m_ui.m_comboPalette->setCurrentIndex(m_ui.m_comboPalette->findData(static_cast<int>(PaletteKind::Fixed)));
    }
    paletteChoiceChanged();
}

void RootViewController::resultDocumentShown(quint64 generation, QSizeF)
{
    // An older rendering (of a replaced result or image) is not shown.
    if (generation != m_resultGeneration || (!m_pendingResult && !m_traceResults))
        return;
    m_ui.m_resultPDFView->drawPDFInRect(m_ui.m_originalImageView->getImageDrawRect(), true);
}

void RootViewController::showResultCounts()
{
    if (traceResults().empty()) {
        m_ui.m_resultCountsLabel->clear();
        return;
    }
    const TraceResultCounts counts = countTraceResults(traceResults());
    const QString segments = countText(counts.segments, "%1 segment", "%1 segments");
    // Strokes have no fill, so layers and outlines say nothing about them.
    if (counts.strokes > 0 && counts.outlines == 0) {
        m_ui.m_resultCountsLabel->setText(countText(counts.strokes, "%1 stroke", "%1 strokes") + QStringLiteral(", ")
                                          + segments);
        return;
    }
    m_ui.m_resultCountsLabel->setText(countText(counts.layers, "%1 layer", "%1 layers") + QStringLiteral(", ")
                                      + countText(counts.outlines, "%1 outline", "%1 outlines") + QStringLiteral(", ")
                                      + segments);
}

void RootViewController::forgetResult()
{
    m_pendingResult.reset();
    m_bTraceEndWaiting = false;
    m_deliveredResults.reset();
    m_traceResults.reset();
    m_hiddenLayers.clear();
    m_layerShares.clear();
    showLayerStrip();
    m_ui.m_resultCountsLabel->clear();
    updateActions();
    m_nResultWidth = 0;
    m_nResultHeight = 0;
    m_ui.m_resultPDFView->setImage(QImage());
    m_resultGeneration = m_ui.m_resultPDFView->clearResults();
    if (m_ui.m_tabView->currentIndex() == 2)
        followWorkTo(0);
}
