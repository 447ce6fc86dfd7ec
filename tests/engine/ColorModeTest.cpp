// The Colour-mode preview and the trace stage in both modes, through the engine's own workers.
#include "EngineRecorder.h"
#include "engine/EngineState.h"
#include "quantize/ByteIndexedMap.h"
#include "quantize/ImageMaps.h"
#include "quantize/rgbMapQuantize.h"
#include "tracer/traceMaskToPaths.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>

namespace {

class ColorEngine : public ::testing::Test {
protected:
    void SetUp() override { EngineRecorder::instance().reset(); }
    void TearDown() override
    {
        if (engine)
            destroyTraceImageEngine(engine);
    }

    // Runs the preview of `image` in `mode` to its end.
    void preview(TestImage& image, int32_t mode, int32_t colours = 8, bool stack = true)
    {
        engine = createRecordedEngine(mode, 60, 8, colours, stack);
        ASSERT_TRUE(setTraceImage(engine, image.record()));
        ASSERT_TRUE(EngineRecorder::instance().waitFor("2"));
        cancelTraceImage(engine);
    }

    // Traces the last preview and returns the delivered list (empty when nothing was delivered).
    std::vector<TraceResult> trace(int expectedEnds = 1)
    {
        startTraceImage(engine);
        EXPECT_TRUE(EngineRecorder::instance().waitFor("4", expectedEnds));
        cancelTraceImage(engine);
        const auto results = EngineRecorder::instance().results();
        return results.empty() ? std::vector<TraceResult>{} : results.back();
    }

