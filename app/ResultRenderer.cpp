#include "ResultRenderer.h"

#include "VectorOutput.h"

#include <QFile>
#include <QPdfDocument>
#include <QThread>

#include <cstdio>

ResultRenderer::ResultRenderer(QObject* parent) : QObject(parent)
{
    m_thread = std::thread([this] { run(); });
}

ResultRenderer::~ResultRenderer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_documentJob.reset();
        m_pageJob.reset();
    }
    m_wake.notify_one();
    m_thread.join();
}

void ResultRenderer::showResults(quint64 generation, std::shared_ptr<const std::vector<TraceResult>> results,
                                 int32_t width, int32_t height, const OutputSettings& settings)
{
    DocumentJob job;
    job.generation = generation;
    job.results = std::move(results);
    job.width = width;
    job.height = height;
    job.settings = settings;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_documentJob = std::move(job);
        m_pageJob.reset();
    }
    m_wake.notify_one();
}

void ResultRenderer::showDocument(quint64 generation, std::unique_ptr<QPdfDocument> document)
{
    // The worker owns the document from now on; it has no thread so that the worker may delete it.
    if (document)
        document->moveToThread(nullptr);
    DocumentJob job;
    job.generation = generation;
    job.document = std::move(document);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_documentJob = std::move(job);
        m_pageJob.reset();
    }
    m_wake.notify_one();
}

void ResultRenderer::renderPage(quint64 generation, QSize scaledSize, QRect clip)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pageJob = PageJob{generation, scaledSize, clip};
    }
    m_wake.notify_one();
}

bool ResultRenderer::isIdle()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_busy && !m_documentJob && !m_pageJob;
}

void ResultRenderer::run()
{
    for (;;) {
        std::optional<DocumentJob> documentJob;
        std::optional<PageJob> pageJob;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_busy = false;
            m_wake.wait(lock, [this] { return m_quit || m_documentJob || m_pageJob; });
            if (m_quit)
                break;
            // A new document first: a part of the old page drawn now would be dropped anyway.
            if (m_documentJob)
                documentJob = std::exchange(m_documentJob, std::nullopt);
            else
                pageJob = std::exchange(m_pageJob, std::nullopt);
            m_busy = true;
        }
        if (documentJob)
            openDocument(*documentJob);
        else if (pageJob)
            drawPage(*pageJob);
    }
    m_document.reset();
}

void ResultRenderer::openDocument(DocumentJob& job)
{
    m_document.reset();
    std::unique_ptr<QPdfDocument> document = std::move(job.document);
    if (job.results) {
        std::string path;
        writeTemporaryPdf(*job.results, job.width, job.height, path, job.settings);
        document = std::make_unique<QPdfDocument>();
        if (path.empty() || document->load(QFile::decodeName(path.c_str())) != QPdfDocument::Error::None
            || document->pageCount() < 1) {
            std::printf("`%s' needs at least one page!", path.c_str());
            std::fflush(stdout);
            document.reset();
        }
    }
    QSizeF pageSize;
    if (document && document->pageCount() >= 1)
        pageSize = document->pagePointSize(0);
    m_document = std::move(document);
    m_documentGeneration = job.generation;
    emit documentShown(job.generation, pageSize);
}

void ResultRenderer::drawPage(const PageJob& job)
{
    if (!m_document || job.generation != m_documentGeneration || job.clip.isEmpty())
        return;
    QPdfDocumentRenderOptions options;
    options.setScaledSize(job.scaledSize);
    options.setScaledClipRect(job.clip);
    const QImage picture = m_document->render(0, job.clip.size(), options);
    emit pageRendered(job.generation, job.scaledSize, job.clip, picture);
}
