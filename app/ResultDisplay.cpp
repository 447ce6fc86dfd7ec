// The result display: the latest delivered result, rendered to "tmp.pdf" on the Result view's worker
// and shown in the Result tab at the place and scale of the original.
#include "RootViewController.h"

#include "CIImageView.h"
#include "CIPDFView.h"
#include "EngineCallbacks.h"
#include "InfoPlist.h"
#include "TraceResultCounts.h"

#include <QLabel>
#include <QTabBar>

namespace {
// "1 layer", "3 layers": a count with the singular or plural noun.
QString countText(size_t count, const char* one, const char* many)
{
    return infoPlist(count == 1 ? one : many).arg(count);
}
} // namespace

const std::vector<TraceResult>& RootViewController::traceResults() const
{
    static const std::vector<TraceResult> none;
    return m_traceResults ? *m_traceResults : none;
}

void RootViewController::drawVectorResult()
{
    {
        std::lock_guard<std::mutex> lock(g_latestTraceResultsMutex);
        // A result traced from the previous image or parameters arrives late; the new run's result follows.
        if (g_latestTraceResultsRun != currentEngineRun())
            return;
        m_traceResults = g_latestTraceResults;
    }
    // A later change of the precision restarts the engine: this result is the trace started last.
    m_nResultPrecision = m_nTracePrecision;
    showResultCounts();
    if (traceResults().empty()) {
        m_bNothingTraced = true;
        return;
    }
    m_nResultWidth = m_traceImage.nWidth;
    m_nResultHeight = m_traceImage.nHeight;
    m_resultGeneration = m_ui.m_resultPDFView->showResults(m_traceResults, m_nResultWidth, m_nResultHeight,
                                                           OutputSettings{m_nResultPrecision});
}

void RootViewController::resultDocumentShown(quint64 generation, QSizeF)
{
    // An older rendering (of a replaced result or image) is not shown.
    if (generation != m_resultGeneration || !m_traceResults)
        return;
    m_ui.m_resultPDFView->drawPDFInRect(m_ui.m_originalImageView->getImageDrawRect(), true);
    m_ui.m_tabView->setCurrentIndex(2);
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
    m_traceResults.reset();
    m_ui.m_resultCountsLabel->clear();
    m_nResultWidth = 0;
    m_nResultHeight = 0;
    m_ui.m_resultPDFView->setImage(QImage());
    m_resultGeneration = m_ui.m_resultPDFView->setPDFDocRef(nullptr);
    m_ui.m_resultPDFView->update();
    if (m_ui.m_tabView->currentIndex() == 2)
        m_ui.m_tabView->setCurrentIndex(0);
}
