#include "ImageDecoder.h"

ImageDecoder::ImageDecoder(Receiver receiver, QObject* parent) : QObject(parent), m_receiver(std::move(receiver))
{
    m_thread = std::thread([this] { run(); });
}

ImageDecoder::~ImageDecoder()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_request.reset();
    }
    m_wake.notify_one();
    m_thread.join();
}

void ImageDecoder::decode(quint64 generation, const QString& path)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_request.emplace(generation, path);
    }
    m_wake.notify_one();
}

void ImageDecoder::run()
{
    for (;;) {
        std::pair<quint64, QString> request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_request; });
            if (m_quit)
                return;
            request = *std::exchange(m_request, std::nullopt);
        }
        auto decoded = std::make_shared<Decoded>();
        decoded->path = request.second;
        decoded->ok = readImageFileIntoBuffer(decoded->path, decoded->image, decoded->buffer, decoded->error);
        // The fast JPEG path fills only the buffer; the view needs a picture of its own, since the
        // buffer goes to the engine and is freed with the next image.
        if (decoded->ok && decoded->image.image.isNull()) {
            decoded->image.image
                = MyCreateBitmapContext(decoded->image.nWidth, decoded->image.nHeight, decoded->buffer.get(), 1).copy();
        }
        // Queued to this object's (the main) thread; a destroyed decoder receives nothing.
        QMetaObject::invokeMethod(
            this, [this, generation = request.first, decoded] { m_receiver(generation, decoded); },
            Qt::QueuedConnection);
    }
}
