// Trace-only restarts: the settings only the trace reads are handed over without a new preview, and
// a trace of the kept preview gives what a whole new run with those settings gives.
#include "EngineRecorder.h"
#include "TraceParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Bars of two colours and a disc on pale grey, with a speck of four pixels.
TestImage sampleImage()
{
    // The far corner of each rectangle is exclusive: the last one, 40 to 42 by 4 to 6, covers 2 x
    // 2, the speck's four pixels.
    TestImage image(48, 36, 230, 230, 225);
    image.fillRect(4, 4, 20, 12, 200, 30, 40);
    image.fillRect(6, 18, 30, 21, 30, 40, 160);
    image.fillRect(40, 4, 42, 6, 20, 20, 20);
    // A pixel belongs to the disc when its centre, half a pixel in from its corner, lies within
    // 7.2 of (34.3, 24.6). The disc is painted last, so it covers the right end of the blue bar:
    // pixel (28, 20) lies about 7.1 away and turns dark.
    for (int32_t y = 0; y < 36; ++y)
        for (int32_t x = 0; x < 48; ++x)
            if (std::hypot(x + 0.5 - 34.3, y + 0.5 - 24.6) < 7.2)
                image.fillRect(x, y, x + 1, y + 1, 20, 20, 20);
    return image;
}

// Every layer's colour and every curve as one comparable list of numbers.
std::vector<float> flatten(const std::vector<TraceResult>& layers)
{
    // Each layer gives four numbers and each curve seven, in the order the engine returned them,
    // so a changed order counts as a difference too. Where a path ends has no entry of its own.
    std::vector<float> v;
    for (const TraceResult& layer : layers) {
        v.insert(v.end(), {float(layer.nIndex), float(layer.nRed), float(layer.nGreen), float(layer.nBlue)});
        for (const TracePath& path : layer.paths)
            for (const TraceCurve& c : path.curves)
                v.insert(v.end(), {float(c.nType), c.pt1.x, c.pt1.y, c.pt2.x, c.pt2.y, c.pt3.x, c.pt3.y});
    }
    return v;
}

std::vector<TraceResult> lastResult(const EngineRecorder& recorder)
{
    // With nothing recorded, back() would be undefined, so an empty list stands for no result and
    // the caller has to check for it.
    const auto results = recorder.results();
    return results.empty() ? std::vector<TraceResult>{} : results.back();
}

// A whole run: preview, then trace, with settings.
std::vector<TraceResult> wholeRun(TestImage& image, const TraceSettings& settings)
{
    // The recorder is one shared instance. It is reset before the engine exists, so that events
    // left by an earlier run cannot satisfy the waits below.
    EngineRecorder& recorder = EngineRecorder::instance();
    recorder.reset();
    TraceImageEngineHandle engine = createTraceImageEngineWith(settings, &EngineRecorder::onPreview,
                                                               &EngineRecorder::onResult, &EngineRecorder::onState);
    // These are EXPECT checks because the fatal ASSERT macros only work in functions that return
    // void. After a failed wait the run goes on, and the caller's check for an empty result
    // catches a missing trace.
    EXPECT_TRUE(setTraceImage(engine, image.record()));
    EXPECT_TRUE(recorder.waitFor("2"));
    startTraceImage(engine);
    EXPECT_TRUE(recorder.waitFor("4"));
    const std::vector<TraceResult> result = lastResult(recorder);
    destroyTraceImageEngine(engine);
    return result;
}

// The change may touch only values that samePreview ignores; the test asserts this before it
// traces.
struct TraceOnlyCase {
    const char* name;
    int32_t mode;
    std::function<void(TraceSettings&)> change;
};

// The last case changes all four values at once, so that one value lost beside the others would
// show.
const TraceOnlyCase kTraceOnlyCases[] = {
    {"EdgeSpeckle", kModeEdge, [](TraceSettings& s) { s.speckleLimit = 30; }},
    {"ColorCorners", kModeColor, [](TraceSettings& s) { s.cornerThreshold = 0; }},
    {"ColorTolerance", kModeColor, [](TraceSettings& s) { s.curveTolerance = 0; }},
    {"BlackWhitePrecision", kModeBlackWhite, [](TraceSettings& s) { s.precision = 3; }},
    {"CenterlineSpeckle", kModeCenterline, [](TraceSettings& s) { s.speckleLimit = 40; }},
    {"ColorAllFour", kModeColorGray,
     [](TraceSettings& s) {
         s.speckleLimit = 0;
         s.cornerThreshold = 1.2;
         s.curveTolerance = 1.5;
         s.precision = 2;
     }},
};

class TraceOnly : public ::testing::TestWithParam<TraceOnlyCase> {};

