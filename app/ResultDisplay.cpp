// The result display: the latest delivered result, rendered to "tmp.pdf" on the Result view's worker
// and shown in the Result tab at the place and scale of the original.
#include "RootViewController.h"

#include "CIImageView.h"
#include "CIPDFView.h"
#include "EngineCallbacks.h"

#include <QTabBar>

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
    if (traceResults().empty()) {
        m_bNothingTraced = true;
        return;
    }
    m_nResultWidth = m_traceImage.nWidth;
    m_nResultHeight = m_traceImage.nHeight;
    m_resultGeneration = m_ui.m_resultPDFView->showResults(m_traceResults, m_nResultWidth, m_nResultHeight);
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

void RootViewController::forgetResult()
{
    m_traceResults.reset();
    m_nResultWidth = 0;
    m_nResultHeight = 0;
    m_ui.m_resultPDFView->setImage(QImage());
    m_resultGeneration = m_ui.m_resultPDFView->setPDFDocRef(nullptr);
    m_ui.m_resultPDFView->update();
    if (m_ui.m_tabView->currentIndex() == 2)
        m_ui.m_tabView->setCurrentIndex(0);
}
