// Records what an engine reports through its three callbacks, for tests.
// The callbacks are plain function pointers, so the recorder is one process-wide object.
#pragma once

#include "TraceImageEngine.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

struct RecordedPreview {
    std::vector<unsigned char> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    bool bVector = false;
};

class EngineRecorder {
public:
    static EngineRecorder& instance();

    void reset();
    // Events in order: "0".."4" for states, "preview" / "final" for bitmaps, "result" for lists.
    std::vector<std::string> events() const;
    std::vector<RecordedPreview> previews() const;
    std::vector<std::vector<TraceResult>> results() const;
    // Waits until `count` events equal to `event` have arrived; false after the timeout.
    bool waitFor(const std::string& event, int count = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    // Waits until `event` arrives after the first `marker`; false after the timeout.
    bool waitForAfter(const std::string& marker, const std::string& event,
                      std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    // After this, any callback counts as a callback after destruction.
    void closeGate();
    bool callbackAfterClose() const;

    static void onPreview(const unsigned char* pixels, uint32_t width, uint32_t height, bool bVector);
    static void onResult(const std::vector<TraceResult>& results);
    static void onState(int32_t state);

private:
    void add(const std::string& event);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::vector<RecordedPreview> m_previews;
    std::vector<std::vector<TraceResult>> m_results;
    bool m_bClosed = false;
    bool m_bAfterClose = false;
};

// An engine with the recorder's callbacks; destroyed by the owner.
TraceImageEngineHandle createRecordedEngine(int32_t mode, int32_t threshold = 60, int32_t smooth = 8,
                                            int32_t colours = 8, bool stack = true);

// An RGBA image owned by the test.
struct TestImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<unsigned char> bytes;

    TestImage(int32_t w, int32_t h, unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255);
    void fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, unsigned char r, unsigned char g, unsigned char b,
                  unsigned char a = 255);
    TraceImage record() { return TraceImage{bytes.data(), width, height}; }
};
