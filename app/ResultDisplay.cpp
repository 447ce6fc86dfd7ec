// The result display: the latest delivered result, rendered to "tmp.pdf" on the Result view's worker
// and shown in the Result tab at the place and scale of the original, and the strip of its layers,
// whose swatches leave layers out of the view, the exports and the counts.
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
    // Layers left out stay out while the colours stay; other colours are other layers.
    if (!delivered || !m_deliveredResults || !sameColours(*delivered, *m_deliveredResults))
        m_hiddenLayers.assign(delivered ? delivered->size() : 0, false);
    m_deliveredResults = delivered;
    // A later change of the precision restarts the engine: this result is the trace started last.
    m_nResultPrecision = m_nTracePrecision;
    m_nResultWidth = m_traceImage.nWidth;
    m_nResultHeight = m_traceImage.nHeight;
    m_layerShares = ::layerShares(deliveredResults(), m_nResultWidth, m_nResultHeight);
    selectShownLayers();
    showLayerStrip();
    showResultCounts();
    updateActions();
    if (!hasOutlines(traceResults())) {
        m_bNothingTraced = true;
        return;
    }
    renderShownResult();
}

void RootViewController::renderShownResult()
{
    m_resultGeneration = m_ui.m_resultPDFView->showResults(m_traceResults, m_nResultWidth, m_nResultHeight,
                                                           OutputSettings{m_nResultPrecision});
}

void RootViewController::selectShownLayers()
{
    if (std::none_of(m_hiddenLayers.begin(), m_hiddenLayers.end(), [](bool hidden) { return hidden; })) {
        m_traceResults = m_deliveredResults;
        return;
    }
    auto shown = std::make_shared<std::vector<TraceResult>>();
    for (size_t i = 0; i < deliveredResults().size(); ++i)
        if (!m_hiddenLayers[i])
            shown->push_back(deliveredResults()[i]);
    m_traceResults = std::move(shown);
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
    if (index < 0 || static_cast<size_t>(index) >= m_hiddenLayers.size())
        return;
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
    if (generation != m_resultGeneration || !m_traceResults)
        return;
    m_ui.m_resultPDFView->drawPDFInRect(m_ui.m_originalImageView->getImageDrawRect(), true);
    followWorkTo(2);
    emit resultShown();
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
    m_resultGeneration = m_ui.m_resultPDFView->setPDFDocRef(nullptr);
    m_ui.m_resultPDFView->update();
    if (m_ui.m_tabView->currentIndex() == 2)
        m_ui.m_tabView->setCurrentIndex(0);
}
