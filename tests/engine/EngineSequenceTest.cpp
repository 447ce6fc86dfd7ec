// The engine's state and callback sequences: which codes and deliveries each call gives, in order.
#include "EngineRecorder.h"
#include "TraceParameters.h"
#include "engine/EngineState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Events = std::vector<std::string>;

// One row of the table: the mode the engine is created with, the calls made on it, and the full
// list of events they must give. The list also covers the destruction of the engine, which reports
// two "0", so every row ends with that pair.
struct SequenceCase {
    const char* name;
    int32_t mode;
    std::function<void(TraceImageEngineHandle, TestImage&)> act;
    Events expected;
};

class EngineSequence : public ::testing::TestWithParam<SequenceCase> {
protected:
    // The recorder is one object for the whole process, so without this reset the events of an
    // earlier test would stay at the front of the list and break the exact comparison.
    void SetUp() override { EngineRecorder::instance().reset(); }
};

// Runs one row on a 32 x 24 white image with a black 16 x 12 rectangle. The whole list is
// compared, so an additional, missing or swapped event fails the row.
TEST_P(EngineSequence, ReportsExactlyTheseEvents)
{
    const SequenceCase& c = GetParam();
    TestImage image(32, 24, 255, 255, 255);
    image.fillRect(8, 6, 24, 18, 0, 0, 0);
    TraceImageEngineHandle engine = createRecordedEngine(c.mode);
    ASSERT_NE(engine, nullptr);
    c.act(engine, image);
    // Destroyed before the events are read, so that the list is finished and holds the two closing
    // "0" as well.
    destroyTraceImageEngine(engine);
    EXPECT_EQ(EngineRecorder::instance().events(), c.expected);
}

// Returns once the first "2" since the reset has been recorded. A failed ASSERT leaves only this
// helper, not the lambda that called it, so the row goes on and also fails in the comparison of
// events.
void waitFinal(TraceImageEngineHandle, TestImage&)
{
    ASSERT_TRUE(EngineRecorder::instance().waitFor("2"));
}