    TraceImageEngineHandle engine = nullptr;
};

// Every curve of every path as one comparable list of numbers.
std::vector<float> flatten(const std::vector<TraceResult>& results)
{
    std::vector<float> v;
    for (const TraceResult& layer : results) {
        v.insert(v.end(), {float(layer.nIndex), float(layer.nRed), float(layer.nGreen), float(layer.nBlue)});
        for (const TracePath& path : layer.paths)
            for (const TraceCurve& c : path.curves)
                v.insert(v.end(), {float(c.nType), c.pt1.x, c.pt1.y, c.pt2.x, c.pt2.y, c.pt3.x, c.pt3.y});
    }
    return v;
}

TEST_F(ColorEngine, PreviewDeliversTheSmoothedThenTheQuantizedPicture)
{
    TestImage image(40, 30, 250, 250, 250);
    image.fillRect(5, 5, 20, 25, 200, 30, 30);
    image.fillRect(22, 5, 35, 25, 20, 30, 160);
    preview(image, kModeColor, 3);
    const auto events = EngineRecorder::instance().events();
    EXPECT_EQ(events, (std::vector<std::string>{"0", "1", "preview", "final", "2", "0"}));
    const auto previews = EngineRecorder::instance().previews();
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_FALSE(previews[0].bVector);
    EXPECT_TRUE(previews[1].bVector);
    const IndexedMap* map = engine->m_iMap;
    ASSERT_NE(map, nullptr);
    EXPECT_LE(map->ncolor, 3);
    // The final picture shows only palette colours and is the engine's preview buffer.
    std::set<uint32_t> palette;
    for (int i = 0; i < map->ncolor; ++i)
        palette.insert(map->palette[i][0] | map->palette[i][1] << 8 | map->palette[i][2] << 16);
    const auto& pixels = previews[1].pixels;
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_TRUE(palette.count(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16));
    EXPECT_EQ(0, std::memcmp(pixels.data(), engine->m_preview.image().pImage, pixels.size()));
}

// The intermediate picture and the index map equal the chain built by hand: the bilateral filter, the
// conversion to RGBA, the source alpha put back with every colour byte limited to it, the picture
// composited over white into the quantizer's map, and its quantization. The fixture has every kind of
// alpha, premultiplied, and rows split unevenly between the two halves.
TEST_F(ColorEngine, IntermediatePictureAndIndexMapAreThoseOfTheChainBuiltByHand)
{
    for (int32_t mode : {kModeColor, kModeColorGray}) {
        SCOPED_TRACE(mode);
        EngineRecorder::instance().reset();
        TestImage image(53, 37, 0, 0, 0);
        uint32_t state = 12345;
        for (size_t i = 0; i < image.bytes.size(); i += 4) {
            state = state * 1103515245u + 12345u;
            const unsigned alpha = (state >> 8) % 4 == 0 ? 0 : (state >> 8) % 4 == 1 ? 255 : (state >> 16) & 0xFF;
            for (int c = 0; c < 3; ++c)
                image.bytes[i + c] = static_cast<unsigned char>(((state >> (4 * c)) & 0xFF) % (alpha + 1));
            image.bytes[i + 3] = static_cast<unsigned char>(alpha);
        }
        preview(image, mode, 5);
        cv::Mat source(37, 53, CV_8UC4, image.bytes.data()), rgb, smoothed, expected;
        if (mode == kModeColorGray) {
            cv::Mat grey;
            cv::cvtColor(source, grey, cv::COLOR_RGBA2GRAY);
            cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);
        } else {
            cv::cvtColor(source, rgb, cv::COLOR_RGBA2RGB);
        }
        cv::bilateralFilter(rgb, smoothed, 8, 16.0, 4.0, cv::BORDER_DEFAULT);
        cv::cvtColor(smoothed, expected, cv::COLOR_RGB2RGBA);
        for (size_t i = 0; i < expected.total() * 4; i += 4) {
            const unsigned char alpha = image.bytes[i + 3];
            expected.data[i + 3] = alpha;
            for (int c = 0; c < 3; ++c)
                expected.data[i + c] = std::min(expected.data[i + c], alpha);
        }
        if (mode == kModeColor) {
            const auto previews = EngineRecorder::instance().previews();
            ASSERT_EQ(previews.size(), 2u);
            EXPECT_TRUE(std::equal(previews[0].pixels.begin(), previews[0].pixels.end(), expected.data));
        }
        const TraceImage picture{expected.data, 53, 37};
        RgbMap* onWhite = rgbMapFromImage(&picture);
        ASSERT_NE(onWhite, nullptr);
        IndexedMap* map = rgbMapQuantize(onWhite, 5, nullptr);
        onWhite->destroy(onWhite);
        ASSERT_NE(map, nullptr);
        const IndexedMap* engineMap = engine->m_iMap;
        ASSERT_NE(engineMap, nullptr);
        ASSERT_EQ(engineMap->ncolor, map->ncolor);
        EXPECT_EQ(0, std::memcmp(engineMap->palette, map->palette, sizeof map->palette));
        for (int y = 0; y < 37; ++y)
            for (int x = 0; x < 53; ++x)
                ASSERT_EQ(engineMap->getIndex(engineMap, x, y), map->getIndex(map, x, y)) << x << "," << y;
        map->destroy(map);
        destroyTraceImageEngine(engine);
        engine = nullptr;
    }
}

TEST_F(ColorEngine, GrayModeGivesAGreyPalette)
{
    TestImage image(40, 30, 250, 200, 10);
    image.fillRect(5, 5, 20, 25, 200, 30, 30);
    image.fillRect(22, 5, 35, 25, 20, 30, 160);
    preview(image, kModeColorGray, 8);
    const IndexedMap* map = engine->m_iMap;
    ASSERT_NE(map, nullptr);
    for (int i = 0; i < map->ncolor; ++i) {
        EXPECT_EQ(map->palette[i][0], map->palette[i][1]);
        EXPECT_EQ(map->palette[i][1], map->palette[i][2]);
    }
}

