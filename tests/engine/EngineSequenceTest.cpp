// The engine's state and callback sequences: which codes and deliveries each call gives, in order.
#include "EngineRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Events = std::vector<std::string>;

struct SequenceCase {
    const char* name;
    int32_t mode;
    std::function<void(TraceImageEngineHandle, TestImage&)> act;
    Events expected;
};

class EngineSequence : public ::testing::TestWithParam<SequenceCase> {
protected:
    void SetUp() override { EngineRecorder::instance().reset(); }
};

TEST_P(EngineSequence, ReportsExactlyTheseEvents)
{
    const SequenceCase& c = GetParam();
    TestImage image(32, 24, 255, 255, 255);
    image.fillRect(8, 6, 24, 18, 0, 0, 0);
    TraceImageEngineHandle engine = createRecordedEngine(c.mode);
    ASSERT_NE(engine, nullptr);
    c.act(engine, image);
    destroyTraceImageEngine(engine);
    EXPECT_EQ(EngineRecorder::instance().events(), c.expected);
}

void waitFinal(TraceImageEngineHandle, TestImage&)
{
    ASSERT_TRUE(EngineRecorder::instance().waitFor("2"));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, EngineSequence,
    ::testing::Values(
        SequenceCase{"SetterBeforeAnyImageOnlyStores", kModeEdge,
                     [](TraceImageEngineHandle e, TestImage&) {
                         setEdgeModeLowThreshold(e, 90);
                         setTraceType(e, kModeColor);
                         setScanStack(e, false);
                     },
                     {"0", "0"}},
        SequenceCase{"CancelWithNothingRunning", kModeEdge,
                     [](TraceImageEngineHandle e, TestImage&) { cancelTraceImage(e); },
                     {"0", "0", "0"}},
        SequenceCase{"NewImageRunsOnePreview", kModeEdge,
                     [](TraceImageEngineHandle e, TestImage& image) {
                         ASSERT_TRUE(setTraceImage(e, image.record()));
                         waitFinal(e, image);
                     },
                     {"0", "1", "final", "2", "0", "0"}},
        SequenceCase{"PreviewThenTrace", kModeEdge,
                     [](TraceImageEngineHandle e, TestImage& image) {
                         ASSERT_TRUE(setTraceImage(e, image.record()));
                         waitFinal(e, image);
                         cancelTraceImage(e);
                         startTraceImage(e);
                         ASSERT_TRUE(EngineRecorder::instance().waitFor("4"));
                     },
                     {"0", "1", "final", "2", "0", "0", "3", "result", "4", "0", "0"}},
        SequenceCase{"UnknownModeReportsStatesOnly", 3,
                     [](TraceImageEngineHandle e, TestImage& image) {
                         ASSERT_TRUE(setTraceImage(e, image.record()));
                         waitFinal(e, image);
                         startTraceImage(e);
                         ASSERT_TRUE(EngineRecorder::instance().waitFor("4"));
                     },
                     {"0", "1", "2", "0", "3", "4", "0", "0"}},
        SequenceCase{"RefusedImageChangesNothing", kModeEdge,
                     [](TraceImageEngineHandle e, TestImage& image) {
                         EXPECT_FALSE(setTraceImage(e, TraceImage{nullptr, 10, 10}));
                         EXPECT_FALSE(setTraceImage(e, TraceImage{image.bytes.data(), 0, 10}));
                         EXPECT_FALSE(setTraceImage(e, TraceImage{image.bytes.data(), 65536, 8192}));
                         EXPECT_FALSE(setTraceImage(e, TraceImage{image.bytes.data(), -4, -4}));
                     },
                     {"0", "0"}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

class EngineThreads : public ::testing::Test {
protected:
    void SetUp() override { EngineRecorder::instance().reset(); }
};

// The events from position `from` on.
Events tail(const Events& events, size_t from)
{
    return Events(events.begin() + static_cast<long>(from), events.end());
}

TEST_F(EngineThreads, NewImageWhilePreviewRunsDeliversNothingOfTheCancelledRun)
{
    TestImage first(1200, 900, 255, 255, 255);
    first.fillRect(100, 100, 900, 700, 30, 30, 30);
    TestImage second(40, 30, 255, 255, 255);
    TraceImageEngineHandle engine = createRecordedEngine(kModeColor);
    ASSERT_TRUE(setTraceImage(engine, first.record()));
    ASSERT_TRUE(EngineRecorder::instance().waitFor("1"));
    ASSERT_TRUE(setTraceImage(engine, second.record()));
    ASSERT_TRUE(EngineRecorder::instance().waitFor("2", 2));
    const Events events = EngineRecorder::instance().events();
    const size_t afterWait = static_cast<size_t>(std::find(events.begin(), events.end(), "0") - events.begin()) + 1;
    ASSERT_LT(afterWait, events.size());
    // The cancelled run ended with 2 before the wait reported 0; the new run follows.
    EXPECT_EQ(events[afterWait - 1], "0");
    EXPECT_EQ(events[afterWait - 2], "2");
    EXPECT_EQ(tail(events, afterWait), (Events{"1", "preview", "final", "2"}));
    for (const RecordedPreview& p : EngineRecorder::instance().previews())
        if (p.bVector)
            EXPECT_EQ(p.width, 40u);
    destroyTraceImageEngine(engine);
}

TEST_F(EngineThreads, StartWhileTraceRunsCancelsItWithoutDelivering)
{
    TestImage image(1500, 1500, 255, 255, 255);
    for (int i = 0; i < 1500; i += 6)
        image.fillRect(i, 0, i + 3, 1500, 0, 0, 0);
    TraceImageEngineHandle engine = createRecordedEngine(kModeEdge);
    ASSERT_TRUE(setTraceImage(engine, image.record()));
    ASSERT_TRUE(EngineRecorder::instance().waitFor("2"));
    startTraceImage(engine);
    ASSERT_TRUE(EngineRecorder::instance().waitFor("3"));
    startTraceImage(engine);
    ASSERT_TRUE(EngineRecorder::instance().waitFor("4", 2));
    destroyTraceImageEngine(engine);
    const Events events = EngineRecorder::instance().events();
    // Exactly one list: the second trace's.
    EXPECT_EQ(std::count(events.begin(), events.end(), "result"), 1);
    const auto firstEnd = std::find(events.begin(), events.end(), "4");
    ASSERT_NE(firstEnd, events.end());
    EXPECT_EQ(*(firstEnd + 1), "0");
    EXPECT_EQ(*(firstEnd + 2), "3");
}

TEST_F(EngineThreads, WorkerCancelledBeforeItBeganReportsNeitherBeginNorEnd)
{
    TestImage image(16, 16, 255, 255, 255);
    TraceImageEngineHandle engine = createRecordedEngine(kModeEdge);
    ASSERT_TRUE(setTraceImage(engine, image.record()));
    ASSERT_TRUE(EngineRecorder::instance().waitFor("2"));
    for (int round = 0; round < 200; ++round) {
        EngineRecorder::instance().reset();
        startTraceImage(engine);
        cancelTraceImage(engine);
        const Events events = EngineRecorder::instance().events();
        // Either the worker began (3 … 4) or it never reported at all; never half of it.
        const bool began = std::count(events.begin(), events.end(), "3") == 1;
        EXPECT_EQ(std::count(events.begin(), events.end(), "4"), began ? 1 : 0);
        EXPECT_EQ(events.front(), "0");
        EXPECT_EQ(events.back(), "0");
    }
    destroyTraceImageEngine(engine);
}

TEST_F(EngineThreads, DestroyWhileBothWorkersRunJoinsThemAndCallsNothingAfterwards)
{
    TestImage image(1600, 1200, 200, 200, 200);
    image.fillRect(300, 300, 1300, 900, 10, 40, 200);
    TraceImageEngineHandle engine = createRecordedEngine(kModeColor);
    ASSERT_TRUE(setTraceImage(engine, image.record()));
    ASSERT_TRUE(EngineRecorder::instance().waitFor("2"));
    setColorModeSmoothPara(engine, 9);  // a new preview runs …
    ASSERT_TRUE(EngineRecorder::instance().waitFor("1", 2));
    destroyTraceImageEngine(engine);     // … and is cancelled here
    EngineRecorder::instance().closeGate();
    const Events events = EngineRecorder::instance().events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 1], "0");
    EXPECT_EQ(events[events.size() - 2], "0");
    EXPECT_FALSE(EngineRecorder::instance().callbackAfterClose());
}

} // namespace
