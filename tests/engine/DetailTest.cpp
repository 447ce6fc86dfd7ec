// Precise and detailed traces through the engine: fractions kept from precision 1 on, the picture
// traced enlarged at detail 2 to 4 with the speckle limit, the palette and the layers as at detail 1.
#include "EngineRecorder.h"
#include "LayerCoverage.h"
#include "TracedPathChecks.h"
#include "TraceParameters.h"
#include "engine/DetailedTrace.h"
#include "engine/EnlargeCubic.h"
#include "engine/EngineState.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Settings {
    int32_t mode = kModeBlackWhite;
    int32_t precision = kPrecision.defaultValue;
    int32_t detail = kDetail.defaultValue;
    int32_t cutoff = 128;
    int32_t colours = 3;
    bool keepTransparency = false;
    bool scanStack = kScanStackDefault;
};

// The trace of image with the settings, through the engine's own workers.
std::vector<TraceResult> traceWith(TestImage& image, const Settings& s)
{
    EngineRecorder& recorder = EngineRecorder::instance();
    recorder.reset();
    TraceImageEngineHandle engine = createRecordedEngine(s.mode, 60, 8, s.colours, s.scanStack);
    setBlackWhiteCutoff(engine, s.cutoff);
    setKeepTransparency(engine, s.keepTransparency);
    setPrecision(engine, s.precision);
    setDetail(engine, s.detail);
    EXPECT_TRUE(setTraceImage(engine, image.record()));
    EXPECT_TRUE(recorder.waitFor("2"));
    recorder.reset();
    startTraceImage(engine);
    EXPECT_TRUE(recorder.waitFor("4"));
    const auto results = recorder.results();
    destroyTraceImageEngine(engine);
    return results.empty() ? std::vector<TraceResult>{} : results.back();
}

// Every layer's colour and every curve as one comparable list of numbers.
std::vector<float> flatten(const std::vector<TraceResult>& layers)
{
    std::vector<float> v;
    for (const TraceResult& layer : layers) {
        v.insert(v.end(), {float(layer.nIndex), float(layer.nRed), float(layer.nGreen), float(layer.nBlue)});
        for (const TracePath& path : layer.paths)
            for (const TraceCurve& c : path.curves)
                v.insert(v.end(), {float(c.nType), c.pt1.x, c.pt1.y, c.pt2.x, c.pt2.y, c.pt3.x, c.pt3.y});
    }
    return v;
}

// A picture with something to trace in every mode: bars of three colours and a disc on pale grey.
TestImage sampleImage()
{
    TestImage image(48, 36, 230, 230, 225);
    image.fillRect(4, 4, 20, 12, 200, 30, 40);
    image.fillRect(6, 18, 30, 21, 30, 40, 160);
    for (int32_t y = 0; y < 36; ++y)
        for (int32_t x = 0; x < 48; ++x)
            if (std::hypot(x + 0.5 - 34.3, y + 0.5 - 24.6) < 7.2)
                image.fillRect(x, y, x + 1, y + 1, 20, 20, 20);
    return image;
}

struct ModeCase {
    const char* name;
    int32_t mode;
};

const ModeCase kOutlineModes[]
    = {{"Edge", kModeEdge}, {"Color", kModeColor}, {"Gray", kModeColorGray}, {"BlackWhite", kModeBlackWhite}};

class EveryMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(EveryMode, PrecisionZeroAndDetailOneGiveTheDefaultTrace)
{
    TestImage image = sampleImage();
    Settings chosen;
    chosen.mode = GetParam().mode;
    const std::vector<TraceResult> byDefault = traceWith(image, chosen);
    chosen.precision = 0;
    chosen.detail = 1;
    ASSERT_FALSE(byDefault.empty());
    EXPECT_EQ(flatten(traceWith(image, chosen)), flatten(byDefault));
}

