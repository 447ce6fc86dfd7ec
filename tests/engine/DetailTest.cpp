// Precise and detailed traces through the engine: fractions kept from precision 1 on, the picture
// traced enlarged at detail 2 to 4 with the speckle limit, the palette and the layers as at detail 1.
#include "EngineRecorder.h"
#include "LayerCoverage.h"
#include "TracedPathChecks.h"
#include "TraceParameters.h"
#include "engine/DetailedTrace.h"
#include "engine/EngineState.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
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
    double tolerance = kCurveTolerance.defaultValue;
};

// The trace of image with the settings, through the engine's own workers; the final preview it
// traced goes into `preview` when one is given.
std::vector<TraceResult> traceWith(TestImage& image, const Settings& s, RecordedPreview* preview = nullptr)
{
    EngineRecorder& recorder = EngineRecorder::instance();
    recorder.reset();
    TraceImageEngineHandle engine = createRecordedEngine(s.mode, 60, 8, s.colours, s.scanStack);
    setBlackWhiteCutoff(engine, s.cutoff);
    setKeepTransparency(engine, s.keepTransparency);
    setPrecision(engine, s.precision);
    setDetail(engine, s.detail);
    setCurveTolerance(engine, s.tolerance);
    EXPECT_TRUE(setTraceImage(engine, image.record()));
    EXPECT_TRUE(recorder.waitFor("2"));
    if (preview && !recorder.previews().empty())
        *preview = recorder.previews().back();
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

TEST(DetailTest, CentrelineModeTracesAtDetailOne)
{
    TestImage image = sampleImage();
    Settings chosen;
    chosen.mode = kModeCenterline;
    chosen.precision = 2;
    const std::vector<float> plain = flatten(traceWith(image, chosen));
    chosen.detail = 4;
    EXPECT_EQ(flatten(traceWith(image, chosen)), plain);
}

// How far a black layer is from a black-and-white picture: the mean, over its pixels, of the
// difference between the share of the pixel the layer covers (on a grid of 4 × 4 samples) and the
// pixel's black.
double distanceFromPicture(const TraceResult& layer, const RecordedPreview& picture)
{
    constexpr int32_t kGrid = 4;
    TraceResult scaled = layer;
    for (TracePath& path : scaled.paths)
        for (TraceCurve& c : path.curves)
            for (TracePoint* p : {&c.pt1, &c.pt2, &c.pt3})
                *p = {p->x * kGrid, p->y * kGrid};
    const auto width = static_cast<int32_t>(picture.width);
    const auto height = static_cast<int32_t>(picture.height);
    const std::vector<bool> covered = layerCoverage(scaled, width * kGrid, height * kGrid);
    double distance = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            int32_t samples = 0;
            for (int32_t j = 0; j < kGrid; ++j)
                for (int32_t i = 0; i < kGrid; ++i)
                    samples += covered[static_cast<size_t>((kGrid * y + j) * width * kGrid + kGrid * x + i)];
            const double black = picture.pixels[static_cast<size_t>(y * width + x) * 4] == 0 ? 1.0 : 0.0;
            distance += std::abs(samples / double(kGrid * kGrid) - black);
        }
    return distance / (width * height);
}

// Edge mode traces the edge detector's one-pixel lines, which the tracer makes into lenses; read
// enlarged, they keep their width, and the trace comes much closer to the preview.
TEST(DetailTest, EdgeLinesFollowThePreviewCloserAtDetail)
{
    TestImage image = sampleImage();
    Settings chosen;
    chosen.mode = kModeEdge;
    chosen.precision = 2;
    RecordedPreview preview;
    const std::vector<TraceResult> plain = traceWith(image, chosen, &preview);
    chosen.detail = 2;
    const std::vector<TraceResult> detailed = traceWith(image, chosen);
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(detailed.size(), 1u);
    ASSERT_TRUE(preview.bVector);
    const double before = distanceFromPicture(plain[0], preview);
    const double after = distanceFromPicture(detailed[0], preview);
    EXPECT_LT(after, 0.6 * before) << before << " to " << after;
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
    int32_t cutoff;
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
    chosen.cutoff = line.cutoff;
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
                         ::testing::Values(LineCase{"OnePixelAtDetail2", 1, 2, 128, 0.8},
                                           LineCase{"TwoPixelsAtDetail2", 2, 2, 128, 0.9},
                                           LineCase{"OnePixelAutomaticCutoff", 1, 2, kBlackWhiteCutoffAuto, 0.8},
                                           LineCase{"TwoPixelsAutomaticCutoff", 2, 2, kBlackWhiteCutoffAuto, 0.9}),
                         [](const auto& info) { return std::string(info.param.name); });

