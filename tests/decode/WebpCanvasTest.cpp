// A WebP animation whose canvas its first frame leaves mostly empty is refused before Qt's reader
// allocates the canvas; animations whose frames fill their canvas, and still pictures, are read.
#include "CGContextAPI.h"
#include "DecodeTestFiles.h"
#include "WebpFile.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// bytes may pass the value's four: the bytes beyond them are zero.
QByteArray littleEndian(uint32_t value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((uint64_t(value) >> (8 * i)) & 0xFF);
    return out;
}

QByteArray chunk(const char* fourCc, const QByteArray& payload)
{
    return QByteArray(fourCc, 4) + littleEndian(uint32_t(payload.size()), 4) + payload
        + (payload.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

QByteArray riff(const QByteArray& chunks)
{
    return "RIFF" + littleEndian(uint32_t(chunks.size() + 4), 4) + "WEBP" + chunks;
}

// A still 4 × 4 WebP written by Qt: its picture chunk serves as an animation's frame.
QByteArray stillWebp()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "webp").write(image);
    return bytes;
}

// An animation of one 4 × 4 frame at the top left of a canvas of width × height.
QByteArray animation(uint32_t width, uint32_t height)
{
    const QByteArray canvas = QByteArray("\x12\0\0\0", 4) + littleEndian(width - 1, 3) + littleEndian(height - 1, 3);
    const QByteArray frame = littleEndian(0, 6) + littleEndian(3, 3) + littleEndian(3, 3) + littleEndian(100, 3)
        + QByteArray(1, '\0') + stillWebp().mid(12);
    return riff(chunk("VP8X", canvas) + chunk("ANIM", QByteArray(6, '\0')) + chunk("ANMF", frame));
}

struct CanvasCase {
    const char* name;
    QByteArray bytes;
    int64_t width;
    bool unbacked;
};

std::vector<CanvasCase> canvasCases()
{
    const QByteArray huge = animation(20050, 20050);
    return {
        {"SmallCanvas", animation(64, 48), 64, false},
        {"EmptyPartJustWithinTheLimit", animation(8192, 8192), 8192, false},
        {"EmptyPartJustOverTheLimit", animation(8193, 8192), 8193, true},
        {"HugeCanvasOfATinyFrame", huge, 20050, true},
        {"CutBeforeTheFrame", huge.left(50), 0, false},
        {"StillPicture", stillWebp(), 0, false},
        {"NotAWebp", QByteArray("RIFF\0\0\0\0WAVEfmt ....................", 36), 0, false},
    };
}

class WebpAnimation : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(WebpAnimation, CanvasAgainstItsFirstFrame)
{
    const CanvasCase& c = GetParam();
    const WebpCanvas canvas
        = webpAnimationCanvas(reinterpret_cast<const unsigned char*>(c.bytes.constData()), size_t(c.bytes.size()));
    EXPECT_EQ(canvas.width, c.width);
    EXPECT_EQ(canvas.framePixels, c.width > 0 ? 16 : 0);
    EXPECT_EQ(webpCanvasIsUnbacked(canvas), c.unbacked);
}

INSTANTIATE_TEST_SUITE_P(Webp, WebpAnimation, ::testing::ValuesIn(canvasCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WebpAnimationRead, HugeCanvasRefusedSmallOneRead)
{
    QTemporaryDir dir;
    const QString huge = dir.filePath(QStringLiteral("huge.webp"));
    const QString small = dir.filePath(QStringLiteral("small.webp"));
    ASSERT_TRUE(writeBytes(huge, animation(20050, 20050)));
    ASSERT_TRUE(writeBytes(small, animation(64, 48)));
    DecodedImage decoded;
    std::unique_ptr<unsigned char[]> buffer;
    DecodeError error;
    EXPECT_FALSE(readImageFileIntoBuffer(huge, decoded, buffer, error));
    EXPECT_EQ(error.reason.toStdString(),
              "too large (a canvas of 20050 × 20050 that its first frame leaves mostly empty)");
    EXPECT_FALSE(buffer);
    ASSERT_TRUE(readImageFileIntoBuffer(small, decoded, buffer, error)) << error.logText.toStdString();
    EXPECT_EQ(decoded.nWidth, 64);
    EXPECT_EQ(decoded.nHeight, 48);
}

} // namespace
