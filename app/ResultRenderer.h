// The Result view's worker: builds the painter paths of a result, keeps them as the current result
// and draws parts of it at the scale the view shows, so the main thread never waits for a large
// result to be drawn.
//
// The public functions are called on the main thread and return at once. A newer request replaces a
// waiting one of the same kind (a result waiting to be built, a part waiting to be drawn) and stops
// the drawing under way, so only the newest of a burst is worked on. Answers arrive as signals,
// queued to the main thread, tagged with the generation of the request; the receiver drops what
// belongs to an older generation.
#pragma once

#include "ResultPainting.h"
#include "TraceResult.h"
#include "VectorOutput.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ResultRenderer : public QObject {
    Q_OBJECT
public:
    explicit ResultRenderer(QObject* parent = nullptr);
    // Drops what waits, stops the running step, and joins the worker.
    ~ResultRenderer() override;

    // Builds the paths of results (null: no result), an image of width × height pixels, with the
    // points rounded as settings write them, and makes them the current result. Answers with
    // documentShown, its size width × height (empty without a result or a size). When measured is
    // given, its layers' shares of the picture (layerShares) are measured too, on a thread of their
    // own beside the building and drawing, and answered with sharesMeasured, so that a large
    // result's measuring keeps off the main thread as well.
    void showResults(quint64 generation, std::shared_ptr<const std::vector<TraceResult>> results, int32_t width,
                     int32_t height, const OutputSettings& settings = {},
                     std::shared_ptr<const std::vector<TraceResult>> measured = nullptr);
    // Draws clip of the current result scaled to scaledSize in style, if the current result is of
    // generation. Answers with pageRendered; a drawing stopped by a newer request answers nothing.
    void renderPage(quint64 generation, QSize scaledSize, QRect clip, ResultStyle style);
    // Drops what waits and stops what runs; neither answers.
    void stop();
    // True when nothing waits and nothing runs.
    bool isIdle();

signals:
    // The result of generation is current; pageSize is its image's size in pixels, empty when there is
    // no result.
    void documentShown(quint64 generation, QSizeF pageSize);
    void sharesMeasured(quint64 generation, QList<double> shares);
    // clip of the result scaled to scaledSize, drawn in style (a ResultStyle) over transparency.
    void pageRendered(quint64 generation, QSize scaledSize, QRect clip, int style, QImage picture);

private:
    struct ResultJob {
        quint64 generation = 0;
        std::shared_ptr<const std::vector<TraceResult>> results;
        std::shared_ptr<const std::vector<TraceResult>> measured;
        QSizeF size;
        OutputSettings settings;
    };
    struct PageJob {
        quint64 generation = 0;
        QSize scaledSize;
        QRect clip;
        ResultStyle style = ResultStyle::Filled;
    };

    void run();
    void buildResult(const ResultJob& job);
    void measureShares(const ResultJob& job);
    void drawPage(const PageJob& job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<ResultJob> m_resultJob;
    std::optional<PageJob> m_pageJob;
    bool m_busy = false;
    bool m_quit = false;
    // Set by a newer request or stop: the build or drawing under way ends early and answers nothing.
    std::atomic<bool> m_stopBuild{false};
    std::atomic<bool> m_stopDrawing{false};

    // Worker thread only.
    std::vector<LayerPicture> m_layers;
    QSizeF m_size;
    quint64 m_resultGeneration = 0;

    // The measuring of the newest result's shares (worker thread only; joined before the next).
    std::thread m_sharesThread;

    std::thread m_thread;
};
