// The centreline mode through the engine's own workers: the black-and-white mode's picture is what
// becomes strokes, and the cutoff, the speckle limit, the curve tolerance and kept transparency reach
// the strokes.
#include "EngineRecorder.h"
#include "TraceParameters.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

namespace {

struct Counts {
    size_t strokes = 0;
    size_t segments = 0;
};

Counts countsOf(const std::vector<TraceResult>& layers)
{
    Counts counts;
    for (const TraceResult& layer : layers) {
        EXPECT_TRUE(layer.bStroked);
        counts.strokes += layer.paths.size();
        for (const TracePath& path : layer.paths)
            counts.segments += path.curves.size() - 1;
    }
    return counts;
}

struct Controls {
    int32_t cutoff = kBlackWhiteCutoff.defaultValue;
    int32_t speckle = kSpeckleLimit.defaultValue;
    double tolerance = kCurveTolerance.defaultValue;
    bool keepTransparency = kKeepTransparencyDefault;
};

// Traces `image` in centreline mode with the controls and returns the delivered list.
std::vector<TraceResult> traceStrokes(TestImage& image, const Controls& controls)
{
    EngineRecorder::instance().reset();
    TraceImageEngineHandle engine = createRecordedEngine(kModeCenterline);
    setBlackWhiteCutoff(engine, controls.cutoff);
    setSpeckleLimit(engine, controls.speckle);
    setCurveTolerance(engine, controls.tolerance);
    setKeepTransparency(engine, controls.keepTransparency);
    EXPECT_TRUE(setTraceImage(engine, image.record()));
    EXPECT_TRUE(EngineRecorder::instance().waitFor("2"));
    EngineRecorder::instance().reset();
    startTraceImage(engine);
    EXPECT_TRUE(EngineRecorder::instance().waitFor("4"));
    destroyTraceImageEngine(engine);
    const auto results = EngineRecorder::instance().results();
    return results.empty() ? std::vector<TraceResult>{} : results.back();
}

// On white, 100 x 60:
//   rows 10-13  ################################  black bar, x 10-89
//   rows 30-33  ++++++++++++++++++++++++++++++++  grey bar (100), x 10-89
//   rows 50-51                  ##                 black dot of 2 x 2 at x 50
TestImage barsAndDot()
{
    TestImage image(100, 60, 255, 255, 255);
    image.fillRect(10, 10, 90, 14, 0, 0, 0);
    image.fillRect(10, 30, 90, 34, 100, 100, 100);
    image.fillRect(50, 50, 52, 52, 0, 0, 0);
    return image;
}

struct StrokeRow {
    const char* name;
    Controls controls;
    size_t strokes;
};

class CenterlineControls : public ::testing::TestWithParam<StrokeRow> {};

TEST_P(CenterlineControls, DecideWhichInkBecomesStrokes)
{
    TestImage image = barsAndDot();
    EXPECT_EQ(countsOf(traceStrokes(image, GetParam().controls)).strokes, GetParam().strokes);
}

INSTANTIATE_TEST_SUITE_P(Rows, CenterlineControls,
                         ::testing::Values(
                             // A grey of 100 is black only under a cutoff above it; a pixel at the cutoff is white.
                             StrokeRow{"cutoffBelowGrey", {50, 0}, 2}, StrokeRow{"cutoffAtGrey", {100, 0}, 2},
                             StrokeRow{"cutoffAboveGrey", {101, 0}, 3},
                             // Otsu's cutoff of white, grey and black falls between white and grey.
                             StrokeRow{"cutoffAuto", {kBlackWhiteCutoffAuto, 0}, 3},
                             // The dot's stroke is shorter than 10 pixels, the bars' are not shorter than 70.
                             StrokeRow{"speckleKeepsTheDot", {200, 0}, 3},
                             StrokeRow{"speckleDropsTheDot", {200, 10}, 2},
                             StrokeRow{"speckleDropsEverything", {200, 100}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A ring drawn with a 3-pixel pen, one closed stroke whatever the tolerance; a tighter fit needs
// more segments.
TEST(CenterlineTolerance, TighterFitGivesMoreSegments)
{
    TestImage image(80, 80, 255, 255, 255);
    cv::Mat rgba(80, 80, CV_8UC4, image.bytes.data());
    cv::ellipse(rgba, {40, 40}, {30, 20}, 0, 0, 360, cv::Scalar(0, 0, 0, 255), 3);
    const Counts tight = countsOf(traceStrokes(image, {kBlackWhiteCutoffAuto, 2, 0.0}));
    const Counts usual = countsOf(traceStrokes(image, {kBlackWhiteCutoffAuto, 2, kCurveTolerance.defaultValue}));
    const Counts loose = countsOf(traceStrokes(image, {kBlackWhiteCutoffAuto, 2, 2.0}));
    EXPECT_EQ(tight.strokes, 1u);
    EXPECT_EQ(usual.strokes, 1u);
    EXPECT_EQ(loose.strokes, 1u);
    EXPECT_GT(tight.segments, usual.segments);
    EXPECT_GE(usual.segments, loose.segments);
    EXPECT_GT(tight.segments, loose.segments);
}

// With kept transparency the transparent pixels are no ink: a black bar on a clear picture is one
// stroke along the bar.
TEST(CenterlineKeepTransparency, ClearPixelsAreNoInk)
{
    TestImage image(60, 30, 0, 0, 0, 0);
    image.fillRect(5, 12, 55, 16, 0, 0, 0);
    Controls controls;
    controls.keepTransparency = true;
    const std::vector<TraceResult> layers = traceStrokes(image, controls);
    ASSERT_EQ(countsOf(layers).strokes, 1u);
    for (const TraceCurve& curve : layers[0].paths[0].curves) {
        EXPECT_GE(curve.pt1.y, 12.0f);
        EXPECT_LE(curve.pt1.y, 16.0f);
    }
}

} // namespace
