// The result display: the latest delivered result, rendered to "tmp.pdf" and shown in the Result tab
// at the place and scale of the original.
#include "RootViewController.h"

#include "CIImageView.h"
#include "CIPDFView.h"
#include "EngineCallbacks.h"
#include "VectorOutput.h"

#include <QFile>
#include <QPdfDocument>
#include <QTabBar>

#include <cstdio>

void RootViewController::drawVectorResult()
{
    {
        std::lock_guard<std::mutex> lock(g_latestTraceResultsMutex);
        // A result traced from the previous image or parameters arrives late; the new run's result follows.
        if (g_latestTraceResultsRun != currentEngineRun())
            return;
        try {
            m_traceResults = g_latestTraceResults;
        } catch (const std::bad_alloc&) {
            m_traceResults.clear();
        }
    }
    if (m_traceResults.empty())
        return;
    m_nResultWidth = m_traceImage.nWidth;
    m_nResultHeight = m_traceImage.nHeight;

    std::string path;
    writeTemporaryPdf(m_traceResults, m_nResultWidth, m_nResultHeight, path);
    auto document = std::make_unique<QPdfDocument>();
    if (path.empty() || document->load(QFile::decodeName(path.c_str())) != QPdfDocument::Error::None
        || document->pageCount() < 1) {
        std::printf("`%s' needs at least one page!", path.c_str());
        std::fflush(stdout);
        document.reset();
    }
    m_ui.m_resultPDFView->setPDFDocRef(std::move(document));
    m_ui.m_resultPDFView->drawPDFInRect(m_ui.m_originalImageView->getImageDrawRect(), true);
    m_ui.m_tabView->setCurrentIndex(2);
}