// A dark shape on a transparent background: the smoothing mixes dark into the transparent pixels, but
// every fully transparent pixel must still reach the quantizer as white and come back with alpha 0.
TEST_F(ColorEngine, TransparentPixelsBesideDarkContentStayWhiteForTheQuantizer)
{
    TestImage image(40, 40, 0, 0, 0, 0);
    image.fillRect(10, 10, 30, 30, 20, 20, 20);
    preview(image, kModeColor, 2);
    const IndexedMap* map = engine->m_iMap;
    ASSERT_NE(map, nullptr);
    const auto previews = EngineRecorder::instance().previews();
    ASSERT_EQ(previews.size(), 2u);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool transparent = x < 10 || x >= 30 || y < 10 || y >= 30;
            if (!transparent)
                continue;
            const unsigned char* c = map->palette[map->getIndex(map, x, y)];
            ASSERT_EQ(c[0] + c[1] + c[2], 3 * 255) << x << "," << y;
            const unsigned char* p = &previews[1].pixels[(static_cast<size_t>(y) * 40 + x) * 4];
            // Palette white minus 255, modulo 256, with alpha 0.
            EXPECT_EQ(p[0], 0);
            EXPECT_EQ(p[3], 0);
        }
    }
}

TEST_F(ColorEngine, SingleColourImageGivesOneLayerAroundTheWholeImage)
{
    TestImage image(12, 9, 40, 120, 220);
    preview(image, kModeColor, 8);
    const auto results = trace();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].nRed, 40);
    EXPECT_EQ(results[0].nGreen, 120);
    EXPECT_EQ(results[0].nBlue, 220);
    EXPECT_EQ(results[0].nAlpha, 255);
    ASSERT_EQ(results[0].paths.size(), 1u);
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    auto extend = [&](const TracePoint& p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    };
    for (const TraceCurve& c : results[0].paths[0].curves) {
        // Start, corner and end points; control points may lie slightly outside.
        if (c.nType == 1)
            extend(c.pt1);
        else if (c.nType == 2)
            extend(c.pt1), extend(c.pt2);
        else
            extend(c.pt3);
    }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxX, 12);
    EXPECT_EQ(maxY, 9);
}

TEST_F(ColorEngine, StackScanLayersAreNumberedDarkestFirstAndTheLastMaskIsEverything)
{
    TestImage image(60, 40, 250, 250, 250);
    image.fillRect(5, 5, 25, 35, 10, 10, 10);
    image.fillRect(30, 5, 55, 35, 120, 120, 120);
    preview(image, kModeColor, 3, true);
    const auto results = trace();
    const IndexedMap* map = engine->m_iMap;
    ASSERT_EQ(static_cast<int>(results.size()), map->ncolor);
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].nIndex, static_cast<int>(i));
        if (i > 0) {
            EXPECT_LE(results[i - 1].nRed + results[i - 1].nGreen + results[i - 1].nBlue,
                      results[i].nRed + results[i].nGreen + results[i].nBlue);
        }
    }
    const unsigned char* p = engine->m_preview.image().pImage;
    for (size_t i = 0; i < 60u * 40u * 4; i += 4)
        ASSERT_TRUE(p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 0 && p[i + 3] == 255);
}

