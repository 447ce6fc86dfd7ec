// Kept transparency and the removed background in the Colour modes, through the engine's own workers,
// and the quantizer that leaves transparent pixels out of its palette.
#include "EngineRecorder.h"
#include "LayerCoverage.h"
#include "engine/EngineState.h"
#include "quantize/ImageMaps.h"
#include "quantize/rgbMapQuantize.h"
#include "tracer/traceMaskToPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    int32_t mode = kModeColor;
    int32_t colours = 8;
    bool stack = true;
    bool keepTransparency = false;
    bool removeBackground = false;
};

class KeepTransparency : public ::testing::Test {
protected:
    void SetUp() override { EngineRecorder::instance().reset(); }
    void TearDown() override { close(); }

    void close()
    {
        if (engine)
            destroyTraceImageEngine(engine);
        engine = nullptr;
    }

    // Runs the preview of `image` with the options, then its trace; returns the delivered list
    // (empty when nothing was delivered) and leaves the final preview in `finalPreview`.
    std::vector<TraceResult> run(TestImage& image, const Options& options)
    {
        close();
        EngineRecorder::instance().reset();
        engine = createRecordedEngine(options.mode, 60, 8, options.colours, options.stack);
        setKeepTransparency(engine, options.keepTransparency);
        setRemoveBackground(engine, options.removeBackground);
        EXPECT_TRUE(setTraceImage(engine, image.record()));
        EXPECT_TRUE(EngineRecorder::instance().waitFor("2"));
        const auto previews = EngineRecorder::instance().previews();
        finalPreview = previews.empty() ? std::vector<unsigned char>{} : previews.back().pixels;
        startTraceImage(engine);
        EXPECT_TRUE(EngineRecorder::instance().waitFor("4"));
        cancelTraceImage(engine);
        const auto results = EngineRecorder::instance().results();
        EXPECT_EQ(results.size(), 1u);
        return results.empty() ? std::vector<TraceResult>{} : results.back();
    }

    TraceImageEngineHandle engine = nullptr;
    std::vector<unsigned char> finalPreview;
};

// Every curve of every layer as one comparable list of numbers.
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

// Two coloured blocks on a transparent background, a strip of dark pixels too faint to count (alpha
// 100) and one just opaque enough (alpha 128), all premultiplied:
//   ........................
//   ...RRRRRRRR..BBBBBB.....
//   ...RRRRRRRR..BBBBBB.....   (rows 3-11)
//   ..ffffffffffffffffffff..   (rows 12-13, alpha 100)
//   ..hhhhhhhhhhhhhhhhhhhh..   (rows 14-15, alpha 128)
TestImage blocksOnTransparency()
{
    TestImage image(24, 18, 0, 0, 0, 0);
    image.fillRect(3, 3, 11, 12, 200, 30, 30);
    image.fillRect(13, 3, 19, 12, 30, 40, 190);
    image.fillRect(2, 12, 22, 14, 20, 20, 20, 100);
    image.fillRect(2, 14, 22, 16, 20, 20, 20, 128);
    return image;
}

bool isTransparent(const TestImage& image, int32_t x, int32_t y)
{
    return image.bytes[(static_cast<size_t>(y) * image.width + x) * 4 + 3] < 128;
}

struct ModeCase {
    const char* name;
    int32_t mode;
    bool stack;
};

class TransparentPixels : public KeepTransparency, public ::testing::WithParamInterface<ModeCase> {};

