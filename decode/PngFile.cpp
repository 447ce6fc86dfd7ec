#include "PngFile.h"

#include <initializer_list>

namespace {

quint32 bigEndian32(const char* bytes)
{
    return quint32(uchar(bytes[0])) << 24 | quint32(uchar(bytes[1])) << 16 | quint32(uchar(bytes[2])) << 8
        | quint32(uchar(bytes[3]));
}

// gAMA and cHRM as sRGB files carry them for readers that do not know the sRGB chunk (in units of
// 1/100000), with room for rounding.
bool chunkValuesAreSrgb(const QByteArray& data, std::initializer_list<quint32> srgb)
{
    if (data.size() != qsizetype(4 * srgb.size()))
        return false;
    const char* value = data.constData();
    for (quint32 expected : srgb) {
        const qint64 difference = qint64(bigEndian32(value)) - qint64(expected);
        if (difference < -10 || difference > 10)
            return false;
        value += 4;
    }
    return true;
}

} // namespace

// True for a PNG whose chunks before its image data declare sRGB: an sRGB chunk, or, without a colour
// profile, the gAMA (0.45455) and cHRM values that stand for sRGB, as ImageMagick writes them. Qt 6.4
// builds a plain 2.2 gamma from the latter, and converting from that would change most pixels by a few
// levels, so the same picture would trace differently as saved by another program.
bool pngDeclaresSrgb(QFile& file)
{
    if (!file.seek(0) || file.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return false;
    bool gammaOfSrgb = false;
    bool chromaticitiesOfSrgb = true;
    for (;;) {
        const QByteArray header = file.read(8);
        if (header.size() != 8)
            return false;
        const QByteArray type = header.mid(4, 4);
        const quint32 length = bigEndian32(header.constData());
        if (type == "sRGB")
            return true;
        if (type == "iCCP")
            return false;
        if (type == "IDAT" || type == "IEND" || length > 64 && (type == "gAMA" || type == "cHRM"))
            return gammaOfSrgb && chromaticitiesOfSrgb;
        if (type == "gAMA")
            gammaOfSrgb = chunkValuesAreSrgb(file.read(length), {45455});
        else if (type == "cHRM")
            chromaticitiesOfSrgb
                = chunkValuesAreSrgb(file.read(length), {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000});
        else if (!file.seek(file.pos() + qint64(length)))
            return false;
        if (!file.seek(file.pos() + 4))
            return false;
    }
}
