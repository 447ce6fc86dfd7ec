// The Edge-mode preview: black Canny edges on white, delivered first and then kept as the preview.
#include "EngineRecorder.h"
#include "engine/EngineState.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <random>
#include <thread>

namespace {

class EdgePreview : public ::testing::Test {
protected:
    void SetUp() override { EngineRecorder::instance().reset(); }

    // Runs one Edge preview of `image` and returns the delivered final bitmap; m_preview stays readable
    // through `engine` until the test destroys it.
    RecordedPreview run(TestImage& image, int32_t threshold = 60, bool keepTransparency = false)
    {
        engine = createRecordedEngine(kModeEdge, threshold);
        setKeepTransparency(engine, keepTransparency);
        EXPECT_TRUE(setTraceImage(engine, image.record()));
        EXPECT_TRUE(EngineRecorder::instance().waitFor("2"));
        cancelTraceImage(engine); // joins nothing, but orders the test after the worker's writes
        const auto previews = EngineRecorder::instance().previews();
        EXPECT_EQ(previews.size(), 1u);
        return previews.empty() ? RecordedPreview{} : previews.front();
    }

    std::vector<unsigned char> previewBytes() const
    {
        const TraceImage& p = engine->m_preview.image();
        const unsigned char* pixels = engine->m_preview.pixels();
        return {pixels, pixels + static_cast<size_t>(p.nWidth) * p.nHeight * 4};
    }

    void TearDown() override
    {
        if (engine)
            destroyTraceImageEngine(engine);
    }

    TraceImageEngineHandle engine = nullptr;
};

bool isBlackOrWhiteOpaque(const std::vector<unsigned char>& pixels)
{
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned char v = pixels[i];
        if ((v != 0 && v != 255) || pixels[i + 1] != v || pixels[i + 2] != v || pixels[i + 3] != 255)
            return false;
    }
    return true;
}

size_t blackPixels(const std::vector<unsigned char>& pixels)
{
    size_t n = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        n += pixels[i] == 0;
    return n;
}

TEST_F(EdgePreview, UniformImageGivesAllWhite)
{
    TestImage image(50, 40, 120, 80, 200);
    const RecordedPreview preview = run(image);
    EXPECT_EQ(preview.width, 50u);
    EXPECT_EQ(preview.height, 40u);
    EXPECT_TRUE(isBlackOrWhiteOpaque(preview.pixels));
    EXPECT_EQ(blackPixels(preview.pixels), 0u);
}

TEST_F(EdgePreview, DeliveredBitmapIsThePreviewBufferAndOpaqueBlackOrWhite)
{
    TestImage image(64, 48, 250, 250, 250);
    image.fillRect(10, 10, 40, 30, 0, 0, 0);
    const RecordedPreview preview = run(image);
    EXPECT_TRUE(isBlackOrWhiteOpaque(preview.pixels));
    EXPECT_GT(blackPixels(preview.pixels), 40u);
    EXPECT_EQ(preview.pixels, previewBytes());
}

TEST_F(EdgePreview, TransparentAreaOnLightBackgroundHasAnEdgeAlongItsBorder)
{
    TestImage image(60, 60, 240, 240, 240);
    image.fillRect(20, 20, 40, 40, 0, 0, 0, 0);
    const RecordedPreview preview = run(image);
    auto black = [&](int x, int y) { return preview.pixels[(static_cast<size_t>(y) * 60 + x) * 4] == 0; };
    // Edges hug the square's border; far inside and far outside stay white.
    bool onBorder = false;
    for (int d = -2; d <= 2; ++d)
        onBorder = onBorder || black(20 + d, 30) || black(30, 20 + d);
    EXPECT_TRUE(onBorder);
    EXPECT_FALSE(black(30, 30));
    EXPECT_FALSE(black(5, 5));
}

// A black square of 20 pixels on a fully transparent background (premultiplied, so (0, 0, 0, 0)).
TestImage blackSquareOnTransparent()
{
    TestImage image(60, 60, 0, 0, 0);
    for (size_t i = 3; i < image.bytes.size(); i += 4)
        image.bytes[i] = 0;
    image.fillRect(20, 20, 40, 40, 0, 0, 0);
    return image;
}

