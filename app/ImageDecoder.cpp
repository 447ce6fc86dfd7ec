#include "ImageDecoder.h"

#include "DeclaredResolution.h"

ImageDecoder::ImageDecoder(Receiver receiver, QObject* parent)
    : QObject(parent),
      m_receiver(std::move(receiver)),
      m_cancelFactory([] { return std::make_shared<DecodeCancel>(); })
{
    m_thread = std::thread([this] { run(); });
}

ImageDecoder::~ImageDecoder()
{
    stop();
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
    stop();
    m_newestCancel = m_cancelFactory();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_request.emplace(Request{generation, path, m_newestCancel});
    }
    m_wake.notify_one();
}

void ImageDecoder::stop()
{
    if (!m_newestCancel)
        return;
    m_newestCancel->cancel();
    std::optional<Request> waiting;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_request && m_request->cancel == m_newestCancel)
            waiting = std::exchange(m_request, std::nullopt);
    }
    // Not begun, and most readers cannot be stopped once they have: it is answered unread.
    if (waiting) {
        auto decoded = std::make_shared<Decoded>();
        decoded->path = waiting->path;
        decoded->error.stopped = true;
        deliver(waiting->generation, decoded);
    }
}

void ImageDecoder::setCancelFactory(CancelFactory factory)
{
    m_cancelFactory = std::move(factory);
}

std::shared_ptr<ImageDecoder::Decoded> ImageDecoder::read(const Request& request)
{
    auto decoded = std::make_shared<Decoded>();
    decoded->path = request.path;
    decoded->ok
        = readImageFileIntoBuffer(decoded->path, decoded->image, decoded->buffer, decoded->error, request.cancel.get());
    // The fast JPEG path fills only the buffer; the view needs a picture of its own, since the
    // buffer goes to the engine and is freed with the next image.
    if (decoded->ok && decoded->image.image.isNull()) {
        decoded->image.image
            = MyCreateBitmapContext(decoded->image.nWidth, decoded->image.nHeight, decoded->buffer.get(), 1).copy();
    }
    if (decoded->ok)
        decoded->dotsPerInch = declaredFileResolution(decoded->path);
    return decoded;
}

void ImageDecoder::run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_request; });
            if (m_quit)
                return;
            request = *std::exchange(m_request, std::nullopt);
        }
        deliver(request.generation, read(request));
    }
}

void ImageDecoder::deliver(quint64 generation, const std::shared_ptr<Decoded>& decoded)
{
    // Queued to this object's (the main) thread; a destroyed decoder receives nothing.
    QMetaObject::invokeMethod(
        this, [this, generation, decoded] { m_receiver(generation, decoded); }, Qt::QueuedConnection);
}