// An anti-aliased black disc on white: each pixel's grey is the share of it outside the disc, found
// on a grid of 16 × 16 samples.
TestImage antiAliasedDisc(int32_t size, double cx, double cy, double radius)
{
    TestImage image(size, size, 255, 255, 255);
    constexpr int32_t kSamples = 16;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            int32_t inside = 0;
            for (int32_t j = 0; j < kSamples; ++j)
                for (int32_t i = 0; i < kSamples; ++i)
                    inside += std::hypot(x + (i + 0.5) / kSamples - cx, y + (j + 0.5) / kSamples - cy) < radius;
            const auto grey = static_cast<unsigned char>(std::lround(255.0 * (1.0 - inside / 256.0)));
            image.fillRect(x, y, x + 1, y + 1, grey, grey, grey);
        }
    return image;
}

struct DiscCase {
    const char* name;
    int32_t precision;
    int32_t detail;
    double largestShift;     // of the outline's centre from the disc's, along each axis
    double largestMeanError; // of the outline's distance from the circle, at least
};

class AntiAliasedDisc : public ::testing::TestWithParam<DiscCase> {};

// A disc whose anti-aliasing holds where its edge lies. Whole numbers move its outline up and left by
// more than half a pixel; with fractions its centre stays in place, and the outline comes closer to
// the circle as the detail grows (the enlarged picture is cut at half coverage).
TEST_P(AntiAliasedDisc, IsTracedAroundItsTrueCentre)
{
    constexpr double kCx = 23.3;
    constexpr double kCy = 24.6;
    constexpr double kRadius = 14.0;
    TestImage image = antiAliasedDisc(48, kCx, kCy, kRadius);
    Settings chosen;
    chosen.precision = GetParam().precision;
    chosen.detail = GetParam().detail;
    const std::vector<TraceResult> layers = traceWith(image, chosen);
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].paths.size(), 1u);
    const std::vector<AreaPoint> polygon = flattenedTracedPath(layers[0].paths[0]);
    const AreaPoint centre = centroid(polygon);
    EXPECT_NEAR(centre.x, kCx, GetParam().largestShift);
    EXPECT_NEAR(centre.y, kCy, GetParam().largestShift);
    double error = 0;
    for (const AreaPoint& p : polygon)
        error += std::abs(std::hypot(p.x - kCx, p.y - kCy) - kRadius);
    EXPECT_LE(error / static_cast<double>(polygon.size()), GetParam().largestMeanError);
}

TEST(AntiAliasedDiscTest, WholeNumbersMoveItUpAndLeft)
{
    TestImage image = antiAliasedDisc(48, 23.3, 24.6, 14.0);
    const std::vector<TraceResult> layers = traceWith(image, Settings{});
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].paths.size(), 1u);
    const AreaPoint centre = centroid(flattenedTracedPath(layers[0].paths[0]));
    EXPECT_LT(centre.x, 23.3 - 0.4);
    EXPECT_LT(centre.y, 24.6 - 0.4);
}