// With Keep transparency the picture is seen on white, as in the other modes: the black square on a
// transparent background has its edge. Without it the transparent pixels are black, as they always were,
// and there is no edge to find.
TEST_F(EdgePreview, KeepTransparencySeesThePictureOnWhite)
{
    const struct {
        const char* name;
        bool keepTransparency;
        bool edgeAlongTheSquare;
    } rows[] = {{"kept", true, true}, {"not kept", false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EngineRecorder::instance().reset();
        TestImage image = blackSquareOnTransparent();
        const RecordedPreview preview = run(image, 60, row.keepTransparency);
        ASSERT_EQ(preview.pixels.size(), size_t{60} * 60 * 4);
        auto black = [&](int x, int y) { return preview.pixels[(static_cast<size_t>(y) * 60 + x) * 4] == 0; };
        bool onBorder = false;
        for (int d = -2; d <= 2; ++d)
            onBorder = onBorder || black(20 + d, 30) || black(30, 20 + d) || black(39 + d, 30);
        EXPECT_EQ(onBorder, row.edgeAlongTheSquare);
        EXPECT_FALSE(black(30, 30));
        EXPECT_FALSE(black(5, 5));
        EXPECT_TRUE(isBlackOrWhiteOpaque(preview.pixels));
        destroyTraceImageEngine(engine);
        engine = nullptr;
    }
}

TestImage noiseImage(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    TestImage image(width, height, 128, 128, 128);
    for (auto& byte : image.bytes)
        byte = static_cast<unsigned char>(random() % 256);
    for (size_t i = 3; i < image.bytes.size(); i += 4)
        image.bytes[i] = 255;
    return image;
}

// The chain run by hand over the whole image at once: grey, blur, Canny (low, high), inversion, RGBA.
std::vector<unsigned char> handMadeChain(TestImage& image, double low, double high)
{
    cv::Mat src(image.height, image.width, CV_8UC4, image.bytes.data()), grey, blurred, edges, expected;
    cv::cvtColor(src, grey, cv::COLOR_RGBA2GRAY);
    cv::blur(grey, blurred, cv::Size(3, 3));
    cv::Canny(blurred, edges, low, high, 3, false);
    cv::Mat inverted = 255 - edges;
    cv::cvtColor(inverted, expected, cv::COLOR_GRAY2RGBA);
    return std::vector<unsigned char>(expected.data, expected.data + expected.total() * 4);
}

// Low threshold T and high threshold 3T: a step whose blurred gradient lies between the two only shows
// beside a strong edge (hysteresis), and the engine agrees with the same chain built by hand.
TEST_F(EdgePreview, UsesThresholdsTAndThreeT)
{
    TestImage image = noiseImage(80, 60, 7);
    const RecordedPreview preview = run(image, 60);
    const std::vector<unsigned char> expected = handMadeChain(image, 60, 180);
    EXPECT_EQ(expected, preview.pixels);
    EXPECT_NE(handMadeChain(image, 60, 120), expected) << "the fixture must tell 3T from 2T";
}

// An opaque picture is the same on white: Keep transparency leaves its edges as they are.
TEST_F(EdgePreview, KeepTransparencyLeavesAnOpaquePictureAsItIs)
{
    TestImage image = noiseImage(131, 97, 17);
    const RecordedPreview preview = run(image, 40, true);
    EXPECT_EQ(handMadeChain(image, 40, 120), preview.pixels);
}

// The grey picture is made and blurred band by band of rows, in two halves on two threads, and the
// output is made sixteen pixels at a time: at every size, with bands and halves ending on single rows
// and rows ending between steps, the preview is the chain run over the whole image at once.
TEST_F(EdgePreview, EqualsTheChainOverTheWholeImageAtEverySize)
{
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {5, 1}, {1, 9}, {2, 2}, {131, 203}, {64, 65}, {17, 66}, {300, 97}, {33, 129}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        EngineRecorder::instance().reset();
        TestImage image = noiseImage(size.width, size.height, unsigned(size.width * 1000 + size.height));
        const RecordedPreview preview = run(image, 40);
        EXPECT_EQ(handMadeChain(image, 40, 120), preview.pixels);
        EXPECT_EQ(previewBytes(), preview.pixels);
        destroyTraceImageEngine(engine);
        engine = nullptr;
    }
}

// However late a cancel arrives, either the complete bitmap was delivered and stored, or nothing was
// delivered and the preview buffer is as it was before the run (white after a new image).
TEST(EdgePreviewCancel, CancelledRunDeliversNothingAndLeavesPreviewUnchanged)
{
    TestImage image(1400, 1000, 255, 255, 255);
    for (int i = 0; i < 1000; i += 10)
        image.fillRect(0, i, 1400, i + 4, 0, 0, 0);
    std::mt19937 random(3);
    for (int round = 0; round < 12; ++round) {
        EngineRecorder::instance().reset();
        TraceImageEngineHandle engine = createRecordedEngine(kModeEdge);
        ASSERT_TRUE(setTraceImage(engine, image.record()));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        // Cancel and join the preview worker as the engine's own wait does.
        engine->m_bCancelPreview = true;
        ASSERT_EQ(pthread_join(engine->m_thrIdPreview, nullptr), 0);
        engine->m_thrIdPreview = 0;
        const auto previews = EngineRecorder::instance().previews();
        const TraceImage& p = engine->m_preview.image();
        const unsigned char* pixels = engine->m_preview.pixels();
        const std::vector<unsigned char> stored(pixels, pixels + static_cast<size_t>(p.nWidth) * p.nHeight * 4);
        if (previews.empty()) {
            EXPECT_EQ(blackPixels(stored), 0u) << "round " << round;
        } else {
            // Cancelled between delivery and store leaves white; otherwise the stored bitmap is the delivered one.
            EXPECT_TRUE(stored == previews.front().pixels || blackPixels(stored) == 0) << "round " << round;
        }
        destroyTraceImageEngine(engine);
    }
}

