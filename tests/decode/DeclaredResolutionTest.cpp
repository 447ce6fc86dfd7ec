// The resolution a file declares: PNG's pHYs, JPEG's JFIF density and its Exif resolution, in pixels
// per inch, and nothing for files that declare none or whose header is cut short.
#include "DeclaredResolution.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds small PNG and JPEG headers byte by byte and checks what declaredResolution reads from
// them. Numbers are written in either byte order, wrapped with their length as PNG chunks or JPEG
// segments, and placed between a fixed start and end of file. A few cases use files that Qt itself
// writes instead. The bytes of each case go to one parameterized test, where an expected width of
// 0 stands for no resolution.
QByteArray numberBytes(quint32 value, int count, bool bigEndian = true)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        // With a count of 2, the value 42 gives the bytes 0, 42 in big-endian order (shifts 8, 0)
        // and 42, 0 in little-endian order (shifts 0, 8).
        const int shift = 8 * (bigEndian ? count - 1 - i : i);
        out += char((value >> shift) & 255);
    }
    return out;
}

// A chunk with a zero CRC: the resolution is read without checking it.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    return numberBytes(quint32(data.size()), 4) + QByteArray(type) + data + numberBytes(0, 4);
}

QByteArray pngWith(const QByteArray& beforeData)
{
    // The explicit length keeps the zero bytes, at which a plain C string would end. The signature
    // and this chunk take 8 + 25 = 33 bytes, the offset that the png_cut_in_phys case counts from.
    const QByteArray header = numberBytes(1, 4) + numberBytes(1, 4) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + beforeData + pngChunk("IDAT", "x")
        + pngChunk("IEND", {});
}

QByteArray phys(quint32 across, quint32 down, int unit)
{
    return pngChunk("pHYs", numberBytes(across, 4) + numberBytes(down, 4) + char(unit));
}

QByteArray jpegSegment(quint32 marker, const QByteArray& data)
{
    // The length field counts its own two bytes but not the marker, so 6 bytes of data give a
    // length of 8.
    return numberBytes(marker, 2) + numberBytes(quint32(data.size() + 2), 2) + data;
}

QByteArray jfif(int unit, quint32 across, quint32 down)
{
    return jpegSegment(0xffe0,
                       QByteArray("JFIF\0\x01\x02", 7) + char(unit) + numberBytes(across, 2) + numberBytes(down, 2)
                           + QByteArray(2, '\0'));
}

// An Exif block whose first directory holds the resolution across and down (as whole numbers over
// denominator) and the unit.
QByteArray exif(bool bigEndian, quint32 across, quint32 down, quint32 denominator, int unit)
{
    const auto n = [bigEndian](quint32 value, int count) { return numberBytes(value, count, bigEndian); };
    constexpr quint32 kDirectory = 8;
    constexpr quint32 kEntries = 3;
    // The fractions follow the directory, at 8 + 2 + 3 × 12 + 4 = 50: across at 50 and down at 58.
    // Offsets count from the byte-order mark, not from the start of the file. A change to kEntries
    // must go with the entries written below, or both offsets point at the wrong bytes.
    const quint32 rationals = kDirectory + 2 + kEntries * 12 + 4;
    QByteArray tiff = QByteArray(bigEndian ? "MM" : "II") + n(42, 2) + n(kDirectory, 4) + n(kEntries, 2);
    tiff += n(0x011a, 2) + n(5, 2) + n(1, 4) + n(rationals, 4);
    tiff += n(0x011b, 2) + n(5, 2) + n(1, 4) + n(rationals + 8, 4);
    // The unit takes two bytes and sits in the entry itself; two zero bytes fill up the four-byte
    // value field.
    tiff += n(0x0128, 2) + n(3, 2) + n(1, 4) + n(quint32(unit), 2) + n(0, 2);
    tiff += n(0, 4) + n(across, 4) + n(denominator, 4) + n(down, 4) + n(denominator, 4);
    return jpegSegment(0xffe1, QByteArray("Exif\0\0", 6) + tiff);
}

QByteArray jpegWith(const QByteArray& segments)
{
    return QByteArray("\xff\xd8", 2) + segments + jpegSegment(0xffda, QByteArray(6, '\0')) + QByteArray("\xff\xd9", 2);
}

QByteArray savedBy(const char* format, int dotsPerMetre)
{
    // JFIF holds densities as whole numbers, so 5906 dots per metre (150.012 per inch) are
    // expected back as 150.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

struct ResolutionCase {
    std::string name;
    QByteArray head;
    double across; // 0: none declared
    double down;
};

class DeclaredResolutionTest : public testing::TestWithParam<ResolutionCase> {};

TEST_P(DeclaredResolutionTest, ReadsWhatTheHeaderDeclares)
{
    const ResolutionCase& c = GetParam();
    const QSizeF found = declaredResolution(c.head);
    // A size of 0 × 0 counts as valid in QSizeF, so a reader that returned zeros instead of an
    // invalid size would fail here.
    if (c.across == 0) {
        EXPECT_FALSE(found.isValid()) << found.width() << " x " << found.height();
        return;
    }
    ASSERT_TRUE(found.isValid());
    EXPECT_NEAR(found.width(), c.across, 0.01);
    EXPECT_NEAR(found.height(), c.down, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, DeclaredResolutionTest,
    testing::Values(
        ResolutionCase{"png_saved_at_300_dpi", savedBy("png", 11811), 299.9994, 299.9994},
        ResolutionCase{"png_phys_across_and_down", pngWith(pngChunk("tEXt", "a") + phys(3937, 7874, 1)), 99.9998,
                       199.9996},
        ResolutionCase{"png_phys_aspect_only", pngWith(phys(3937, 7874, 0)), 0, 0},
        ResolutionCase{"png_phys_after_the_pixels", pngWith({}).insert(pngWith({}).size() - 12, phys(3937, 3937, 1)), 0,
                       0},
        ResolutionCase{"png_without_phys", pngWith({}), 0, 0},
        ResolutionCase{"png_phys_zero", pngWith(phys(0, 3937, 1)), 0, 0},
        ResolutionCase{"png_cut_in_phys", pngWith(phys(3937, 3937, 1)).left(33 + 12), 0, 0},
        ResolutionCase{"jpeg_saved_at_150_dpi", savedBy("jpg", 5906), 150, 150},
        ResolutionCase{"jfif_per_centimetre", jpegWith(jfif(2, 118, 59)), 299.72, 149.86},
        ResolutionCase{"jfif_before_exif_wins", jpegWith(jfif(1, 96, 96) + exif(true, 300, 300, 1, 2)), 96, 96},
        ResolutionCase{"exif_when_jfif_has_no_unit", jpegWith(jfif(0, 1, 1) + exif(true, 600, 300, 2, 2)), 300, 150},
        ResolutionCase{"exif_little_endian_centimetres", jpegWith(exif(false, 100, 100, 1, 3)), 254, 254},
        ResolutionCase{"jfif_without_unit_alone", jpegWith(jfif(0, 1, 1)), 0, 0},
        ResolutionCase{"exif_cut_short", jpegWith(exif(true, 300, 300, 1, 2)).left(40), 0, 0},
        ResolutionCase{"gif", QByteArray("GIF89a\x01\x00\x01\x00", 10), 0, 0},
        ResolutionCase{"empty", QByteArray(), 0, 0}),
    [](const testing::TestParamInfo<ResolutionCase>& info) { return info.param.name; });

} // namespace
