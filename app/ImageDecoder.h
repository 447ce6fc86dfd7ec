// The import's worker: reads an image file into a new RGBA buffer off the main thread, so that a large
// picture never stops the window. Only the newest request counts: one handed over while another waits
// or runs replaces it and stops the older one, and the answer of an older request is tagged so that the
// receiver can drop it. Requests and answers are on the main thread; the file is read on the decoder's
// one worker thread.
#pragma once

#include "CGContextAPI.h"
#include "DecodeCancel.h"

#include <QObject>
#include <QSizeF>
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
    // of nWidth × nHeight × 4 bytes for the engine, and the resolution the file declares (invalid
    // when none, DeclaredResolution.h); on failure the error, with error.stopped set when the request
    // was stopped (nothing is delivered then).
    struct Decoded {
        QString path;
        bool ok = false;
        DecodedImage image;
        QSizeF dotsPerInch;
        std::unique_ptr<unsigned char[]> buffer;
        DecodeError error;
    };
    // Receives each answer on the main thread.
    using Receiver = std::function<void(quint64 generation, const std::shared_ptr<Decoded>& decoded)>;
    // Makes the stop request of each new request; called on the main thread.
    using CancelFactory = std::function<std::shared_ptr<DecodeCancel>()>;

    explicit ImageDecoder(Receiver receiver, QObject* parent = nullptr);
    // Drops the waiting request, stops the running one (its answer is not delivered) and joins.
    ~ImageDecoder() override;

    // Main thread: reads path on the worker and answers through the receiver. Stops the request
    // before it, whose answer, if any, comes with error.stopped.
    void decode(quint64 generation, const QString& path);
    // Main thread: stops the newest request; it still answers, with error.stopped unless it had
    // already been read. One that has not begun is answered at once, unread.
    void stop();
    // Main thread, for tests: the stop requests of later requests come from factory (by default a
    // plain DecodeCancel), so that a test can hold a decoding at its first poll.
    void setCancelFactory(CancelFactory factory);

private:
    struct Request {
        quint64 generation = 0;
        QString path;
        std::shared_ptr<DecodeCancel> cancel;
    };
    void run();
    // Reads request's file. Worker thread.
    static std::shared_ptr<Decoded> read(const Request& request);
    // Hands decoded to the receiver on the main thread. Any thread.
    void deliver(quint64 generation, const std::shared_ptr<Decoded>& decoded);

    Receiver m_receiver;
    CancelFactory m_cancelFactory;
    // The newest request's stop request; only the main thread uses it.
    std::shared_ptr<DecodeCancel> m_newestCancel;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_request;
    bool m_quit = false;
    std::thread m_thread;
};