TEST_P(TraceOnly, KeptPreviewTracesAsAWholeRunDoes)
{
    // The expected layers come from a fresh engine that had the new settings from the start. The
    // engine under test previews with the old settings and gets the new ones only through
    // storeTraceSettings.
    TestImage image = sampleImage();
    TraceSettings before;
    before.traceType = GetParam().mode;
    TraceSettings after = before;
    GetParam().change(after);
    ASSERT_TRUE(samePreview(before, after));
    const std::vector<TraceResult> expected = wholeRun(image, after);
    ASSERT_FALSE(expected.empty());

    EngineRecorder& recorder = EngineRecorder::instance();
    recorder.reset();
    TraceImageEngineHandle engine = createTraceImageEngineWith(before, &EngineRecorder::onPreview,
                                                               &EngineRecorder::onResult, &EngineRecorder::onState);
    ASSERT_TRUE(setTraceImage(engine, image.record()));
    ASSERT_TRUE(recorder.waitFor("2"));
    // A full trace with the old settings runs first, so the second one starts on an engine that
    // already holds a finished result.
    startTraceImage(engine);
    ASSERT_TRUE(recorder.waitFor("4"));
    // Drops the events of the preview and the first trace. Without this the next wait could end on
    // the old "4", and the count of "1" below would include the preview that setTraceImage
    // started.
    recorder.reset();
    storeTraceSettings(engine, after);
    startTraceImage(engine);
    ASSERT_TRUE(recorder.waitFor("4"));
    const std::vector<std::string> events = recorder.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "1"), 0) << "a preview ran";
    // The floats are compared exactly, with no tolerance: the kept preview has to lead to the same
    // numbers.
    EXPECT_EQ(flatten(lastResult(recorder)), flatten(expected));
    destroyTraceImageEngine(engine);
}

INSTANTIATE_TEST_SUITE_P(Settings, TraceOnly, ::testing::ValuesIn(kTraceOnlyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TraceOnlyRestart, StoringStartsNothingAndStopsWhatRuns)
{
    TestImage image = sampleImage();
    EngineRecorder& recorder = EngineRecorder::instance();
    recorder.reset();
    TraceSettings settings;
    TraceImageEngineHandle engine = createTraceImageEngineWith(settings, &EngineRecorder::onPreview,
                                                               &EngineRecorder::onResult, &EngineRecorder::onState);
    // Before the first image: stored, nothing starts.
    settings.speckleLimit = 12;
    storeTraceSettings(engine, settings);
    ASSERT_TRUE(setTraceImage(engine, image.record()));
    // There is no wait for "2" before this store, so the preview may still be running when it is
    // called. The events are read straight afterwards, and their counts only match if the store
    // itself waited for the preview to end.
    storeTraceSettings(engine, settings);
    const std::vector<std::string> afterStore = recorder.events();
    // The preview that setTraceImage started has ended (joined), and nothing ran after the store.
    EXPECT_EQ(std::count(afterStore.begin(), afterStore.end(), "1"),
              std::count(afterStore.begin(), afterStore.end(), "2"));
    EXPECT_EQ(std::count(afterStore.begin(), afterStore.end(), "3"), 0);
    EXPECT_EQ(afterStore.back(), "0");
    destroyTraceImageEngine(engine);
}

// The field same is the answer expected from samePreview for the default settings and the changed
// ones.
struct PreviewCase {
    const char* name;
    std::function<void(TraceSettings&)> change;
    bool same;
};

// Cases that expect false need a value that differs from the default. NaN is unequal even to
// itself, so the last case would fail if samePreview evened out the trace values and then still
// compared them.
const PreviewCase kPreviewCases[] = {
    {"Speckle", [](TraceSettings& s) { s.speckleLimit += 1; }, true},
    {"Corners", [](TraceSettings& s) { s.cornerThreshold += 0.1; }, true},
    {"Tolerance", [](TraceSettings& s) { s.curveTolerance += 0.1; }, true},
    {"Precision", [](TraceSettings& s) { s.precision += 1; }, true},
    {"Mode", [](TraceSettings& s) { s.traceType = kModeColor; }, false},
    {"Threshold", [](TraceSettings& s) { s.edgeModeLowThreshold += 1; }, false},
    {"Colours", [](TraceSettings& s) { s.colorModeColorNumber += 1; }, false},
    {"Cutoff", [](TraceSettings& s) { s.blackWhiteCutoff = 100; }, false},
    {"Detail", [](TraceSettings& s) { s.detail = 2; }, false},
    {"Palette", [](TraceSettings& s) { s.palette.kind = PaletteKind::Clean; }, false},
    {"Transparency", [](TraceSettings& s) { s.keepTransparency = !s.keepTransparency; }, false},
    {"CornersNotANumber", [](TraceSettings& s) { s.cornerThreshold = std::nan(""); }, true},
};

class PreviewOfSettings : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewOfSettings, OnlyTraceValuesKeepThePreview)
{
    const TraceSettings before;
    TraceSettings after = before;
    GetParam().change(after);
    EXPECT_EQ(samePreview(before, after), GetParam().same);
    // Asked both ways round, since the answer must not depend on which settings come first.
    EXPECT_EQ(samePreview(after, before), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(Settings, PreviewOfSettings, ::testing::ValuesIn(kPreviewCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
