// A stop asked for while Qt's reader decodes a file ends the reading at the reader's next read of
// the file: it fails as stopped and delivers nothing, in every format the reader reads in pieces.
#include "CGContextAPI.h"
#include "CancellableFile.h"
#include "DecodeTestFiles.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Noise compresses to about its own size: a file of several pieces of kCancellableReadBytes.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same pixels in every run, and with them the same file and number of
    // reads.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores each pixel as one 32-bit word, so rows can be filled directly; the
        // top byte is set to 0xff, as that format expects.
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // The highest quality keeps the writers from shrinking the noise, so that the file stays long
    // enough for SetUp's size check.
    writer.setQuality(100);
    // A format that cannot be written gives an empty array, which fails the size check in SetUp,
    // and the test's body is then not run.
    return writer.write(image) ? bytes : QByteArray();
}

// `format` picks the writer and `fileName` the suffix on disk; they are separate so that the two
// can disagree.
struct StopCase {
    const char* name;
    const char* format;
    const char* fileName;
};

class RasterStop : public ::testing::TestWithParam<StopCase> {
protected:
    void SetUp() override
    {
        const QByteArray bytes = encoded(noise(400, 300), GetParam().format);
        // More than four pieces leave reads still to come after the third poll, where the stop
        // below takes effect.
        ASSERT_GT(bytes.size(), 4 * kCancellableReadBytes) << "the file must take several reads";
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QString::fromLatin1(GetParam().fileName));
        ASSERT_TRUE(writeBytes(m_path, bytes));
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_P(RasterStop, ReadInPiecesEachPolled)
{
    // This limit is never reached, so the object merely counts polls while the whole file is
    // decoded.
    StopAfter never(1 << 30);
    DecodedImage decoded;
    DecodeError error;
    ASSERT_TRUE(readImageFile(m_path, decoded, error, &never)) << error.logText.toStdString();
    EXPECT_EQ(decoded.nWidth, 400);
    EXPECT_GT(never.polls(), 4);
}

TEST_P(RasterStop, StoppedAtTheNextReadDeliversNothing)
{
    // The first two polls let the reading go on and the third stops it, partway through a file of
    // more than four pieces.
    StopAfter third(3);
    DecodedImage decoded;
    std::unique_ptr<unsigned char[]> buffer;
    DecodeError error;
    EXPECT_FALSE(readImageFileIntoBuffer(m_path, decoded, buffer, error, &third));
    EXPECT_TRUE(error.stopped);
    EXPECT_EQ(error.reason.toStdString(), "reading was stopped");
    EXPECT_FALSE(buffer);
    EXPECT_EQ(decoded.nWidth, 0);
}

// The last case is a PNG under a .jpg name: stopping must work as well when the suffix does not
// match the content.
INSTANTIATE_TEST_SUITE_P(Formats, RasterStop,
                         ::testing::ValuesIn(std::vector<StopCase>{
                             {"Png", "png", "noise.png"},
                             {"Bmp", "bmp", "noise.bmp"},
                             {"Tiff", "tiff", "noise.tif"},
                             {"Webp", "webp", "noise.webp"},
                             {"MisnamedPng", "png", "noise.jpg"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