INSTANTIATE_TEST_SUITE_P(Details, AntiAliasedDisc,
                         ::testing::Values(DiscCase{"Precise", 2, 1, 0.1, 0.25},
                                           DiscCase{"PreciseAtDetail2", 2, 2, 0.05, 0.15},
                                           DiscCase{"PreciseAtDetail4", 1, 4, 0.05, 0.07}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the automatic cutoff a detailed trace cuts its enlargement half way between the mean levels of
// the two classes the preview's cutoff separates: Otsu's cutoff itself wherever the levels are dense,
// as on a ramp through every level beside two flat areas; half way between black and white for a
// picture of those two alone.
TEST(DetailTest, AutomaticCutoffCutsTheEnlargementWhereThePreviewCuts)
{
    struct Case {
        const char* name;
        TestImage image;
        int32_t cutoff; // 0: Otsu's threshold of the picture's levels, plus one
    };
    TestImage ramp(256, 40, 255, 255, 255);
    for (int32_t x = 0; x < 256; ++x) {
        const auto level = static_cast<unsigned char>(x);
        ramp.fillRect(x, 0, x + 1, 8, level, level, level);
    }
    ramp.fillRect(0, 8, 100, 40, 40, 40, 40);
    ramp.fillRect(100, 8, 256, 40, 220, 220, 220);
    TestImage twoLevels(48, 48, 255, 255, 255);
    twoLevels.fillRect(10, 12, 37, 30, 0, 0, 0);
    Case cases[] = {
        {"ramp through every level", ramp, 0},
        {"black and white", twoLevels, 128},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t cutoff = c.cutoff;
        if (cutoff == 0) {
            std::vector<unsigned char> grey;
            for (size_t i = 0; i < c.image.bytes.size(); i += 4)
                grey.push_back(c.image.bytes[i]);
            cv::Mat levels(1, static_cast<int>(grey.size()), CV_8UC1, grey.data()), unused;
            cutoff
                = static_cast<int32_t>(cv::threshold(levels, unused, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU)) + 1;
        }
        Settings automatic;
        automatic.precision = 2;
        automatic.detail = 2;
        automatic.cutoff = kBlackWhiteCutoffAuto;
        Settings chosen = automatic;
        chosen.cutoff = cutoff;
        const std::vector<float> automaticTrace = flatten(traceWith(c.image, automatic));
        ASSERT_FALSE(automaticTrace.empty());
        EXPECT_EQ(automaticTrace, flatten(traceWith(c.image, chosen)));
    }
}

// Specks of 2, 4 and 9 pixels with the default speckle limit of 2: at detail 2, as at detail 1, the
// two-pixel speck is dropped and the others kept, each where it lies.
TEST(DetailTest, SpeckleLimitStaysInPixelsOfThePicture)
{
    TestImage image(32, 32, 255, 255, 255);
    image.fillRect(4, 4, 5, 6, 0, 0, 0);
    image.fillRect(12, 4, 14, 6, 0, 0, 0);
    image.fillRect(20, 20, 23, 23, 0, 0, 0);
    for (const int32_t detail : {1, 2, 4}) {
        SCOPED_TRACE(detail);
        Settings chosen;
        chosen.precision = 2;
        chosen.detail = detail;
        const std::vector<TraceResult> layers = traceWith(image, chosen);
        ASSERT_EQ(layers.size(), 1u);
        ASSERT_EQ(layers[0].paths.size(), 2u);
        AreaPoint small = centroid(flattenedTracedPath(layers[0].paths[0]));
        AreaPoint large = centroid(flattenedTracedPath(layers[0].paths[1]));
        if (small.y > large.y)
            std::swap(small, large);
        EXPECT_NEAR(small.x, 13.0, 0.1);
        EXPECT_NEAR(small.y, 5.0, 0.1);
        EXPECT_NEAR(large.x, 21.5, 0.1);
        EXPECT_NEAR(large.y, 21.5, 0.1);
    }
}

struct LayerCase {
    const char* name;
    int32_t mode;
    bool scanStack;
};

class ColourLayers : public ::testing::TestWithParam<LayerCase> {};

// Detail changes neither the palette nor the layers and their order: each layer covers the pixels it
// covers at detail 1 but for a few along the edges between colours.
TEST_P(ColourLayers, AreThoseOfDetailOne)
{
    TestImage image = sampleImage();
    Settings chosen;
    chosen.mode = GetParam().mode;
    chosen.scanStack = GetParam().scanStack;
    chosen.colours = 4;
    chosen.precision = 2;
    const std::vector<TraceResult> plain = traceWith(image, chosen);
    chosen.detail = 2;
    const std::vector<TraceResult> detailed = traceWith(image, chosen);
    ASSERT_EQ(detailed.size(), plain.size());
    ASSERT_GE(plain.size(), 3u);
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(detailed[i].nIndex, plain[i].nIndex);
        EXPECT_EQ(detailed[i].nRed, plain[i].nRed);
        EXPECT_EQ(detailed[i].nGreen, plain[i].nGreen);
        EXPECT_EQ(detailed[i].nBlue, plain[i].nBlue);
        const std::vector<bool> before = layerCoverage(plain[i], image.width, image.height);
        const std::vector<bool> after = layerCoverage(detailed[i], image.width, image.height);
        size_t differing = 0;
        for (size_t k = 0; k < before.size(); ++k)
            differing += before[k] != after[k];
        EXPECT_LE(differing, before.size() / 25);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ColourLayers,
                         ::testing::Values(LayerCase{"ColorStacked", kModeColor, true},
                                           LayerCase{"ColorApart", kModeColor, false},
                                           LayerCase{"GrayStacked", kModeColorGray, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TransparencyCase {
    const char* name;
    int32_t mode;
    bool keepTransparency;
    bool leftHalfCovered;
};

class DetailedTransparency : public ::testing::TestWithParam<TransparencyCase> {};

// The left half is dark but mostly transparent (alpha 100), the right half opaque with a dark bar: at
// detail 2 kept transparency leaves the left half to no layer, as at detail 1.
TEST_P(DetailedTransparency, LeavesTransparentPixelsToNoLayer)
{
    TestImage image(48, 24, 240, 240, 240);
    image.fillRect(0, 0, 24, 24, 0, 0, 0, 100);
    image.fillRect(30, 6, 42, 18, 10, 10, 10);
    Settings chosen;
    chosen.mode = GetParam().mode;
    chosen.keepTransparency = GetParam().keepTransparency;
    chosen.cutoff = 200;
    chosen.precision = 2;
    chosen.detail = 2;
    const std::vector<TraceResult> layers = traceWith(image, chosen);
    ASSERT_FALSE(layers.empty());
    bool leftCovered = false;
    bool barCovered = false;
    for (const TraceResult& layer : layers) {
        const std::vector<bool> covered = layerCoverage(layer, image.width, image.height);
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < 23; ++x)
                leftCovered = leftCovered || covered[static_cast<size_t>(y * image.width + x)];
        barCovered = barCovered || covered[static_cast<size_t>(12 * image.width + 36)];
    }
    EXPECT_EQ(leftCovered, GetParam().leftHalfCovered);
    EXPECT_TRUE(barCovered);
}

INSTANTIATE_TEST_SUITE_P(Modes, DetailedTransparency,
                         ::testing::Values(TransparencyCase{"ColorKept", kModeColor, true, false},
                                           TransparencyCase{"ColorNotKept", kModeColor, false, true},
                                           TransparencyCase{"BlackWhiteKept", kModeBlackWhite, true, false},
                                           TransparencyCase{"BlackWhiteNotKept", kModeBlackWhite, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DetailChoice {
    const char* name;
    int32_t mode;
    int32_t width;
    int32_t height;
    int32_t chosen;
    int32_t traced;
};

class TracedDetail : public ::testing::TestWithParam<DetailChoice> {};

// The detail a trace runs at, decided on the engine record alone (no picture is read): a detail whose
// enlargement would pass the size limit traces at the largest that fits.
TEST_P(TracedDetail, IsTheChosenOneWithinTheSizeLimit)
{
    const DetailChoice& c = GetParam();
    static unsigned char unread[4];
    TraceImageEngine engine;
    engine.m_traceImage = {unread, c.width, c.height};
    engine.m_traceType = c.mode;
    engine.m_nDetail = c.chosen;
    EXPECT_EQ(traceDetailOf(&engine), c.traced);
}

INSTANTIATE_TEST_SUITE_P(Choices, TracedDetail,
                         ::testing::Values(DetailChoice{"Default", kModeBlackWhite, 100, 100, 1, 1},
                                           DetailChoice{"Chosen", kModeBlackWhite, 100, 100, 3, 3},
                                           DetailChoice{"ColorChosen", kModeColor, 100, 100, 4, 4},
                                           DetailChoice{"GrayChosen", kModeColorGray, 100, 100, 2, 2},
                                           DetailChoice{"FourTooLarge", kModeBlackWhite, 8192, 4100, 4, 3},
                                           DetailChoice{"ThreeFits", kModeColor, 8192, 4100, 3, 3},
                                           DetailChoice{"OnlyOneFits", kModeColor, 16384, 16384, 2, 1},
                                           DetailChoice{"WideAndShort", kModeBlackWhite, 200000, 700, 4, 1},
                                           DetailChoice{"Edge", kModeEdge, 100, 100, 4, 4},
                                           DetailChoice{"Centerline", kModeCenterline, 100, 100, 4, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DetailTest, TracingControlsStayInPixelsOfThePicture)
{
    TraceImageEngine engine;
    engine.m_nSpeckleLimit = 5;
    engine.m_dCornerThreshold = 0.7;
    engine.m_dCurveTolerance = 0.3;
    for (const int32_t precision : {0, 1, 3}) {
        engine.m_nPrecision = precision;
        for (const int32_t detail : {1, 2, 3, 4}) {
            SCOPED_TRACE(detail);
            const TraceParams params = traceParamsAt(&engine, detail);
            EXPECT_EQ(params.nMinArea, 5 * detail * detail);
            EXPECT_EQ(params.dCornerThreshold, 0.7);
            EXPECT_DOUBLE_EQ(params.dCurveTolerance, 0.3 * detail);
            EXPECT_DOUBLE_EQ(params.dCoordinateScale * detail, 1.0);
            EXPECT_EQ(params.bKeepFractions, precision >= 1);
        }
    }
    const TraceParams plain = traceParamsAt(&engine, 1);
    EXPECT_EQ(plain.dCoordinateScale, 1.0);
}

struct CancelCase {
    const char* name;
    int32_t mode;
    int32_t detail;
};

class DetailedCancel : public ::testing::TestWithParam<CancelCase> {};

// However late a cancel arrives, a detailed trace delivers either nothing or the whole trace, the same
// trace every time.
TEST_P(DetailedCancel, DeliversNothingOrTheWholeTrace)
{
    TestImage image(600, 400, 250, 250, 250);
    for (int32_t i = 0; i < 600; i += 14)
        image.fillRect(i, 0, i + 5, 400, static_cast<unsigned char>(i % 180), 60, 90);
    EngineRecorder& recorder = EngineRecorder::instance();
    recorder.reset();
    TraceImageEngineHandle engine = createRecordedEngine(GetParam().mode);
    setPrecision(engine, 2);
    setDetail(engine, GetParam().detail);
    ASSERT_TRUE(setTraceImage(engine, image.record()));
    ASSERT_TRUE(recorder.waitFor("2"));
    recorder.reset();
    startTraceImage(engine);
    ASSERT_TRUE(recorder.waitFor("4"));
    ASSERT_EQ(recorder.results().size(), 1u);
    const std::vector<float> whole = flatten(recorder.results()[0]);
    for (int32_t round = 0; round < 8; ++round) {
        recorder.reset();
        startTraceImage(engine);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * round));
        cancelTraceImage(engine);
        const auto results = recorder.results();
        ASSERT_LE(results.size(), 1u);
        if (!results.empty())
            EXPECT_EQ(flatten(results[0]), whole) << "round " << round;
    }
    destroyTraceImageEngine(engine);
}

INSTANTIATE_TEST_SUITE_P(Modes, DetailedCancel,
                         ::testing::Values(CancelCase{"BlackWhiteAtDetail4", kModeBlackWhite, 4},
                                           CancelCase{"EdgeAtDetail2", kModeEdge, 2},
                                           CancelCase{"ColorAtDetail2", kModeColor, 2},
                                           CancelCase{"ColorAtDetail3", kModeColor, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PeakCase {
    const char* name;
    int32_t mode;
    int32_t width;
    int32_t height;
    int32_t detail;
    int32_t tracedDetail; // the detail the trace runs at
};

class DetailedPeak : public ::testing::TestWithParam<PeakCase> {};

// A detailed trace counts more memory the larger its enlargement, and exactly the default figure at
// detail 1 or where it traces at detail 1.
TEST_P(DetailedPeak, GrowsWithTheEnlargementTraced)
{
    const PeakCase& c = GetParam();
    const size_t plain = traceImagePeakBytes(c.mode, c.width, c.height);
    EXPECT_EQ(traceImagePeakBytes(c.mode, c.width, c.height, 1), plain);
    const size_t detailed = traceImagePeakBytes(c.mode, c.width, c.height, c.detail);
    if (c.tracedDetail == 1) {
        EXPECT_EQ(detailed, plain);
        return;
    }
    const size_t pixels = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
    const size_t enlarged = pixels * static_cast<size_t>(c.tracedDetail * c.tracedDetail);
    EXPECT_GT(detailed, plain + enlarged / 4);
    EXPECT_LT(detailed, plain + 2 * enlarged);
    EXPECT_EQ(detailed, traceImagePeakBytes(c.mode, c.width, c.height, c.tracedDetail));
}

INSTANTIATE_TEST_SUITE_P(Modes, DetailedPeak,
                         ::testing::Values(PeakCase{"ColorAtDetail2", kModeColor, 4000, 3000, 2, 2},
                                           PeakCase{"BlackWhiteAtDetail4", kModeBlackWhite, 4000, 3000, 4, 4},
                                           PeakCase{"EdgeAtDetail3", kModeEdge, 640, 480, 3, 3},
                                           PeakCase{"CenterlineAtDetail1", kModeCenterline, 4000, 3000, 4, 1},
                                           PeakCase{"FourTooLarge", kModeColor, 8192, 4100, 4, 3},
                                           PeakCase{"NoneFits", kModeColor, 16384, 16384, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