// Kept: each layer is the trace of its mask without the transparent pixels, no layer covers one of
// them, and the final preview shows them as (0, 0, 0, 0). Not kept: a white layer covers them.
TEST_P(TransparentPixels, BelongToNoLayerOnlyWhenKept)
{
    TestImage image = blocksOnTransparency();
    const int32_t width = image.width, height = image.height;
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        const bool stack = GetParam().stack;
        const auto results = run(image, {GetParam().mode, 8, stack, keep, false});
        const IndexedMap* map = engine->m_iMap;
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(static_cast<int32_t>(results.size()), map->ncolor);
        bool whiteLayerCoversTransparency = false;
        std::vector<unsigned char> mask(static_cast<size_t>(width) * height * 4);
        for (int32_t i = 0; i < map->ncolor; ++i) {
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const int32_t index = map->getIndex(map, x, y);
                    const bool inside = (stack ? index <= i : index == i) && !(keep && isTransparent(image, x, y));
                    unsigned char* p = &mask[(static_cast<size_t>(y) * width + x) * 4];
                    std::memset(p, inside ? 0 : 255, 3);
                    p[3] = 255;
                }
            }
            TraceResult expected;
            ASSERT_TRUE(traceMaskToPaths({mask.data(), width, height}, expected.paths, nullptr));
            expected.nIndex = i;
            expected.nRed = map->palette[i][0];
            expected.nGreen = map->palette[i][1];
            expected.nBlue = map->palette[i][2];
            EXPECT_EQ(flatten({results[i]}), flatten({expected})) << "layer " << i;

            const std::vector<bool> covered = layerCoverage(results[i], width, height);
            const bool white = results[i].nRed > 240 && results[i].nGreen > 240 && results[i].nBlue > 240;
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    if (!isTransparent(image, x, y) || !covered[static_cast<size_t>(y) * width + x])
                        continue;
                    ASSERT_FALSE(keep) << "layer " << i << " covers " << x << "," << y;
                    whiteLayerCoversTransparency |= white;
                }
            }
        }
        EXPECT_EQ(whiteLayerCoversTransparency, !keep);
        if (!keep)
            continue;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const unsigned char* p = &finalPreview[(static_cast<size_t>(y) * width + x) * 4];
                if (isTransparent(image, x, y))
                    ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << "," << y;
                else
                    ASSERT_GE(p[3], 128) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ColourModes, TransparentPixels,
                         ::testing::Values(ModeCase{"ColourStack", kModeColor, true},
                                           ModeCase{"ColourNoStack", kModeColor, false},
                                           ModeCase{"GreyStack", kModeColorGray, true},
                                           ModeCase{"GreyNoStack", kModeColorGray, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A red disc with an anti-aliased rim on a transparent background, premultiplied.
TestImage discOnTransparency()
{
    const int32_t size = 48;
    TestImage image(size, size, 0, 0, 0, 0);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            const double distance = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
            const double coverage = std::clamp(18.0 - distance, 0.0, 1.0);
            const auto alpha = static_cast<unsigned char>(std::lround(255 * coverage));
            image.fillRect(x, y, x + 1, y + 1, static_cast<unsigned char>(220 * alpha / 255),
                           static_cast<unsigned char>(40 * alpha / 255), static_cast<unsigned char>(40 * alpha / 255),
                           alpha);
        }
    }
    return image;
}

// Kept, the palette holds the disc's red and the blends of its rim only: every entry is a red (red
// well above green and blue) and none is near white. Not kept, the background takes a white entry.
TEST_F(KeepTransparency, PaletteOfAOneColourLogoHasItsColourAndRimBlendsOnly)
{
    TestImage image = discOnTransparency();
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        run(image, {kModeColor, 8, true, keep, false});
        const IndexedMap* map = engine->m_iMap;
        ASSERT_NE(map, nullptr);
        bool nearWhite = false;
        for (int32_t i = 0; i < map->ncolor; ++i) {
            const unsigned char* c = map->palette[i];
            nearWhite |= c[0] >= 230 && c[1] >= 230 && c[2] >= 230;
            if (keep) {
                EXPECT_GE(c[0], c[1] + 40) << "entry " << i;
                EXPECT_GE(c[0], c[2] + 40) << "entry " << i;
            }
        }
        EXPECT_EQ(nearWhite, !keep);
    }
}

struct BackgroundCase {
    const char* name;
    int32_t mode;
    bool stack;
    bool keep;
};

class RemoveBackground : public KeepTransparency, public ::testing::WithParamInterface<BackgroundCase> {};