// Each layer is exactly the trace of its mask painted black on white, with and without Stack Scan,
// for widths that end inside a word, on a whole word and a few pixels past one.
TEST_F(ColorEngine, EachLayerIsTheTraceOfItsPaintedMask)
{
    for (const int width : {83, 128, 131}) {
        for (const bool stack : {true, false}) {
            SCOPED_TRACE(testing::Message() << "width " << width << (stack ? ", Stack Scan" : ""));
            EngineRecorder::instance().reset();
            if (engine) {
                destroyTraceImageEngine(engine);
                engine = nullptr;
            }
            const int height = 37;
            TestImage image(width, height, 250, 250, 250);
            srandom(static_cast<unsigned>(width));
            for (int n = 0; n < 60; ++n) {
                const int x = static_cast<int>(random() % width), y = static_cast<int>(random() % height);
                const auto shade = static_cast<unsigned char>(40 * (random() % 6));
                image.fillRect(x, y, std::min(width, x + 1 + static_cast<int>(random() % 9)),
                               std::min(height, y + 1 + static_cast<int>(random() % 7)), shade,
                               static_cast<unsigned char>(255 - shade), 90);
            }
            preview(image, kModeColor, 6, stack);
            const auto results = trace();
            const IndexedMap* map = engine->m_iMap;
            ASSERT_EQ(static_cast<int>(results.size()), map->ncolor);
            std::vector<unsigned char> mask(static_cast<size_t>(width) * height * 4);
            for (int i = 0; i < map->ncolor; ++i) {
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const int index = map->getIndex(map, x, y);
                        const bool inside = stack ? index <= i : index == i;
                        std::memset(&mask[(static_cast<size_t>(y) * width + x) * 4], inside ? 0 : 255, 3);
                        mask[(static_cast<size_t>(y) * width + x) * 4 + 3] = 255;
                    }
                TraceResult expected;
                ASSERT_TRUE(traceMaskToPaths({mask.data(), width, height}, expected.paths, nullptr));
                expected.nIndex = i;
                expected.nRed = map->palette[i][0];
                expected.nGreen = map->palette[i][1];
                expected.nBlue = map->palette[i][2];
                EXPECT_EQ(flatten({results[i]}), flatten({expected})) << "layer " << i;
            }
            // The preview ends as the last layer's mask.
            EXPECT_EQ(std::memcmp(engine->m_preview.image().pImage, mask.data(), mask.size()), 0);
            // The quantizer gives the map as index bytes, the one form the trace stage reads.
            EXPECT_NE(byteIndexedMapBytes(map), nullptr);
        }
    }
}

TEST_F(ColorEngine, WithoutStackScanAnUnusedPaletteEntryYieldsAnEmptyLayer)
{
    TestImage image(30, 20, 250, 250, 250);
    image.fillRect(5, 5, 25, 15, 10, 10, 10);
    preview(image, kModeColor, 4, false);
    IndexedMap* map = engine->m_iMap;
    ASSERT_NE(map, nullptr);
    // An entry no pixel maps to: the layers are built from the index map, not from the picture.
    ASSERT_LT(map->ncolor, 256);
    map->palette[map->ncolor][0] = map->palette[map->ncolor][1] = map->palette[map->ncolor][2] = 255;
    map->ncolor += 1;
    const auto results = trace();
    ASSERT_EQ(static_cast<int>(results.size()), map->ncolor);
    EXPECT_TRUE(results.back().paths.empty());
    EXPECT_FALSE(results.front().paths.empty());
}

TEST_F(ColorEngine, EdgeTraceLeavesThePreviewSoTracingTwiceGivesTheSameList)
{
    TestImage image(50, 50, 255, 255, 255);
    image.fillRect(10, 10, 40, 40, 0, 0, 0);
    preview(image, kModeEdge);
    const auto first = trace(1);
    const auto second = trace(2);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].paths.empty());
    EXPECT_EQ(flatten(first), flatten(second));
}

TEST_F(ColorEngine, EdgeTraceOfAnImageWithoutEdgesIsOneEmptyBlackLayer)
{
    TestImage image(20, 20, 90, 90, 90);
    preview(image, kModeEdge);
    const auto results = trace();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].paths.empty());
    EXPECT_EQ(results[0].nRed + results[0].nGreen + results[0].nBlue, 0);
}

// However late a cancel arrives during a Colour trace, nothing is delivered unless every layer was traced.
TEST_F(ColorEngine, CancelledTraceDeliversNothing)
{
    TestImage image(900, 700, 250, 250, 250);
    for (int i = 0; i < 900; i += 12)
        image.fillRect(i, 0, i + 5, 700, static_cast<unsigned char>(i % 200), 60, 90);
    preview(image, kModeColor, 8);
    for (int round = 0; round < 6; ++round) {
        EngineRecorder::instance().reset();
        startTraceImage(engine);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
        cancelTraceImage(engine);
        const auto results = EngineRecorder::instance().results();
        if (!results.empty()) {
            EXPECT_EQ(static_cast<int>(results[0].size()), engine->m_iMap->ncolor);
        }
    }
}

} // namespace
