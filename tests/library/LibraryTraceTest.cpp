// Tracing through the library: pixel buffers of each layout, files, bad input, cancelling, threads.
#include "LibraryHandles.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// A black square of 6 x 6 pixels with a white margin of two on each side. The result tests rely on
// it giving exactly one layer with one closed outline.
const std::vector<std::string> kSquare = {
    "..........", //
    "..........", //
    "..######..", //
    "..######..", //
    "..######..", //
    "..######..", //
    "..######..", //
    "..######..", //
    "..........", //
    "..........", //
};

// The picture in the given layout, each row followed by `padding` bytes of noise.
std::vector<unsigned char> laidOut(const Drawing& picture, qm_pixel_format format, size_t padding)
{
    std::vector<unsigned char> bytes;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            // The format's value is also its number of bytes per pixel (grey 1, RGB 3, RGBA 4), so
            // copying that many leading bytes converts the pixel. For grey this keeps the red byte
            // alone, which is right only because drawing() gives all three channels the same
            // level.
            const unsigned char* rgba = &picture.rgba[(size_t(y) * picture.width + x) * 4];
            bytes.insert(bytes.end(), rgba, rgba + static_cast<int>(format));
        }
        // The filler is neither the black 0 nor the white 255 of the picture, so padding read as
        // pixels would change the trace.
        bytes.insert(bytes.end(), padding, 0x5a);
    }
    return bytes;
}

struct LayoutCase {
    const char* name;
    qm_pixel_format format;
    size_t padding;
};

class PixelLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PixelLayout, TracesAsTheSamePixelsInRgba)
{
    const Settings settings = settingsWith({{"mode", "color"}, {"colors", "2"}});
    const Drawing picture = drawing(kSquare);
    // The reference is the same picture as RGBA without gaps, in rows of 40 bytes.
    const Result expected = traceRgba(settings.get(), picture);
    ASSERT_TRUE(expected) << qm_last_error();

    const std::vector<unsigned char> bytes = laidOut(picture, GetParam().format, GetParam().padding);
    // The stride counts the padding too: ten RGB pixels with 5 bytes of padding make rows of 35
    // bytes, ten grey ones with 3 make 13.
    const size_t stride = size_t(picture.width) * static_cast<int>(GetParam().format) + GetParam().padding;
    qm_result* traced = nullptr;
    ASSERT_EQ(qm_trace_pixels(settings.get(), bytes.data(), picture.width, picture.height, stride, GetParam().format,
                              nullptr, &traced),
              QM_OK)
        << qm_last_error();
    const Result result(traced);
    EXPECT_EQ(writtenBytes(result.get(), settings.get(), "svg"), writtenBytes(expected.get(), settings.get(), "svg"));
}