// To read an expected list, split it by call. A new image gives "0" for its wait, then "1",
// "final", "2" from the preview worker; each cancel adds one "0"; destruction adds the last two.
// The name of a row becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Calls, EngineSequence,
    ::testing::Values(SequenceCase{"SetterBeforeAnyImageOnlyStores",
                                   kModeEdge,
                                   [](TraceImageEngineHandle e, TestImage&) {
                                       // No image has been set, so none of these setters has
                                       // anything to preview and none reports a state; the two "0"
                                       // expected are those of the destruction.
                                       setEdgeModeLowThreshold(e, 90);
                                       setTraceType(e, kModeColor);
                                       setScanStack(e, false);
                                   },
                                   {"0", "0"}},
                      SequenceCase{"CancelWithNothingRunning",
                                   kModeEdge,
                                   [](TraceImageEngineHandle e, TestImage&) { cancelTraceImage(e); },
                                   {"0", "0", "0"}},
                      SequenceCase{"CancelPreviewWithNothingRunning",
                                   kModeEdge,
                                   [](TraceImageEngineHandle e, TestImage&) { cancelPreview(e); },
                                   {"0", "0", "0"}},
                      SequenceCase{"CancelPreviewAfterItEndedOnlyWaits",
                                   kModeEdge,
                                   [](TraceImageEngineHandle e, TestImage& image) {
                                       ASSERT_TRUE(setTraceImage(e, image.record()));
                                       waitFinal(e, image);
                                       // The preview has already reported its "2", so this call
                                       // adds a single "0" and no second "2".
                                       cancelPreview(e);
                                   },
                                   {"0", "1", "final", "2", "0", "0", "0"}},
                      SequenceCase{"NewImageRunsOnePreview",
                                   kModeEdge,
                                   [](TraceImageEngineHandle e, TestImage& image) {
                                       ASSERT_TRUE(setTraceImage(e, image.record()));
                                       waitFinal(e, image);
                                   },
                                   {"0", "1", "final", "2", "0", "0"}},
                      SequenceCase{"WholeSettingsRecordRestartsThePreviewOnce",
                                   kModeEdge,
                                   [](TraceImageEngineHandle e, TestImage& image) {
                                       ASSERT_TRUE(setTraceImage(e, image.record()));
                                       waitFinal(e, image);
                                       // Four fields are changed and handed over in one call; the
                                       // expected list has one more "0", "1", "final", "2", not
                                       // four.
                                       TraceSettings settings;
                                       settings.edgeModeLowThreshold = 90;
                                       settings.speckleLimit = 5;
                                       settings.precision = 1;
                                       settings.palette.kind = PaletteKind::Clean;
                                       applyTraceSettings(e, settings);
                                       // waitFor counts from the last reset, so the second "2" is
                                       // that of the restarted preview; waiting for one would
                                       // return at once.
                                       ASSERT_TRUE(EngineRecorder::instance().waitFor("2", 2));
                                   },
                                   {"0", "1", "final", "2", "0", "1", "final", "2", "0", "0"}},
                      SequenceCase{"PreviewThenTrace",
                                   kModeEdge,
                                   [](TraceImageEngineHandle e, TestImage& image) {
                                       ASSERT_TRUE(setTraceImage(e, image.record()));
                                       waitFinal(e, image);
                                       // Gives the "0" directly after the first "2"; the next "0"
                                       // belongs to startTraceImage, which waits before its worker
                                       // reports "3".
                                       cancelTraceImage(e);
                                       startTraceImage(e);
                                       ASSERT_TRUE(EngineRecorder::instance().waitFor("4"));
                                   },
                                   {"0", "1", "final", "2", "0", "0", "3", "result", "4", "0", "0"}},
                      SequenceCase{"UnknownModeReportsStatesOnly",
                                   3,
                                   [](TraceImageEngineHandle e, TestImage& image) {
                                       // Mode 3 is still accepted with the image: both workers run
                                       // and report begin and end, but no bitmap and no result
                                       // list comes between them.
                                       ASSERT_TRUE(setTraceImage(e, image.record()));
                                       waitFinal(e, image);
                                       startTraceImage(e);
                                       ASSERT_TRUE(EngineRecorder::instance().waitFor("4"));
                                   },
                                   {"0", "1", "2", "0", "3", "4", "0", "0"}},
                      SequenceCase{"RefusedImageChangesNothing",
                                   kModeEdge,
                                   [](TraceImageEngineHandle e, TestImage& image) {
                                       EXPECT_FALSE(setTraceImage(e, TraceImage{nullptr, 10, 10}));
                                       EXPECT_FALSE(setTraceImage(e, TraceImage{image.bytes.data(), 0, 10}));
                                       // 65536 x 8192 x 4 bytes is 2147483648, one more than a
                                       // signed 32-bit integer can hold.
                                       EXPECT_FALSE(setTraceImage(e, TraceImage{image.bytes.data(), 65536, 8192}));
                                       // The product of -4 and -4 is a positive 16, so a check of
                                       // the pixel count alone would let this through; each side
                                       // has to be checked.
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
    // `from` must not exceed the size of the list. The callers keep to this: one asserts it first,
    // the other passes the length of an earlier copy of a list that has only grown since.
    return Events(events.begin() + static_cast<long>(from), events.end());
}

TEST_F(EngineThreads, NewImageWhilePreviewRunsDeliversNothingOfTheCancelledRun)
{
    // Large and in Colour mode, so that its preview is still running when the small second image
    // replaces it.
    TestImage first(1200, 900, 255, 255, 255);
    first.fillRect(100, 100, 900, 700, 30, 30, 30);
    TestImage second(40, 30, 255, 255, 255);
    TraceImageEngineHandle engine = createRecordedEngine(kModeColor);
    ASSERT_TRUE(setTraceImage(engine, first.record()));
    // Makes sure that the first run has begun, since the checks below expect it to have an end,
    // "2", of its own.
    ASSERT_TRUE(EngineRecorder::instance().waitFor("1"));
    ASSERT_TRUE(setTraceImage(engine, second.record()));
    // The first "2" ends the cancelled run, the second the run of the new image.
    ASSERT_TRUE(EngineRecorder::instance().waitFor("2", 2));
    const Events events = EngineRecorder::instance().events();
    // The first "0" is the wait of the first image, the second that of the new image.
    const auto firstWait = std::find(events.begin(), events.end(), "0");
    const auto secondWait = std::find(firstWait + 1, events.end(), "0");
    ASSERT_NE(secondWait, events.end());
    // Index of the first event after the second wait. With "0", "1", "2", "0", "1", "preview",
    // "final", "2" the second "0" is at 3, so this is 4: position 3 holds the wait, position 2 the
    // end of the cancelled run, and four events remain.
    const size_t afterWait = static_cast<size_t>(secondWait - events.begin()) + 1;
    ASSERT_LT(afterWait, events.size());
    // The cancelled run ended with 2 before the wait reported 0; the new run follows.
    EXPECT_EQ(events[afterWait - 1], "0");
    EXPECT_EQ(events[afterWait - 2], "2");
    EXPECT_EQ(tail(events, afterWait), (Events{"1", "preview", "final", "2"}));
    for (const RecordedPreview& p : EngineRecorder::instance().previews())
        if (p.bVector) {
            // Only bitmaps flagged bVector are checked, because the first run may have delivered
            // its earlier bitmap before it was cancelled. A vector bitmap 1200 wide would come
            // from the cancelled run.
            EXPECT_EQ(p.width, 40u);
        }
    destroyTraceImageEngine(engine);
}

// Stop during a long Colour preview: whenever the cancel lands, the run has ended (2, then the wait's 0)
// when the call returns and delivers nothing afterwards; the next setter runs a whole new preview.
TEST_F(EngineThreads, CancelPreviewEndsTheRunAndTheNextSetterPreviewsAgain)
{
    TestImage image(1600, 1200, 200, 200, 200);
    image.fillRect(300, 300, 1300, 900, 10, 40, 200);
    TraceImageEngineHandle engine = createRecordedEngine(kModeColor);
    ASSERT_TRUE(setTraceImage(engine, image.record()));
    // The run has to have begun, because exactly one "2" is expected from it below.
    ASSERT_TRUE(EngineRecorder::instance().waitFor("1"));
    cancelPreview(engine);
    // Copied right after the call returns. Its length marks the point after which nothing of the
    // stopped run may appear.
    const Events atReturn = EngineRecorder::instance().events();
    ASSERT_GE(atReturn.size(), 2u);
    EXPECT_EQ(atReturn[atReturn.size() - 2], "2");
    EXPECT_EQ(atReturn.back(), "0");
    EXPECT_EQ(std::count(atReturn.begin(), atReturn.end(), "2"), 1);

    // 4 differs from the 8 colours the engine was created with. The image is still set, so the
    // setter starts a preview without a new setTraceImage.
    setColorModeColorNumber(engine, 4);
    ASSERT_TRUE(EngineRecorder::instance().waitFor("2", 2));
    const Events events = EngineRecorder::instance().events();
    // Nothing of the stopped run came after the call: only the setter's wait and the new run.
    EXPECT_EQ(tail(events, atReturn.size()), (Events{"0", "1", "preview", "final", "2"}));
    const std::vector<RecordedPreview> previews = EngineRecorder::instance().previews();
    ASSERT_FALSE(previews.empty());
    // The last bitmap is the vector one at the full width of 1600, so the new run was complete and
    // not a continuation of the stopped one.
    EXPECT_TRUE(previews.back().bVector);
    EXPECT_EQ(previews.back().width, 1600u);
    destroyTraceImageEngine(engine);
}

// A settings record reaches every field as the single setters would: values out of range brought
// into it, a fixed palette without colours made the octree's.
TEST_F(EngineThreads, WholeSettingsRecordStoresEveryValueInItsRange)
{
    // No image is set, so no preview worker is running while the test reads the engine's fields
    // directly.
    TraceImageEngineHandle engine = createRecordedEngine(kModeEdge);
    TraceSettings settings;
    settings.traceType = kModePixel;
    settings.colorModeColorNumber = 32;
    settings.scanStack = false;
    settings.keepTransparency = true;
    // One step above the range, as -1.0 below is under its range; both must be stored as the
    // nearest limit, not refused.
    settings.speckleLimit = kSpeckleLimit.maximum + 1;
    settings.curveTolerance = -1.0;
    settings.detail = kDetail.maximum + 3;
    settings.palette = {PaletteKind::Fixed, {}};
    applyTraceSettings(engine, settings);
    EXPECT_EQ(engine->m_traceType, kModePixel);
    EXPECT_EQ(engine->m_nColorModeColorNumber, 32);
    EXPECT_FALSE(engine->m_bScanStack);
    EXPECT_TRUE(engine->m_bKeepTransparency);
    EXPECT_EQ(engine->m_nSpeckleLimit, kSpeckleLimit.maximum);
    EXPECT_EQ(engine->m_dCurveTolerance, kCurveTolerance.minimum);
    EXPECT_EQ(engine->m_nDetail, kDetail.maximum);
    EXPECT_EQ(engine->m_palette, PaletteSettings{});
    // With one colour in it, the fixed palette is kept as given, which shows that only the empty
    // one is replaced.
    settings.palette = {PaletteKind::Fixed, {{10, 20, 30}}};
    applyTraceSettings(engine, settings);
    EXPECT_EQ(engine->m_palette, settings.palette);
    destroyTraceImageEngine(engine);
}

TEST_F(EngineThreads, StartWhileTraceRunsCancelsItWithoutDelivering)
{
    // Black stripes 3 pixels wide, one every 6, give 117 stripes and so many edges, which keeps
    // the first trace busy until the second start arrives.
    TestImage image(700, 700, 255, 255, 255);
    for (int i = 0; i < 700; i += 6)
        image.fillRect(i, 0, i + 3, 700, 0, 0, 0);
    TraceImageEngineHandle engine = createRecordedEngine(kModeEdge);
    ASSERT_TRUE(setTraceImage(engine, image.record()));
    // An Edge trace works on the stored preview, so the preview must be finished before the trace
    // starts.
    ASSERT_TRUE(EngineRecorder::instance().waitFor("2"));
    startTraceImage(engine);
    ASSERT_TRUE(EngineRecorder::instance().waitFor("3"));
    // Called while the first trace runs: it must end that trace, which reports "4" without a
    // "result", before its own worker reports "3".
    startTraceImage(engine);
    ASSERT_TRUE(EngineRecorder::instance().waitFor("4", 2));
    destroyTraceImageEngine(engine);
    const Events events = EngineRecorder::instance().events();
    // Exactly one list: the second trace's.
    EXPECT_EQ(std::count(events.begin(), events.end(), "result"), 1);
    const auto firstEnd = std::find(events.begin(), events.end(), "4");
    ASSERT_NE(firstEnd, events.end());
    // Reading two places further stays inside the list, because the destruction above has already
    // added its two "0" after any "4".
    EXPECT_EQ(*(firstEnd + 1), "0");
    EXPECT_EQ(*(firstEnd + 2), "3");
}

TEST_F(EngineThreads, WorkerCancelledBeforeItBeganReportsNeitherBeginNorEnd)
{
    TestImage image(16, 16, 255, 255, 255);
    TraceImageEngineHandle engine = createRecordedEngine(kModeEdge);
    ASSERT_TRUE(setTraceImage(engine, image.record()));
    ASSERT_TRUE(EngineRecorder::instance().waitFor("2"));
    // Whether the cancel arrives before or after the worker begins depends on thread timing, so
    // the race is repeated 200 times and both outcomes are accepted.
    for (int round = 0; round < 200; ++round) {
        // Each round counts only its own events. Nothing is running here: the preview has ended
        // and the previous round's cancel has waited for its worker.
        EngineRecorder::instance().reset();
        startTraceImage(engine);
        cancelTraceImage(engine);
        const Events events = EngineRecorder::instance().events();
        // Either the worker began (3 … 4) or it never reported at all; never half of it.
        const bool began = std::count(events.begin(), events.end(), "3") == 1;
        EXPECT_EQ(std::count(events.begin(), events.end(), "4"), began ? 1 : 0);
        // The first "0" is from the wait in startTraceImage and the last from the cancel. A worker
        // that never began leaves just these two.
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
    setColorModeSmoothPara(engine, 9); // a new preview runs …
    // The second "1" since the reset belongs to the preview started by the setter, so the
    // destruction meets a worker that has begun.
    ASSERT_TRUE(EngineRecorder::instance().waitFor("1", 2));
    destroyTraceImageEngine(engine); // … and is cancelled here
    // From here any callback is marked as late. The gate may close only after
    // destroyTraceImageEngine has returned, as the destruction itself reports states.
    EngineRecorder::instance().closeGate();
    const Events events = EngineRecorder::instance().events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 1], "0");
    EXPECT_EQ(events[events.size() - 2], "0");
    EXPECT_FALSE(EngineRecorder::instance().callbackAfterClose());
}

// Rapid parameter and image changes while previews and traces run, in the order the window uses:
// cancel the trace, change, and now and then start a trace. Bounded; ends by itself.
TEST_F(EngineThreads, RapidChangesWhileWorkersRunEndCleanly)
{
    // Declared before the engine and filled completely before any record is taken: record() hands
    // out a pointer into `bytes`, which has to stay valid while the engine may read it.
    std::vector<TestImage> images;
    for (int i = 0; i < 3; ++i) {
        images.emplace_back(160 + 40 * i, 120, 240, 240, 240);
        images.back().fillRect(20, 20, 100 + 20 * i, 90, static_cast<unsigned char>(60 * i), 30, 200);
    }
    TraceImageEngineHandle engine = createRecordedEngine(kModeEdge);
    // A fixed seed gives the same order of calls and values in each run; only the thread timing
    // differs.
    std::mt19937 random(11);
    const int32_t modes[] = {kModeEdge, kModeColor, kModeColorGray};
    for (int step = 0; step < 150; ++step) {
        cancelTraceImage(engine);
        switch (random() % 7) {
        case 0:
            ASSERT_TRUE(setTraceImage(engine, images[random() % images.size()].record()));
            break;
        case 1:
            setTraceType(engine, modes[random() % 3]);
            break;
        case 2:
            // The remainder is 0 to 254, so the threshold runs from 1 to 255 and is never 0.
            setEdgeModeLowThreshold(engine, 1 + static_cast<int32_t>(random() % 255));
            break;
        case 3:
            setColorModeSmoothPara(engine, 1 + static_cast<int32_t>(random() % 12));
            break;
        case 4:
            setColorModeColorNumber(engine, 1 + static_cast<int32_t>(random() % 16));
            break;
        case 5:
            setScanStack(engine, random() % 2 == 0);
            break;
        // Reached for the value 6. The timeout of zero turns the wait into a plain check, so a
        // step without a recorded "2" starts no trace and goes on.
        default:
            // A trace only after the current preview has finished with its final bitmap.
            if (EngineRecorder::instance().waitFor("2", 1, std::chrono::seconds(0))) {
                // The wait inside setTraceImage reports 0 after the old preview has ended.
                EngineRecorder::instance().reset();
                ASSERT_TRUE(setTraceImage(engine, images[0].record()));
                // A "2" counts only after the "0" of the wait in setTraceImage. In "2", "0", "1",
                // "final", "2" the first "2" ends the old preview and must not release the trace;
                // the last one does.
                ASSERT_TRUE(EngineRecorder::instance().waitForAfter("0", "2"));
                startTraceImage(engine);
            }
            break;
        }
        // Pauses of 0 to 2999 microseconds let the next change land at different points of a
        // running worker.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    }
    destroyTraceImageEngine(engine);
    EngineRecorder::instance().closeGate();
    // Gives a worker that had outlived the destruction time to make its callback and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(EngineRecorder::instance().callbackAfterClose());
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A constant instead of a conditional around the test, so that the test is compiled in every build
// and reports itself as skipped.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Address space in use by this process, in bytes.
rlim_t addressSpaceInUse()
{
    long pages = 0;
    // The first number in statm is the total virtual size in pages, the same quantity that
    // RLIMIT_AS limits. If the file cannot be opened or read, the result is 0.
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// A preview buffer that cannot be obtained refuses the image and keeps the previous image, preview and
// state. Run in a child process whose address space is capped just above what it uses.
TEST_F(EngineThreads, ImageWhosePreviewBufferCannotBeAllocatedIsRefused)
{
    if (kSanitized)
        GTEST_SKIP() << "sanitizers reserve address space of their own";
    TestImage small(20, 10, 255, 255, 255);
    small.fillRect(5, 2, 15, 8, 0, 0, 0);
    // The limit applies to a whole process, so it is set in a child and the other tests keep their
    // address space.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Created after the fork, because only the calling thread exists in the child; worker
        // threads of an engine made earlier would be gone.
        TraceImageEngineHandle engine = createRecordedEngine(kModeEdge);
        // A gtest failure in the child would not reach the parent, so each step that fails has its
        // own exit code, 3 to 7.
        if (!setTraceImage(engine, small.record()) || !EngineRecorder::instance().waitFor("2"))
            _exit(3);
        // This call reports a "0" itself, so it has to come before the events are counted.
        cancelTraceImage(engine);
        const size_t eventsBefore = EngineRecorder::instance().events().size();
        // Leaves 256 MiB, or 268435456 bytes, above the present use: enough for small allocations,
        // but far below the 1600000000 bytes of the preview buffer requested next.
        const rlimit cap{addressSpaceInUse() + (256u << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(4);
        // 20000 × 20000 × 4 bytes fits the size limit but not the capped address space; the source
        // bytes are never read because the image is refused.
        if (setTraceImage(engine, TraceImage{small.bytes.data(), 20000, 20000}))
            _exit(5);
        // The refusal must come before any wait or worker, as either would have added an event.
        if (EngineRecorder::instance().events().size() != eventsBefore)
            _exit(6);
        // Both the source record and the preview must still be those of the 20 x 10 image; a
        // change to only one of them would leave their sizes in disagreement.
        if (engine->m_traceImage.nWidth != 20 || engine->m_preview.image().nWidth != 20)
            _exit(7);
        // _exit ends the child at once, without the exit handlers and static destructors it
        // inherited from the test program.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False if a signal ended the child, for example an abort after an uncaught std::bad_alloc;
    // the exit code has a meaning only when this holds.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
