// A PNG that declares sRGB is taken as sRGB: the same pixels saved with the sRGB chunk, also beside the
// gAMA and cHRM chunks some programs write with it or instead of it, decode to the same bytes as
// without any.
#include "CGContextAPI.h"
#include "DecodeTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

namespace {

// PNG chunks are built by hand, spliced into a PNG saved from a QImage and decoded with
// readImageFileIntoBuffer; the bytes are then compared with those of the same PNG without the
// chunks. chunk() and bigEndian() make the pieces, withChunks() places them and decodedBytes()
// runs the decoder through a temporary file. One test requires equal bytes for chunks that
// describe sRGB, the other different bytes for chunks that describe something else.
QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out;
    // The length counts the data alone, whereas the checksum below covers the type and the data.
    const quint32 length = quint32(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((length >> shift) & 255);
    const QByteArray typed = QByteArray(type) + data;
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())));
    out += typed;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((crc >> shift) & 255);
    return out;
}

// Writes each value as four bytes, highest first: 45455 becomes 00 00 B1 8F.
QByteArray bigEndian(const std::vector<quint32>& values)
{
    QByteArray out;
    for (quint32 value : values)
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((value >> shift) & 255);
    return out;
}

// The PNG with the chunks inserted after its header chunk (8 bytes of signature, 25 of IHDR).
QByteArray withChunks(const QByteArray& png, const QByteArray& chunks)
{
    // Colour chunks have to come before the pixel data, and right after the header is early enough
    // for all of them.
    return png.left(33) + chunks + png.mid(33);
}

// Returns the decoded pixels, four bytes each, or an empty array when no buffer was produced.
// Failures are recorded without stopping the test, so callers must be ready for the empty result.
QByteArray decodedBytes(const QByteArray& file)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    EXPECT_TRUE(writeBytes(path, file));
    DecodedImage decoded;
    DecodeError error;
    std::unique_ptr<unsigned char[]> buffer;
    EXPECT_TRUE(readImageFileIntoBuffer(path, decoded, buffer, error)) << error.logText.toStdString();
    if (!buffer)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(buffer.get()), qsizetype(decoded.nWidth) * decoded.nHeight * 4);
}

TEST(PngColourSpace, DeclaredSrgbDecodesAsTheSamePixelsWithout)
{
    QImage gradient(64, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.setPixel(x, y, qRgba(x * 4, 255 - x * 4, (x * 7 + y * 50) & 255, 255));
    const QByteArray plain = pngBytes(gradient);
    const QByteArray srgb = chunk("sRGB", QByteArray(1, '\0'));
    // The chunk stores gamma times 100000, so 45455 stands for 1/2.2.
    const QByteArray gamma = chunk("gAMA", bigEndian({45455}));
    // Coordinates times 100000, as x and y pairs for white, red, green and blue.
    const QByteArray chromaticities = chunk("cHRM", bigEndian({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000}));

    const QByteArray expected = decodedBytes(plain);
    // Without this check, decodes that all failed would give empty arrays and pass as equal.
    ASSERT_FALSE(expected.isEmpty());
    const struct {
        const char* name;
        QByteArray chunks;
    } cases[] = {
        {"sRGB alone", srgb},
        {"sRGB, gAMA and cHRM", srgb + gamma + chromaticities},
        {"gAMA and cHRM before sRGB", gamma + chromaticities + srgb},
        {"gAMA and cHRM of sRGB without the sRGB chunk", gamma + chromaticities},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodedBytes(withChunks(plain, c.chunks)), expected) << c.name;
}

// Other gammas and primaries still convert to sRGB.
TEST(PngColourSpace, OtherGammaOrPrimariesConverted)
{
    QImage gradient(64, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 64; ++x)
        gradient.setPixel(x, 0, qRgba(x * 4, 128, 255 - x * 4, 255));
    const QByteArray plain = pngBytes(gradient);
    const QByteArray expected = decodedBytes(plain);
    // A gamma of 1.0, so the samples are linear light and must change on conversion to sRGB.
    const QByteArray linear = chunk("gAMA", bigEndian({100000}));
    const QByteArray otherPrimaries = chunk("cHRM", bigEndian({31270, 32900, 70000, 29000, 21000, 71000, 15000, 6000}));
    EXPECT_NE(decodedBytes(withChunks(plain, linear)), expected);
    // The gamma is the one accepted as sRGB above, so a difference here can come only from the
    // primaries.
    EXPECT_NE(decodedBytes(withChunks(plain, chunk("gAMA", bigEndian({45455})) + otherPrimaries)), expected);
}

} // namespace
