// The black-and-white mode: its grey, its cutoff (given or Otsu's), kept transparency, and the trace of
// its one black layer, through the engine's own workers.
#include "EngineRecorder.h"
#include "LayerCoverage.h"
#include "TraceParameters.h"
#include "tracer/traceMaskToPaths.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every curve of a layer as one comparable list of numbers.
std::vector<float> flatten(const TraceResult& layer)
{
    std::vector<float> v{float(layer.nIndex), float(layer.nRed), float(layer.nGreen), float(layer.nBlue)};
    for (const TracePath& path : layer.paths)
        for (const TraceCurve& c : path.curves)
            v.insert(v.end(), {float(c.nType), c.pt1.x, c.pt1.y, c.pt2.x, c.pt2.y, c.pt3.x, c.pt3.y});
    return v;
}

// The black layer traced from a mask painted by hand: opaque black where `black` is set, white elsewhere.
TraceResult traceOf(const std::vector<bool>& black, int32_t width, int32_t height)
{
    std::vector<unsigned char> mask(black.size() * 4, 255);
    for (size_t i = 0; i < black.size(); ++i)
        if (black[i])
            mask[4 * i] = mask[4 * i + 1] = mask[4 * i + 2] = 0;
    TraceResult layer;
    EXPECT_TRUE(traceMaskToPaths({mask.data(), width, height}, layer.paths, nullptr));
    return layer;
}

class BlackWhite : public ::testing::Test {
protected:
    void SetUp() override { EngineRecorder::instance().reset(); }
    void TearDown() override
    {
        if (engine)
            destroyTraceImageEngine(engine);
    }

    // Starts an engine in black-and-white mode with the cutoff and runs the preview of `image`.
    void start(TestImage& image, int32_t cutoff, bool keepTransparency = false)
    {
        engine = createRecordedEngine(kModeBlackWhite);
        setBlackWhiteCutoff(engine, cutoff);
        setKeepTransparency(engine, keepTransparency);
        ASSERT_TRUE(setTraceImage(engine, image.record()));
        ASSERT_TRUE(EngineRecorder::instance().waitFor("2"));
    }

    // Sets the cutoff of the running engine and waits for the preview it starts.
    void changeCutoff(int32_t cutoff)
    {
        EngineRecorder::instance().reset();
        setBlackWhiteCutoff(engine, cutoff);
        ASSERT_TRUE(EngineRecorder::instance().waitFor("2"));
    }

    // The last final preview: true where a pixel is opaque black. Every pixel must be opaque black,
    // opaque white or, allowed with `transparentAllowed`, (0, 0, 0, 0).
    std::vector<bool> blackPixels(bool transparentAllowed = false) const
    {
        std::vector<bool> black;
        for (const RecordedPreview& p : EngineRecorder::instance().previews()) {
            if (!p.bVector)
                continue;
            black.clear();
            for (size_t i = 0; i < p.pixels.size(); i += 4) {
                const unsigned char* q = &p.pixels[i];
                const bool isBlack = q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] == 255;
                const bool isWhite = q[0] == 255 && q[1] == 255 && q[2] == 255 && q[3] == 255;
                const bool isClear = transparentAllowed && (q[0] | q[1] | q[2] | q[3]) == 0;
                EXPECT_TRUE(isBlack || isWhite || isClear) << "pixel " << i / 4;
                black.push_back(isBlack);
            }
        }
        return black;
    }

    std::vector<TraceResult> trace()
    {
        EngineRecorder::instance().reset();
        startTraceImage(engine);
        EXPECT_TRUE(EngineRecorder::instance().waitFor("4"));
        cancelTraceImage(engine);
        const auto results = EngineRecorder::instance().results();
        return results.empty() ? std::vector<TraceResult>{} : results.back();
    }

    TraceImageEngineHandle engine = nullptr;
};

// Column x of the first row is the opaque grey x; of the second, black at alpha x, which is grey
// 255 − x over white. A grey equal to the cutoff is white, one below it black.
TEST_F(BlackWhite, AGreyBelowTheCutoffIsBlackAndTheCutoffItselfWhite)
{
    TestImage image(256, 2, 0, 0, 0);
    for (int32_t x = 0; x < 256; ++x) {
        const auto v = static_cast<unsigned char>(x);
        image.fillRect(x, 0, x + 1, 1, v, v, v);
        image.fillRect(x, 1, x + 1, 2, 0, 0, 0, v);
    }
    start(image, 1);
    for (const int32_t cutoff : {1, 2, 128, 254, 255}) {
        SCOPED_TRACE(cutoff);
        if (cutoff != 1)
            changeCutoff(cutoff);
        const std::vector<bool> black = blackPixels();
        ASSERT_EQ(black.size(), 512u);
        for (int32_t x = 0; x < 256; ++x) {
            ASSERT_EQ(black[x], x < cutoff) << "grey " << x;
            ASSERT_EQ(black[256 + x], 255 - x < cutoff) << "alpha " << x;
        }
    }
}