TraceImageEngineHandle g_cancelledFromCallback = nullptr;
std::vector<TraceResult> g_tracedAfterTheCancel;

// A cancel that arrives while the finished bitmap is being delivered: it is not stored, and the preview
// buffer is as the new image left it, all white (the bitmap was made in it and is taken out again), so
// an Edge trace of it finds nothing.
TEST(EdgePreviewCancel, CancelDuringDeliveryLeavesTheNewImagesWhitePreview)
{
    TestImage image(300, 200, 250, 250, 250);
    image.fillRect(50, 50, 250, 150, 0, 0, 0);
    g_tracedAfterTheCancel.clear();
    g_cancelledFromCallback = createTraceImageEngine(
        kModeEdge, 60, 8, 8, true,
        [](const unsigned char* pixels, uint32_t width, uint32_t height, bool) {
            EXPECT_GT(std::count(pixels, pixels + size_t(width) * height * 4, 0), 0);
            g_cancelledFromCallback->m_bCancelPreview = true;
        },
        [](const std::vector<TraceResult>& results) { g_tracedAfterTheCancel = results; }, nullptr);
    ASSERT_NE(g_cancelledFromCallback, nullptr);
    ASSERT_TRUE(setTraceImage(g_cancelledFromCallback, image.record()));
    ASSERT_EQ(pthread_join(g_cancelledFromCallback->m_thrIdPreview, nullptr), 0);
    g_cancelledFromCallback->m_thrIdPreview = 0;

    startTraceImage(g_cancelledFromCallback);
    ASSERT_EQ(pthread_join(g_cancelledFromCallback->m_thrIdTraceImage, nullptr), 0);
    g_cancelledFromCallback->m_thrIdTraceImage = 0;
    ASSERT_EQ(g_tracedAfterTheCancel.size(), 1u);
    EXPECT_TRUE(g_tracedAfterTheCancel[0].paths.empty());

    const TraceImage& p = g_cancelledFromCallback->m_preview.image();
    const unsigned char* pixels = g_cancelledFromCallback->m_preview.pixels();
    const std::vector<unsigned char> stored(pixels, pixels + static_cast<size_t>(p.nWidth) * p.nHeight * 4);
    EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [](unsigned char v) { return v == 255; }));
    destroyTraceImageEngine(g_cancelledFromCallback);
    g_cancelledFromCallback = nullptr;
}

// A new image's preview is white, and the first Edge preview is written straight into it; a later one,
// after a parameter change, is made aside and then takes the place of the previous one. However late a
// cancel arrives during the later run, the buffer holds the previous preview or the complete new one.
TEST(EdgePreviewCancel, LaterRunReplacesThePreviousPreviewWholeOrNotAtAll)
{
    TestImage image = noiseImage(1201, 803, 11);
    const std::vector<unsigned char> first = handMadeChain(image, 60, 180);
    const std::vector<unsigned char> second = handMadeChain(image, 20, 60);
    ASSERT_NE(first, second);
    std::mt19937 random(5);
    for (int round = 0; round < 10; ++round) {
        EngineRecorder::instance().reset();
        TraceImageEngineHandle engine = createRecordedEngine(kModeEdge, 60);
        ASSERT_TRUE(setTraceImage(engine, image.record()));
        ASSERT_TRUE(EngineRecorder::instance().waitFor("2"));
        const TraceImage& p = engine->m_preview.image();
        const auto stored = [&p, engine] {
            const unsigned char* pixels = engine->m_preview.pixels();
            return std::vector<unsigned char>(pixels, pixels + static_cast<size_t>(p.nWidth) * p.nHeight * 4);
        };
        ASSERT_EQ(stored(), first);
        setEdgeModeLowThreshold(engine, 20);
        if (round < 9)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        else
            ASSERT_TRUE(EngineRecorder::instance().waitFor("2", 2));
        engine->m_bCancelPreview = true;
        ASSERT_EQ(pthread_join(engine->m_thrIdPreview, nullptr), 0);
        engine->m_thrIdPreview = 0;
        const std::vector<unsigned char> now = stored();
        EXPECT_TRUE(now == first || now == second) << "round " << round;
        if (round == 9) {
            EXPECT_EQ(now, second);
        }
        destroyTraceImageEngine(engine);
    }
}

} // namespace
