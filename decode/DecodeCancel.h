// A request to stop a decoding under way. The decoding thread polls it between steps of bounded
// work (bands of a JPEG's rows, tiles of an SVG document's canvas); any other thread may set it.
#pragma once

#include <atomic>

class DecodeCancel {
public:
    DecodeCancel() = default;
    DecodeCancel(const DecodeCancel&) = delete;
    DecodeCancel& operator=(const DecodeCancel&) = delete;
    virtual ~DecodeCancel() = default;

    // Asks the decoding to stop; it then fails as stopped, and delivers nothing. Any thread.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    // True once cancel() has been called. Polled by the decoding thread.
    virtual bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
};

// True when cancel is given and asks to stop.
inline bool decodeIsCancelled(const DecodeCancel* cancel)
{
    return cancel != nullptr && cancel->isCancelled();
}
