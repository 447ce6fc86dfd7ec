#include "ResultExporter.h"

#include <QFile>

#include <system_error>

ResultExporter::ResultExporter(QObject* parent) : QObject(parent) {}

ResultExporter::~ResultExporter()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool ResultExporter::start(Writer writer, std::shared_ptr<const std::vector<TraceResult>> results, int32_t width,
                           int32_t height, const QString& path, const OutputSettings& settings)
{
    if (m_busy || writer == nullptr || !results)
        return false;
    // The previous worker has delivered its answer, so it has ended or is about to.
    if (m_thread.joinable())
        m_thread.join();
    m_busy = true;
    auto write = [this, writer, results = std::move(results), width, height, path, settings]() mutable {
        const StoreResult stored = writer(*results, width, height, QFile::encodeName(path).toStdString(), settings);
        // A result the window has replaced meanwhile is freed here, not on the main thread.
        results.reset();
        QMetaObject::invokeMethod(
            this, [this, path, stored] { deliver(path, stored); }, Qt::QueuedConnection);
    };
    try {
        // Copied, not moved: write stays whole for the call below when no thread can be had.
        m_thread = std::thread(write);
    } catch (const std::system_error&) {
        // Without a thread the file is still written, on this one, and answered the same way.
        write();
    }
    return true;
}

void ResultExporter::deliver(const QString& path, const StoreResult& result)
{
    m_busy = false;
    emit finished(path, result);
}