// The fractions are the tracer's own: truncated, they are the default trace (a value just below a
// whole number may round up to it as a float).
TEST_P(EveryMode, PrecisionKeepsTheFractionsThatTruncationDrops)
{
    TestImage image = sampleImage();
    Settings chosen;
    chosen.mode = GetParam().mode;
    const std::vector<float> byDefault = flatten(traceWith(image, chosen));
    chosen.precision = 2;
    std::vector<float> precise = flatten(traceWith(image, chosen));
    ASSERT_EQ(precise.size(), byDefault.size());
    size_t fractional = 0;
    for (size_t i = 0; i < precise.size(); ++i) {
        const float v = precise[i];
        fractional += std::trunc(v) != v;
        const bool roundedUp = std::trunc(v) == v && std::abs(v) == std::abs(byDefault[i]) + 1;
        if (!roundedUp)
            EXPECT_EQ(std::trunc(v), byDefault[i]) << "value " << i;
    }
    EXPECT_GT(fractional, precise.size() / 4);
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryMode, ::testing::ValuesIn(kOutlineModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DetailTest, EdgeAndCentrelineModesTraceAtDetailOne)
{
    TestImage image = sampleImage();
    for (const int32_t mode : {kModeEdge, kModeCenterline}) {
        Settings chosen;
        chosen.mode = mode;
        chosen.precision = 2;
        const std::vector<float> plain = flatten(traceWith(image, chosen));
        chosen.detail = 4;
        EXPECT_EQ(flatten(traceWith(image, chosen)), plain) << "mode " << mode;
    }
}

// The y extent, at column x, of a flattened outline that crosses that column twice.
double heightAt(const std::vector<AreaPoint>& polygon, double x)
{
    double low = INFINITY;
    double high = -INFINITY;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const AreaPoint& a = polygon[k];
        const AreaPoint& b = polygon[(k + 1) % polygon.size()];
        if ((a.x - x) * (b.x - x) > 0 || a.x == b.x)
            continue;
        const double y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        low = std::min(low, y);
        high = std::max(high, y);
    }
    return high - low;
}

struct LineCase {
    const char* name;
    int32_t width; // pixels across
    int32_t detail;
    double leastArea; // of the outline, as a share of the line's
};

class ThinLine : public ::testing::TestWithParam<LineCase> {};

// A black line of 40 pixels on white, 1 or 2 pixels wide, traced with fractions: over the middle half
// of its length the outline has the line's full width within a tenth of a pixel, nowhere more, and it keeps most of its
// area. The tracer's outline of a shape two pixels wide tapers towards its ends, which is why a one-pixel line needs
// the detail (today's whole numbers give it no area at all).
TEST_P(ThinLine, KeepsItsFullWidth)
{
    const LineCase& line = GetParam();
    constexpr int32_t kLength = 40;
    constexpr int32_t kLeft = 5;
    constexpr int32_t kTop = 6;
    TestImage image(kLength + 2 * kLeft, 2 * kTop + line.width, 255, 255, 255);
    image.fillRect(kLeft, kTop, kLeft + kLength, kTop + line.width, 0, 0, 0);
    Settings chosen;
    chosen.precision = 2;
    chosen.detail = line.detail;
    const std::vector<TraceResult> layers = traceWith(image, chosen);
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].paths.size(), 1u);
    const TracePath& path = layers[0].paths[0];
    const std::vector<AreaPoint> polygon = flattenedTracedPath(path);
    for (double x = kLeft + 0.25; x < kLeft + kLength; x += 0.5) {
        const double height = heightAt(polygon, x);
        EXPECT_LE(height, line.width + 0.05) << "at x = " << x;
        if (x > kLeft + kLength / 4 && x < kLeft + 3 * kLength / 4)
            EXPECT_NEAR(height, line.width, 0.1) << "at x = " << x;
    }
    EXPECT_GE(tracedPathArea(path), line.leastArea * kLength * line.width);
}

INSTANTIATE_TEST_SUITE_P(Lines, ThinLine,
                         ::testing::Values(LineCase{"OnePixelAtDetail2", 1, 2, 0.8},
                                           LineCase{"TwoPixelsAtDetail2", 2, 2, 0.9}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
