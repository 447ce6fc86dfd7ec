/*
 * Turns engine callbacks into one ordered list of event names behind a mutex, so that a test can
 * compare the order of deliveries with an expected sequence. Bitmaps and result lists are copied
 * into their own lists before their event is added and waiting threads are woken. A test resets
 * the shared recorder, creates an engine, blocks in the wait functions and reads copies of the
 * lists. Closing the gate belongs after the engine's destruction, since an event added later sets
 * a flag that stays until the next reset.
 */
#include "EngineRecorder.h"

#include <algorithm>

EngineRecorder& EngineRecorder::instance()
{
    static EngineRecorder recorder;
    return recorder;
}

void EngineRecorder::reset()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
    m_previews.clear();
    m_results.clear();
    m_bClosed = false;
    m_bAfterClose = false;
}

std::vector<std::string> EngineRecorder::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<RecordedPreview> EngineRecorder::previews() const
{
    std::lock_guard lock(m_mutex);
    return m_previews;
}

std::vector<std::vector<TraceResult>> EngineRecorder::results() const
{
    std::lock_guard lock(m_mutex);
    return m_results;
}

bool EngineRecorder::waitFor(const std::string& event, int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // Counts over the whole list since the last reset, so events that came before the call count
    // too, and a zero timeout makes this a plain check.
    return m_changed.wait_for(lock, timeout,
                              [&] { return std::count(m_events.begin(), m_events.end(), event) >= count; });
}

bool EngineRecorder::waitForAfter(const std::string& marker, const std::string& event,
                                  std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        const auto at = std::find(m_events.begin(), m_events.end(), marker);
        // Only the first marker matters: with 2, 0, 1, 2 and marker "0", the leading "2" is
        // ignored and the last one matches.
        return at != m_events.end() && std::find(at + 1, m_events.end(), event) != m_events.end();
    });
}

void EngineRecorder::closeGate()
{
    std::lock_guard lock(m_mutex);
    m_bClosed = true;
}

bool EngineRecorder::callbackAfterClose() const
{
    std::lock_guard lock(m_mutex);
    return m_bAfterClose;
}

void EngineRecorder::add(const std::string& event)
{
    std::lock_guard lock(m_mutex);
    if (m_bClosed)
        m_bAfterClose = true;
    m_events.push_back(event);
    m_changed.notify_all();
}

void EngineRecorder::onPreview(const unsigned char* pixels, uint32_t width, uint32_t height, bool bVector)
{
    EngineRecorder& self = instance();
    {
        // The inner block must release the lock before add() takes the same non-recursive mutex.
        std::lock_guard lock(self.m_mutex);
        RecordedPreview preview;
        // Widening first keeps the product out of 32 bits: 40000 × 30000 × 4 is 4,800,000,000
        // bytes, more than uint32_t holds.
        preview.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
        preview.width = width;
        preview.height = height;
        preview.bVector = bVector;
        self.m_previews.push_back(std::move(preview));
    }
    self.add(bVector ? "final" : "preview");
}

void EngineRecorder::onResult(const std::vector<TraceResult>& results)
{
    EngineRecorder& self = instance();
    {
        std::lock_guard lock(self.m_mutex);
        self.m_results.push_back(results);
    }
    self.add("result");
}

void EngineRecorder::onState(int32_t state)
{
    instance().add(std::to_string(state));
}

TraceImageEngineHandle createRecordedEngine(int32_t mode, int32_t threshold, int32_t smooth, int32_t colours,
                                            bool stack)
{
    return createTraceImageEngine(mode, threshold, smooth, colours, stack, &EngineRecorder::onPreview,
                                  &EngineRecorder::onResult, &EngineRecorder::onState);
}

TestImage::TestImage(int32_t w, int32_t h, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
    : width(w),
      height(h),
      bytes(static_cast<size_t>(w) * h * 4)
{
    fillRect(0, 0, w, h, r, g, b, a);
}

void TestImage::fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, unsigned char r, unsigned char g,
                         unsigned char b, unsigned char a)
{
    // The right and bottom edges are exclusive and nothing is clipped, so the rectangle must lie
    // inside the image.
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            // Rows are packed without padding: in a 32-wide image, pixel (8, 6) starts at byte (6
            // × 32 + 8) × 4 = 800.
            unsigned char* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = a;
        }
    }
}