// The list without background is the full list less its last layer, the one painted first; in Edge
// and black-and-white modes, whose one black layer is the drawing, the option changes nothing.
TEST_P(RemoveBackground, DropsExactlyTheBottomLayer)
{
    const BackgroundCase& c = GetParam();
    TestImage image(30, 20, 250, 250, 250);
    image.fillRect(4, 4, 14, 16, 10, 10, 10);
    image.fillRect(16, 4, 26, 16, 120, 60, 200);
    image.fillRect(0, 17, 30, 20, 0, 0, 0, 0);
    const auto full = run(image, {c.mode, 4, c.stack, c.keep, false});
    const auto removed = run(image, {c.mode, 4, c.stack, c.keep, true});
    ASSERT_FALSE(full.empty());
    if (c.mode == kModeEdge || c.mode == kModeBlackWhite) {
        EXPECT_EQ(flatten(removed), flatten(full));
        return;
    }
    ASSERT_GE(full.size(), 2u);
    EXPECT_EQ(flatten(removed), flatten({full.begin(), full.end() - 1}));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, RemoveBackground,
                         ::testing::Values(BackgroundCase{"ColourStack", kModeColor, true, false},
                                           BackgroundCase{"ColourNoStack", kModeColor, false, false},
                                           BackgroundCase{"ColourStackKept", kModeColor, true, true},
                                           BackgroundCase{"GreyNoStackKept", kModeColorGray, false, true},
                                           BackgroundCase{"Edge", kModeEdge, true, false},
                                           BackgroundCase{"BlackWhite", kModeBlackWhite, true, false},
                                           BackgroundCase{"BlackWhiteKept", kModeBlackWhite, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One colour and no background: the list is empty, and delivered.
TEST_F(KeepTransparency, RemovingTheOnlyLayerDeliversAnEmptyList)
{
    TestImage image(10, 10, 60, 90, 120);
    EXPECT_TRUE(run(image, {kModeColor, 8, true, false, true}).empty());
    EXPECT_EQ(EngineRecorder::instance().results().size(), 1u);
}

// A picture without an opaque pixel keeps nothing: no palette entry, an empty list, a transparent preview.
TEST_F(KeepTransparency, AFullyTransparentPictureGivesNoLayer)
{
    TestImage image(16, 12, 0, 0, 0, 0);
    image.fillRect(4, 4, 12, 8, 50, 0, 0, 50);
    EXPECT_TRUE(run(image, {kModeColor, 8, true, true, false}).empty());
    EXPECT_EQ(EngineRecorder::instance().results().size(), 1u);
    ASSERT_NE(engine->m_iMap, nullptr);
    EXPECT_EQ(engine->m_iMap->ncolor, 0);
    ASSERT_EQ(finalPreview.size(), 16u * 12 * 4);
    for (unsigned char byte : finalPreview)
        ASSERT_EQ(byte, 0);
}

// The quantizer on its own: the colours of pixels left out take no entry, yet those pixels get the
// index of their nearest entry; with every pixel left out there is no entry and every index is 0.
TEST(QuantizeLeavingOutTransparent, PaletteOfTheOtherPixelsOnly)
{
    // Columns: opaque black, opaque white, green at alpha 127 (left out), green at alpha 128 (counted).
    struct Column {
        unsigned char rgb[3];
        unsigned char alpha;
    };
    const Column columns[] = {{{0, 0, 0}, 255}, {{255, 255, 255}, 255}, {{0, 200, 0}, 127}, {{0, 200, 0}, 128}};
    for (const bool withGreen : {true, false}) {
        SCOPED_TRACE(withGreen ? "green counted" : "only left-out green");
        const int32_t width = withGreen ? 4 : 3, height = 5;
        std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
        RgbMapOwner map(rgbMapCreate(width, height));
        ASSERT_TRUE(map);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const Column& c = columns[x];
                map->setRgb(map.get(), x, y, c.rgb[0], c.rgb[1], c.rgb[2]);
                rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] = c.alpha;
            }
        }
        const TraceImage alpha{rgba.data(), width, height};
        IndexedMapOwner indexed(rgbMapQuantize(map.get(), 8, nullptr, &alpha));
        ASSERT_TRUE(indexed);
        ASSERT_EQ(indexed->ncolor, withGreen ? 3 : 2);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const unsigned char* entry = indexed->palette[indexed->getIndex(indexed.get(), x, y)];
                const unsigned char* expected = x == 2 && !withGreen ? columns[0].rgb : columns[x].rgb;
                ASSERT_EQ(std::memcmp(entry, expected, 3), 0) << x << "," << y;
            }
        }
    }

    std::vector<unsigned char> clear(6 * 4);
    RgbMapOwner map(rgbMapCreate(3, 2));
    ASSERT_TRUE(map);
    for (int32_t i = 0; i < 6; ++i)
        map->setRgb(map.get(), i % 3, i / 3, 255, 255, 255);
    const TraceImage transparent{clear.data(), 3, 2};
    IndexedMapOwner indexed(rgbMapQuantize(map.get(), 8, nullptr, &transparent));
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->ncolor, 0);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(indexed->getIndex(indexed.get(), i % 3, i / 3), 0);
}

} // namespace