// Any premultiplied pixel: its grey is OpenCV's grey of the pixel seen on white.
TEST_F(BlackWhite, GreyIsThatOfThePictureOverWhite)
{
    TestImage image(61, 23, 0, 0, 0);
    uint32_t state = 7;
    for (size_t i = 0; i < image.bytes.size(); i += 4) {
        state = state * 1103515245u + 12345u;
        const unsigned alpha = (state >> 8) % 3 == 0 ? 255 : (state >> 16) & 0xFF;
        for (int c = 0; c < 3; ++c)
            image.bytes[i + c] = static_cast<unsigned char>(((state >> (5 * c + 2)) & 0xFF) % (alpha + 1));
        image.bytes[i + 3] = static_cast<unsigned char>(alpha);
    }
    cv::Mat onWhite(23, 61, CV_8UC3), grey;
    for (size_t i = 0; i < image.bytes.size() / 4; ++i)
        for (int c = 0; c < 3; ++c)
            onWhite.data[3 * i + c] = static_cast<unsigned char>(image.bytes[4 * i + c] + 255 - image.bytes[4 * i + 3]);
    cv::cvtColor(onWhite, grey, cv::COLOR_RGB2GRAY);
    start(image, 64);
    for (const int32_t cutoff : {64, 128, 200}) {
        SCOPED_TRACE(cutoff);
        if (cutoff != 64)
            changeCutoff(cutoff);
        const std::vector<bool> black = blackPixels();
        ASSERT_EQ(black.size(), grey.total());
        for (size_t i = 0; i < black.size(); ++i)
            ASSERT_EQ(black[i], grey.data[i] < cutoff) << "pixel " << i;
    }
}

struct TwoLevels {
    const char* name;
    unsigned char dark;
    unsigned char light;
    int32_t darkColumns; // of 40
};

class OtsuOnTwoLevels : public BlackWhite, public ::testing::WithParamInterface<TwoLevels> {};

TEST_P(OtsuOnTwoLevels, PutsEachLevelOnItsSide)
{
    const TwoLevels& c = GetParam();
    TestImage image(40, 6, c.light, c.light, c.light);
    image.fillRect(0, 0, c.darkColumns, 6, c.dark, c.dark, c.dark);
    start(image, kBlackWhiteCutoffAuto);
    const std::vector<bool> black = blackPixels();
    ASSERT_EQ(black.size(), 240u);
    for (int32_t i = 0; i < 240; ++i)
        ASSERT_EQ(black[i], i % 40 < c.darkColumns) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(Levels, OtsuOnTwoLevels,
                         ::testing::Values(TwoLevels{"InkOnPaper", 40, 200, 8}, TwoLevels{"BlackOnWhite", 0, 255, 20},
                                           TwoLevels{"Neighbours", 100, 101, 30},
                                           TwoLevels{"OneDarkColumn", 10, 250, 1}, TwoLevels{"MostlyDark", 60, 70, 39}),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture of every grey level in uneven numbers: black exactly up to Otsu's threshold t of OpenCV,
// a pixel at t included; a blank page stays white and an all-black one black.
TEST_F(BlackWhite, AutomaticCutoffMakesThePixelsAtOtsusLevelBlack)
{
    TestImage image(256, 8, 0, 0, 0);
    cv::Mat grey(8, 256, CV_8UC1);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            const auto v = static_cast<unsigned char>((x * 7 + y * (x % 5)) % 256);
            image.fillRect(x, y, x + 1, y + 1, v, v, v);
            grey.at<unsigned char>(y, x) = v;
        }
    }
    cv::Mat unused;
    const auto otsu = static_cast<int32_t>(cv::threshold(grey, unused, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU));
    start(image, kBlackWhiteCutoffAuto);
    const std::vector<bool> black = blackPixels();
    ASSERT_EQ(black.size(), grey.total());
    bool levelMet = false;
    for (size_t i = 0; i < black.size(); ++i) {
        ASSERT_EQ(black[i], grey.data[i] <= otsu) << "grey " << int(grey.data[i]) << ", threshold " << otsu;
        levelMet |= grey.data[i] == otsu;
    }
    EXPECT_TRUE(levelMet);

    for (const unsigned char level : {255, 0}) {
        SCOPED_TRACE(int(level));
        destroyTraceImageEngine(engine);
        engine = nullptr;
        EngineRecorder::instance().reset();
        TestImage flat(9, 4, level, level, level);
        start(flat, kBlackWhiteCutoffAuto);
        for (const bool b : blackPixels())
            ASSERT_EQ(b, level == 0);
    }
}

