/*
 * Runs one worker thread that sleeps on a condition variable and serves two one-place slots, a
 * result to build and a part to draw. Requests fill the slots under m_mutex and raise the stop
 * flags; run takes a job out and lowers the flags under the same lock, then works without it. A
 * built result stays in m_layers, m_size and m_resultGeneration, which the worker alone touches,
 * so drawing needs no lock.
 */
#include "ResultRenderer.h"

#include "LayerShares.h"

#include <QPainter>

ResultRenderer::ResultRenderer(QObject* parent) : QObject(parent)
{
    m_thread = std::thread([this] { run(); });
}

ResultRenderer::~ResultRenderer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_resultJob.reset();
        m_pageJob.reset();
    }
    // run checks m_quit before it lowers these flags, so once m_quit is set they stay raised and a
    // running step ends early.
    m_stopBuild = true;
    m_stopDrawing = true;
    m_wake.notify_one();
    m_thread.join();
}

void ResultRenderer::showResults(quint64 generation, std::shared_ptr<const std::vector<TraceResult>> results,
                                 int32_t width, int32_t height, const OutputSettings& settings,
                                 std::shared_ptr<const std::vector<TraceResult>> measured)
{
    ResultJob job;
    job.generation = generation;
    job.results = std::move(results);
    job.measured = std::move(measured);
    // Otherwise job.size stays empty, which buildResult answers as no result.
    if (job.results && width > 0 && height > 0)
        job.size = QSizeF(width, height);
    job.settings = settings;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_resultJob = std::move(job);
        m_pageJob.reset();
        m_stopBuild = true;
        m_stopDrawing = true;
    }
    m_wake.notify_one();
}

void ResultRenderer::renderPage(quint64 generation, QSize scaledSize, QRect clip, ResultStyle style)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pageJob = PageJob{generation, scaledSize, clip, style};
        // A build under way goes on; the part waits in its slot until the build has ended.
        m_stopDrawing = true;
    }
    m_wake.notify_one();
}

void ResultRenderer::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resultJob.reset();
    m_pageJob.reset();
    m_stopBuild = true;
    m_stopDrawing = true;
}

bool ResultRenderer::isIdle()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_busy && !m_resultJob && !m_pageJob;
}

void ResultRenderer::run()
{
    for (;;) {
        std::optional<ResultJob> resultJob;
        std::optional<PageJob> pageJob;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_busy = false;
            // The condition also catches a request made while the worker was busy, whose notify
            // found nobody waiting.
            m_wake.wait(lock, [this] { return m_quit || m_resultJob || m_pageJob; });
            if (m_quit)
                break;
            // A new result first: a part of the old one drawn now would be dropped anyway.
            if (m_resultJob) {
                resultJob = std::exchange(m_resultJob, std::nullopt);
                // Lowered in the same locked step that takes the job, so a later request's stop
                // cannot be wiped out.
                m_stopBuild = false;
            } else {
                pageJob = std::exchange(m_pageJob, std::nullopt);
            }
            m_stopDrawing = false;
            m_busy = true;
        }
        if (resultJob)
            buildResult(*resultJob);
        else if (pageJob)
            drawPage(*pageJob);
    }
    if (m_sharesThread.joinable())
        m_sharesThread.join();
    m_layers.clear();
}

void ResultRenderer::buildResult(const ResultJob& job)
{
    // With m_size empty, drawPage refuses parts if this build is stopped before it ends.
    m_layers.clear();
    m_size = QSizeF();
    m_resultGeneration = 0;
    measureShares(job);
    std::vector<LayerPicture> layers;
    if (job.results && !job.size.isEmpty())
        layers = layerPictures(*job.results, job.settings, &m_stopBuild);
    if (m_stopBuild)
        return;
    m_layers = std::move(layers);
    m_size = job.results ? job.size : QSizeF();
    m_resultGeneration = job.generation;
    emit documentShown(job.generation, m_size);
}

void ResultRenderer::measureShares(const ResultJob& job)
{
    // Assigning to a std::thread that is still joinable would end the program.
    if (m_sharesThread.joinable())
        m_sharesThread.join();
    if (!job.measured || job.size.isEmpty())
        return;
    // job is captured by copy, so its shared pointer keeps the measured layers alive while this
    // thread runs.
    m_sharesThread = std::thread([this, job] {
        const std::vector<double> shares
            = layerShares(*job.measured, int32_t(job.size.width()), int32_t(job.size.height()));
        // The receiver keeps the shares of its newest generation only.
        emit sharesMeasured(job.generation, QList<double>(shares.begin(), shares.end()));
    });
}

void ResultRenderer::drawPage(const PageJob& job)
{
    if (job.generation != m_resultGeneration || m_size.isEmpty())
        return;
    const QImage picture = drawLayerPictures(m_layers, m_size, job.scaledSize, job.clip, job.style, &m_stopDrawing);
    const bool drawn = !picture.isNull();
    if (drawn)
        emit pageRendered(job.generation, job.scaledSize, job.clip, int(job.style), picture);
}
