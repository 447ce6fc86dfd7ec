// The Result view's worker: writes a result as the temporary PDF, opens it, keeps it as the current
// document and renders parts of its first page. Everything that touches the PDF library runs on its one
// worker thread, so the main thread never waits for a large page to be parsed or drawn.
//
// The public functions are called on the main thread and return at once. A newer request replaces a
// waiting one of the same kind (a document waiting to be opened, a part waiting to be drawn), so only
// the newest of a burst is worked on. Answers arrive as signals, queued to the main thread, tagged
// with the generation of the request; the receiver drops what belongs to an older generation.
#pragma once

#include "TraceResult.h"
#include "VectorOutput.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QPdfDocument;

class ResultRenderer : public QObject {
    Q_OBJECT
public:
    explicit ResultRenderer(QObject* parent = nullptr);
    // Drops what waits, lets the running step finish, closes the document and joins the worker.
    ~ResultRenderer() override;

    // Renders results (an image of width × height pixels) into the temporary PDF, written with
    // settings, and opens it as the current document. A file without a page leaves no document and prints "`PATH' needs
    // at least one page!" to standard output. Answers with documentShown.
    void showResults(quint64 generation, std::shared_ptr<const std::vector<TraceResult>> results, int32_t width,
                     int32_t height, const OutputSettings& settings = {});
    // Makes document (already opened, may be null) the current document. Answers with documentShown.
    void showDocument(quint64 generation, std::unique_ptr<QPdfDocument> document);
    // Draws clip of the first page scaled to scaledSize, if the current document is of generation.
    // Answers with pageRendered.
    void renderPage(quint64 generation, QSize scaledSize, QRect clip);
    // True when nothing waits and nothing runs.
    bool isIdle();

signals:
    // The document of generation is current; pageSize is its first page's size in points, empty when
    // there is no document or no page.
    void documentShown(quint64 generation, QSizeF pageSize);
    void pageRendered(quint64 generation, QSize scaledSize, QRect clip, QImage picture);

private:
    struct DocumentJob {
        quint64 generation = 0;
        std::shared_ptr<const std::vector<TraceResult>> results;
        int32_t width = 0;
        int32_t height = 0;
        OutputSettings settings;
        std::unique_ptr<QPdfDocument> document;
    };
    struct PageJob {
        quint64 generation = 0;
        QSize scaledSize;
        QRect clip;
    };

    void run();
    void openDocument(DocumentJob& job);
    void drawPage(const PageJob& job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<DocumentJob> m_documentJob;
    std::optional<PageJob> m_pageJob;
    bool m_busy = false;
    bool m_quit = false;

    // Worker thread only.
    std::unique_ptr<QPdfDocument> m_document;
    quint64 m_documentGeneration = 0;

    std::thread m_thread;
};
