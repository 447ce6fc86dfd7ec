// The export's worker: writes the result file off the main thread, so that a large SVG or PDF never
// stops the window. One export at a time; a second one asked for while one runs is refused. Started and
// answered on the main thread; the writer runs on the exporter's own worker thread.
#pragma once

#include "TraceResult.h"
#include "OutputFormat.h"
#include "VectorOutput.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class ResultExporter : public QObject {
    Q_OBJECT
public:
    // One of the format table's writers (OutputFormat.h); it stores its file atomically.
    using Writer = OutputWriter;

    explicit ResultExporter(QObject* parent = nullptr);
    // Waits for the export under way, so that its file is complete when the window goes; its answer
    // is not delivered.
    ~ResultExporter() override;

    // Main thread: writes results (shared, read by the worker only) of a width × height image with
    // writer at path, with settings, on a worker and answers with finished. Returns false, starting nothing, while an
    // export runs or when writer or results is missing.
    bool start(Writer writer, std::shared_ptr<const std::vector<TraceResult>> results, int32_t width, int32_t height,
               const QString& path, const OutputSettings& settings = {});
    // Main thread: an export was started and its answer has not been delivered yet.
    bool isBusy() const { return m_busy; }

signals:
    // Main thread: the export to path has ended as the writer reported it.
    void finished(const QString& path, const StoreResult& result);

private:
    void deliver(const QString& path, const StoreResult& result);

    bool m_busy = false;
    std::thread m_thread;
};
