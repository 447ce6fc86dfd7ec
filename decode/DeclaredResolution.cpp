#include "DeclaredResolution.h"

#include <QFile>

#include <cstdint>
#include <optional>

namespace {
constexpr double kMillimetresPerInch = 25.4;
constexpr double kMetresPerInch = kMillimetresPerInch / 1000.0;
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kPngSignatureBytes = 8;
// A chunk's length and type before its data, its CRC after.
constexpr int kPngChunkHeaderBytes = 8;
constexpr int kPngChunkCrcBytes = 4;
// pHYs: pixels per unit across and down (4 bytes each) and the unit (1 = metre).
constexpr int kPhysBytes = 9;
// JFIF's APP0 data: "JFIF\0", the version (2 bytes), the unit, the densities (2 bytes each).
constexpr int kJfifBytes = 12;
constexpr uint16_t kExifResolutionX = 0x011a;
constexpr uint16_t kExifResolutionY = 0x011b;
constexpr uint16_t kExifResolutionUnit = 0x0128;
constexpr uint16_t kExifUnitCentimetre = 3;
constexpr int kExifEntryBytes = 12;

// Reads numbers from a span of bytes in one byte order; a read past the end gives nullopt.
struct Bytes {
    const unsigned char* data;
    qsizetype size;
    bool bigEndian = true;

    std::optional<uint32_t> number(qsizetype at, int count) const
    {
        if (at < 0 || count > size || at > size - count)
            return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= uint32_t(data[at + (bigEndian ? i : count - 1 - i)]) << (8 * (count - 1 - i));
        return value;
    }
};

QSizeF perInch(double across, double down, double unitsPerInch)
{
    if (across <= 0 || down <= 0)
        return {};
    return {across * unitsPerInch, down * unitsPerInch};
}

QSizeF pngResolution(const QByteArray& head)
{
    const Bytes bytes{reinterpret_cast<const unsigned char*>(head.constData()), head.size()};
    for (qsizetype at = kPngSignatureBytes;;) {
        const std::optional<uint32_t> length = bytes.number(at, 4);
        if (!length || *length > uint32_t(head.size()))
            return {};
        const QByteArray type = head.mid(at + 4, 4);
        const qsizetype data = at + kPngChunkHeaderBytes;
        if (type == "IDAT" || type == "IEND")
            return {};
        if (type == "pHYs" && *length == kPhysBytes) {
            const std::optional<uint32_t> across = bytes.number(data, 4);
            const std::optional<uint32_t> down = bytes.number(data + 4, 4);
            const std::optional<uint32_t> unit = bytes.number(data + 8, 1);
            if (!across || !down || unit != 1u)
                return {};
            return perInch(*across, *down, kMetresPerInch);
        }
        at = data + qsizetype(*length) + kPngChunkCrcBytes;
    }
}

// The value of a RATIONAL entry, whose two numbers lie at the offset it gives within the TIFF data.
double exifRational(const Bytes& tiff, qsizetype entry)
{
    const std::optional<uint32_t> offset = tiff.number(entry + 8, 4);
    if (!offset)
        return 0;
    const std::optional<uint32_t> numerator = tiff.number(qsizetype(*offset), 4);
    const std::optional<uint32_t> denominator = tiff.number(qsizetype(*offset) + 4, 4);
    return numerator && denominator && *denominator != 0 ? double(*numerator) / *denominator : 0;
}

// The resolution of an Exif block's first directory; tiff is the block after "Exif\0\0".
QSizeF exifResolution(Bytes tiff)
{
    const std::optional<uint32_t> order = tiff.number(0, 2);
    if (order != 0x4d4du && order != 0x4949u)
        return {};
    tiff.bigEndian = *order == 0x4d4du;
    const std::optional<uint32_t> directory = tiff.number(4, 4);
    const std::optional<uint32_t> count = directory ? tiff.number(qsizetype(*directory), 2) : std::nullopt;
    if (!count)
        return {};
    double across = 0;
    double down = 0;
    double unitsPerInch = 1;
    for (uint32_t i = 0; i < *count; ++i) {
        const qsizetype entry = qsizetype(*directory) + 2 + qsizetype(i) * kExifEntryBytes;
        const std::optional<uint32_t> tag = tiff.number(entry, 2);
        if (!tag)
            return {};
        if (*tag == kExifResolutionX)
            across = exifRational(tiff, entry);
        else if (*tag == kExifResolutionY)
            down = exifRational(tiff, entry);
        else if (*tag == kExifResolutionUnit && tiff.number(entry + 8, 2) == kExifUnitCentimetre)
            unitsPerInch = kMillimetresPerInch / 10.0;
    }
    return perInch(across, down, unitsPerInch);
}

// The JFIF density when it has a unit, else the Exif resolution; segments are read up to the scan.
QSizeF jpegResolution(const QByteArray& head)
{
    const Bytes bytes{reinterpret_cast<const unsigned char*>(head.constData()), head.size()};
    QSizeF exif;
    for (qsizetype at = 2;;) {
        const std::optional<uint32_t> marker = bytes.number(at, 2);
        const std::optional<uint32_t> length = bytes.number(at + 2, 2);
        // The scan begins, the data ends, or the bytes are no marker: nothing more is declared.
        if (!marker || !length || (*marker & 0xff00u) != 0xff00u || *marker == 0xffdau || *length < 2)
            return exif;
        const qsizetype data = at + 4;
        const qsizetype dataLength = qsizetype(*length) - 2;
        const QByteArray segment = head.mid(data, dataLength);
        if (*marker == 0xffe0u && segment.size() >= kJfifBytes && segment.startsWith(QByteArray("JFIF", 5))) {
            const Bytes jfif{reinterpret_cast<const unsigned char*>(segment.constData()), segment.size()};
            const uint32_t unit = *jfif.number(7, 1);
            const double across = *jfif.number(8, 2);
            const double down = *jfif.number(10, 2);
            if (unit == 1)
                return perInch(across, down, 1);
            if (unit == 2)
                return perInch(across, down, kMillimetresPerInch / 10.0);
        } else if (*marker == 0xffe1u && segment.startsWith(QByteArray("Exif\0\0", 6)) && !exif.isValid()) {
            exif = exifResolution(
                Bytes{reinterpret_cast<const unsigned char*>(segment.constData()) + 6, segment.size() - 6});
        }
        at = data + dataLength;
    }
}
} // namespace

QSizeF declaredResolution(const QByteArray& head)
{
    if (head.startsWith(QByteArray(kPngSignature, kPngSignatureBytes)))
        return pngResolution(head);
    if (head.startsWith("\xff\xd8"))
        return jpegResolution(head);
    return {};
}

QSizeF declaredFileResolution(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return declaredResolution(file.read(kDeclaredResolutionHeadBytes));
}
