// The import's worker: reads an image file into a new RGBA buffer off the main thread, so that a large
// picture never stops the window. Only the newest request counts: one handed over while another waits
// replaces it, and the answer of an older request is tagged so that the receiver can drop it.
#pragma once

#include "CGContextAPI.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class ImageDecoder : public QObject {
    Q_OBJECT
public:
    // A file read: on success the picture to show (a copy apart from buffer), the size and the buffer
    // of nWidth × nHeight × 4 bytes for the engine; on failure the error.
    struct Decoded {
        QString path;
        bool ok = false;
        DecodedImage image;
        std::unique_ptr<unsigned char[]> buffer;
        DecodeError error;
    };
    // Receives each answer on the main thread.
    using Receiver = std::function<void(quint64 generation, const std::shared_ptr<Decoded>& decoded)>;

    explicit ImageDecoder(Receiver receiver, QObject* parent = nullptr);
    // Drops the waiting request, lets the running one finish (its answer is not delivered) and joins.
    ~ImageDecoder() override;

    // Main thread: reads path on the worker and answers through the receiver.
    void decode(quint64 generation, const QString& path);

private:
    void run();

    Receiver m_receiver;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::pair<quint64, QString>> m_request;
    bool m_quit = false;
    std::thread m_thread;
};
