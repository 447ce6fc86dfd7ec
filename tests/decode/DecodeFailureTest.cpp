// Files that do not decode: each gives one plain reason and leaves the result empty.
#include "CGContextAPI.h"
#include "DecodeTestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One unreadable path and the exact reason expected for it. The name labels the test and the file
// name reappears in the message for the user.
struct FailureCase {
    const char* name;
    const char* fileName;
    // Creates the file (or folder) at the path; null leaves the path missing.
    std::function<void(const QString&)> make;
    const char* reason;
};

// Wraps the bytes in a function that makes them only when the test runs, so listing the cases
// builds no pictures. The assertion needs a lambda that returns void, and its failure leaves only
// the lambda, not the calling test.
std::function<void(const QString&)> contents(std::function<QByteArray()> bytes)
{
    return [bytes](const QString& path) { ASSERT_TRUE(writeBytes(path, bytes())); };
}

// Every pixel is set from its position, which gives enough picture data for the first half of the
// file to keep the whole PNG header. The cut then falls after the header, so the file is still
// recognised as a PNG but is incomplete.
QByteArray truncatedPng()
{
    QImage noise(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noise.setPixel(x, y, qRgba(x * 4, y * 4, (x * y) & 255, 255));
    const QByteArray whole = pngBytes(noise);
    return whole.left(whole.size() / 2);
}

const char* const kNotImage = "not an image this program can read";

// The limit counts pixels, not sides: 23170 × 23170 is 536,848,900 and would fit, while one more
// row makes 536,872,070 and does not. The two PNG cases hold only a header, so the refusal has to
// rest on the claimed size.
std::vector<FailureCase> failureCases()
{
    return {
        {"EmptyFile", "empty.png", contents([] { return QByteArray(); }),
         "not an image this program can read (the file is empty)"},
        {"TruncatedPng", "cut.png", contents(truncatedPng),
         "not an image this program can read (damaged or incomplete)"},
        {"TextNamedPng", "notes.png", contents([] { return QByteArray("just some words\n"); }), kNotImage},
        {"PngHeaderClaimsHugeSize", "huge.png", contents([] { return pngHeaderOnly(100000, 100000); }),
         "too large (100000 × 100000 is over the limit of 536,870,911 pixels)"},
        {"PngHeaderOnePixelRowOverLimit", "over.png", contents([] { return pngHeaderOnly(23170, 23171); }),
         "too large (23170 × 23171 is over the limit of 536,870,911 pixels)"},
        {"Directory", "folder.png", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
         "cannot be read (Is a directory)"},
        {"MissingFile", "absent.png", nullptr, "cannot be read (No such file or directory)"},
        {"BrokenSvg", "broken.svg", contents([] { return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" <<"); }),
         kNotImage},
        {"SvgBelowOnePoint", "tiny.svg",
         contents([] { return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0.5\" height=\"20\"/>"); }),
         "too small (0 × 20, below 1 × 1)"},
        {"SvgOverLimit", "poster.svg", contents([] {
             // 30000 × 30000 is 900,000,000 pixels, so the limit holds for drawings too, although
             // the file itself is tiny.
             return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30000\" height=\"30000\"/>");
         }),
         "too large (30000 × 30000 is over the limit of 536,870,911 pixels)"},
        {"BrokenPdf", "broken.pdf", contents([] { return QByteArray("%PDF-1.4\nnothing else\n"); }), kNotImage},
    };
}

class DecodeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DecodeFailure, PlainReasonAndEmptyResult)
{
    const FailureCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(c.fileName));
    // An empty function tests as false, and the path then stays missing.
    if (c.make)
        c.make(path);

    // Starts out filled, so the empty result checked below can only come from readImageFile
    // clearing it on failure.
    DecodedImage decoded{solidImage(1, 1, Qt::red), 1, 1, 1, 1};
    DecodeError error;
    ASSERT_FALSE(readImageFile(path, decoded, error));
    EXPECT_EQ(error.reason.toStdString(), c.reason);
    // The user sees the bare file name, while the log text checked next must contain the full
    // path.
    EXPECT_EQ(error.userText.toStdString(), std::string(c.fileName) + ": " + c.reason);
    EXPECT_TRUE(error.logText.contains(path)) << error.logText.toStdString();
    EXPECT_TRUE(decoded.image.isNull());
    EXPECT_EQ(decoded.nWidth, 0);
    EXPECT_EQ(decoded.nHeight, 0);
}

// The cases are built when the tests are registered, before any of them runs. Their names must be
// unique and free of spaces and punctuation, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Files, DecodeFailure, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