INSTANTIATE_TEST_SUITE_P(Library, PixelLayout,
                         ::testing::ValuesIn(std::vector<LayoutCase>{
                             {"Grey", QM_PIXELS_GREY, 0},
                             {"GreyPadded", QM_PIXELS_GREY, 3},
                             {"Rgb", QM_PIXELS_RGB, 0},
                             {"RgbPadded", QM_PIXELS_RGB, 5},
                             {"RgbaPadded", QM_PIXELS_RGBA, 8},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Straight alpha is premultiplied as the decoders premultiply a PNG file's pixels.
TEST(LibraryTrace, TranslucentPixelsTraceAsTheSamePngFile)
{
    // This format holds straight alpha. The left half is opaque, and on the right alpha rises from
    // 60 in the top row to 165 in the bottom one. The colours stay in range as well: red falls
    // from 200 to 16 and green rises from 40 to 190.
    QImage image(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(200 - 8 * x, 40 + 10 * y, 90, x < 12 ? 255 : 60 + 7 * y));
    const std::string path = testing::TempDir() + "translucent.png";
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    // RGBA8888 is straight as well and lies in memory as red, green, blue, alpha, the order that
    // QM_PIXELS_RGBA stands for. A premultiplied format here would have its colours multiplied
    // twice.
    const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
    const Settings settings = settingsWith({{"mode", "color"}, {"keep-transparency", ""}});

    qm_result* fromFile = nullptr;
    qm_result* fromPixels = nullptr;
    ASSERT_EQ(qm_trace_file(settings.get(), path.c_str(), nullptr, &fromFile), QM_OK) << qm_last_error();
    // Owned at once, so that the result is freed even if the next assertion leaves the test.
    const Result file(fromFile);
    ASSERT_EQ(qm_trace_pixels(settings.get(), straight.constBits(), straight.width(), straight.height(),
                              size_t(straight.bytesPerLine()), QM_PIXELS_RGBA, nullptr, &fromPixels),
              QM_OK)
        << qm_last_error();
    const Result pixels(fromPixels);
    EXPECT_EQ(writtenBytes(pixels.get(), settings.get(), "svg"), writtenBytes(file.get(), settings.get(), "svg"));
}

// When pixels is false the call gets a null pointer. The format is a plain int so that a case can
// hold a number the enum does not name.
struct BadPixelsCase {
    const char* name;
    bool pixels;
    int32_t width;
    int32_t height;
    size_t stride;
    int format;
    const char* problem;
};

class BadPixels : public ::testing::TestWithParam<BadPixelsCase> {};

TEST_P(BadPixels, AreRefusedWithTheirReason)
{
    const Settings settings(qm_settings_new());
    // One byte is enough for every case, since each must be refused before any pixel is read.
    const unsigned char byte = 0;
    const BadPixelsCase& c = GetParam();
    // Starts as a non-null pointer that is never followed, so that finding null afterwards proves
    // the refused call cleared it.
    qm_result* result = reinterpret_cast<qm_result*>(&result);
    EXPECT_EQ(qm_trace_pixels(settings.get(), c.pixels ? &byte : nullptr, c.width, c.height, c.stride,
                              static_cast<qm_pixel_format>(c.format), nullptr, &result),
              QM_ERROR_ARGUMENT);
    EXPECT_EQ(result, nullptr);
    EXPECT_STREQ(qm_last_error(), c.problem);
}

// Each case breaks one rule and keeps the rest valid, so that the message is certain. Four RGB
// pixels need 12 bytes, so a stride of 11 is one short. 65536 x 8193 is 536,936,448 pixels, or
// 2,147,745,792 bytes as RGBA, more than a signed 32-bit number holds.
INSTANTIATE_TEST_SUITE_P(
    Library, BadPixels,
    ::testing::ValuesIn(std::vector<BadPixelsCase>{
        {"NoPixels", false, 1, 1, 4, QM_PIXELS_RGBA, "no pixels"},
        {"ZeroWidth", true, 0, 1, 4, QM_PIXELS_RGBA, "a picture of 0 x 1 pixels has nothing to trace"},
        {"NegativeHeight", true, 1, -3, 4, QM_PIXELS_RGBA, "a picture of 1 x -3 pixels has nothing to trace"},
        {"PastTheSizeLimit", true, 65536, 8193, 65536 * 4, QM_PIXELS_RGBA,
         "a picture of 65536 x 8193 pixels is past the size limit"},
        {"ShortRows", true, 4, 2, 11, QM_PIXELS_RGB, "rows of 11 bytes are too short for 4 pixels of 3 bytes"},
        {"UnknownFormat", true, 1, 1, 4, 2, "the pixel format is not grey (1), RGB (3) or RGBA (4)"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LibraryResult, ReadsLayersPathsAndSegments)
{
    const Settings settings = settingsWith({{"mode", "bw"}});
    const Result result = traceRgba(settings.get(), drawing(kSquare));
    ASSERT_TRUE(result) << qm_last_error();
    EXPECT_EQ(qm_result_width(result.get()), 10);
    EXPECT_EQ(qm_result_height(result.get()), 10);
    ASSERT_EQ(qm_result_layer_count(result.get()), 1u);
    qm_layer layer;
    ASSERT_EQ(qm_result_layer(result.get(), 0, &layer), QM_OK);
    EXPECT_EQ(layer.red + layer.green + layer.blue, 0);
    EXPECT_EQ(layer.stroked, 0);
    ASSERT_EQ(layer.path_count, 1u);
    EXPECT_EQ(qm_result_path_closed(result.get(), 0, 0), 1);

    // The count is asked for first to size the buffer; the second call then returns how many
    // segments it filled in.
    const size_t count = qm_result_segment_count(result.get(), 0, 0);
    std::vector<qm_segment> segments(count);
    ASSERT_EQ(qm_result_segments(result.get(), 0, 0, segments.data(), segments.size()), count);
    ASSERT_GE(count, 2u);
    EXPECT_EQ(segments.front().kind, QM_SEGMENT_START);
    size_t drawn = 0;
    for (const qm_segment& segment : segments) {
        // Adds 1 for each segment except a start, which only places the pen. The library's own
        // segment count leaves starts out too, hence the comparison at the end.
        drawn += segment.kind != QM_SEGMENT_START;
        // Every entry is checked whatever the kind of segment, so entries a kind has no use for
        // must also lie within the 10 x 10 picture.
        for (float x : segment.x)
            EXPECT_TRUE(x >= 0 && x <= 10);
        for (float y : segment.y)
            EXPECT_TRUE(y >= 0 && y <= 10);
    }
    const qm_counts counts = qm_result_counts(result.get());
    EXPECT_EQ(counts.layers, 1u);
    EXPECT_EQ(counts.outlines, 1u);
    EXPECT_EQ(counts.segments, drawn);
}

TEST(LibraryResult, IndicesOutOfRangeGiveNothing)
{
    // The square gives one layer with one path, so index 1 is the first one out of range for both.
    const Settings settings = settingsWith({{"mode", "bw"}});
    const Result result = traceRgba(settings.get(), drawing(kSquare));
    ASSERT_TRUE(result);
    qm_layer layer;
    EXPECT_EQ(qm_result_layer(result.get(), 1, &layer), QM_ERROR_ARGUMENT);
    EXPECT_STREQ(qm_last_error(), "no layer 1");
    EXPECT_EQ(qm_result_segment_count(result.get(), 0, 1), 0u);
    EXPECT_EQ(qm_result_segment_count(result.get(), 5, 0), 0u);
    EXPECT_EQ(qm_result_path_closed(result.get(), 0, 1), 0);
    // There is room for one segment although the path has at least two: the call returns the
    // number it stored, not the number there are. With no buffer it stores none, whatever capacity
    // is claimed.
    qm_segment one;
    EXPECT_EQ(qm_result_segments(result.get(), 0, 0, &one, 1), 1u);
    EXPECT_EQ(qm_result_segments(result.get(), 0, 0, nullptr, 7), 0u);
    EXPECT_EQ(qm_result_layer_count(nullptr), 0u);
}

TEST(LibraryTrace, ARaisedCancelStopsTheTrace)
{
    const Settings settings(qm_settings_new());
    const Cancel cancel(qm_cancel_new());
    // Raised before the trace begins, so the outcome does not depend on timing. The flag stays
    // raised, and the file trace below is stopped by the same one.
    qm_cancel_raise(cancel.get());
    EXPECT_EQ(qm_cancel_is_raised(cancel.get()), 1);
    const Drawing picture = drawing(kSquare);
    qm_result* result = nullptr;
    EXPECT_EQ(qm_trace_pixels(settings.get(), picture.rgba.data(), picture.width, picture.height,
                              size_t(picture.width) * 4, QM_PIXELS_RGBA, cancel.get(), &result),
              QM_ERROR_CANCELLED);
    EXPECT_EQ(result, nullptr);
    EXPECT_STREQ(qm_last_error(), "stopped");
    const std::string path = std::string(QM_FIXTURES_DIR) + "/logo-emblem.png";
    EXPECT_EQ(qm_trace_file(settings.get(), path.c_str(), cancel.get(), &result), QM_ERROR_CANCELLED);
    EXPECT_EQ(result, nullptr);
}

TEST(LibraryTrace, FourThreadsGiveTheBytesOfOne)
{
    const Settings settings = settingsWith({{"mode", "color"}, {"colors", "6"}});
    const std::string path = std::string(QM_FIXTURES_DIR) + "/logo-emblem.png";
    // One trace on this thread alone, finished before the others start, gives the bytes to compare
    // with.
    qm_result* alone = nullptr;
    ASSERT_EQ(qm_trace_file(settings.get(), path.c_str(), nullptr, &alone), QM_OK) << qm_last_error();
    const Result single(alone);
    const std::vector<unsigned char> expected = writtenBytes(single.get(), settings.get(), "svg");
    ASSERT_FALSE(expected.empty());

    // Sized up front and never grown, so each thread can keep a reference to its own slot and no
    // two threads write to the same one. The settings and the path are shared, but only read.
    std::vector<std::vector<unsigned char>> written(4);
    std::vector<std::thread> threads;
    for (auto& bytes : written)
        threads.emplace_back([&] {
            // A failed trace leaves the slot empty, which cannot equal the expected bytes, as
            // those were checked not to be empty. The failure thus shows on the main thread after
            // the joins.
            qm_result* result = nullptr;
            if (qm_trace_file(settings.get(), path.c_str(), nullptr, &result) == QM_OK)
                bytes = writtenBytes(result, settings.get(), "svg");
            qm_result_free(result);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& bytes : written)
        EXPECT_EQ(bytes, expected);
}

// The reason is the part of the message after the path and a colon.
struct BadFileCase {
    const char* name;
    const char* contents; // null: no file at all; "/": a folder
    const char* reason;
};

class BadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, IsAnInputErrorNamingTheFile)
{
    const std::string path = testing::TempDir() + "bad-" + GetParam().name;
    // Clears what an earlier, broken-off run may have left; otherwise the missing file might
    // exist.
    std::filesystem::remove_all(path);
    if (GetParam().contents != nullptr && std::string(GetParam().contents) == "/")
        std::filesystem::create_directory(path);
    else if (GetParam().contents != nullptr)
        std::ofstream(path) << GetParam().contents;
    const Settings settings(qm_settings_new());
    qm_result* result = nullptr;
    EXPECT_EQ(qm_trace_file(settings.get(), path.c_str(), nullptr, &result), QM_ERROR_INPUT);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(std::string(qm_last_error()), path + ": " + GetParam().reason);
    std::filesystem::remove_all(path);
}

// Test names may not contain a dot, so only the first four letters are used: miss, fold and text.
// A new case needs four letters of its own, without a dot among them.
INSTANTIATE_TEST_SUITE_P(Library, BadFile,
                         ::testing::ValuesIn(std::vector<BadFileCase>{
                             {"missing.png", nullptr, "cannot be read (No such file or directory)"},
                             {"folder.png", "/", "cannot be read (Is a directory)"},
                             {"text.png", "not a picture at all\n", "not an image this program can read"},
                         }),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 4); });

} // namespace