// Kept transparency: a faint dark pixel (alpha below 128) is neither black nor traced, and Otsu's
// threshold is that of the opaque pixels alone. The fixture: grey 40, grey 120, transparent, and a
// row of black at alpha 100 (grey 155 on white) across the transparent part.
TEST_F(BlackWhite, KeptTransparentPixelsAreNeitherBlackNorCounted)
{
    TestImage image(40, 10, 0, 0, 0, 0);
    image.fillRect(0, 0, 10, 10, 40, 40, 40);
    image.fillRect(10, 0, 20, 10, 120, 120, 120);
    image.fillRect(20, 0, 40, 1, 0, 0, 0, 100);
    struct Case {
        int32_t cutoff;
        bool keep;
        bool greyBlack; // the 120 block
        bool faintBlack;
    };
    const Case cases[] = {
        {200, false, true, true},
        {200, true, true, false},
        {kBlackWhiteCutoffAuto, false, true, true},
        {kBlackWhiteCutoffAuto, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cutoff " << c.cutoff << (c.keep ? ", kept" : ""));
        if (engine)
            destroyTraceImageEngine(engine);
        EngineRecorder::instance().reset();
        start(image, c.cutoff, c.keep);
        const std::vector<bool> black = blackPixels(c.keep);
        ASSERT_EQ(black.size(), 400u);
        EXPECT_TRUE(black[5]);
        EXPECT_EQ(black[15], c.greyBlack);
        EXPECT_EQ(black[30], c.faintBlack);
        EXPECT_FALSE(black[40 + 30]);
        const auto finalPreview = EngineRecorder::instance().previews().back().pixels;
        EXPECT_EQ(finalPreview[30 * 4 + 3], c.keep ? 0 : 255);
        const auto results = trace();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(flatten(results[0]), flatten(traceOf(black, 40, 10)));
        // Rows 1-9 of the faint part are transparent throughout.
        const std::vector<bool> covered = layerCoverage(results[0], 40, 10);
        for (int32_t y = 1; y < 10; ++y)
            for (int32_t x = 20; x < 40; ++x)
                ASSERT_FALSE(covered[static_cast<size_t>(y) * 40 + x]) << x << "," << y;
    }
}

// One black layer, numbered 0, that is the trace of the black pixels of the preview, holes included:
//   ..........................
//   ..####......#########.....
//   ..####......#.......#.....
//   ..####......#.......#.....
//   ............#########.....
TEST_F(BlackWhite, TraceIsOneBlackLayerOfTheBlackPixels)
{
    TestImage image(26, 14, 245, 240, 230);
    image.fillRect(2, 1, 6, 9, 30, 20, 20);
    image.fillRect(12, 1, 21, 12, 10, 10, 60);
    image.fillRect(14, 3, 19, 10, 250, 250, 250);
    start(image, kBlackWhiteCutoffAuto);
    const std::vector<bool> black = blackPixels();
    const auto results = trace();
    ASSERT_EQ(results.size(), 1u);
    const TraceResult& layer = results[0];
    EXPECT_EQ(layer.nIndex, 0);
    EXPECT_EQ(layer.nRed | layer.nGreen | layer.nBlue, 0);
    EXPECT_EQ(layer.nAlpha, 255);
    EXPECT_EQ(layer.paths.size(), 3u);
    EXPECT_EQ(flatten(layer), flatten(traceOf(black, 26, 14)));
    EXPECT_TRUE(black[1 * 26 + 2]);
    EXPECT_FALSE(black[5 * 26 + 15]);
    const std::vector<bool> covered = layerCoverage(layer, 26, 14);
    EXPECT_TRUE(covered[5 * 26 + 3]);
    EXPECT_TRUE(covered[5 * 26 + 12]);
    EXPECT_FALSE(covered[5 * 26 + 15]);
}

} // namespace
