// JPEG files decoded straight into the buffer give exactly the bytes of Qt's reader followed by
// GetNSImageData; the files the direct way must not take (grey, CMYK, a colour profile, a rotation,
// damaged data) are left to Qt's reader and still give its result.
#include "CGContextAPI.h"
#include "DecodeTestFiles.h"
#include "PlainJpeg.h"

#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include <jpeglib.h>

namespace {

// Most JPEGs here are made in memory by encodeJpeg from a JpegSpec, written to a temporary
// directory and decoded twice, by throughQt for the expected result and by intoBuffer for the
// direct one, and the two Decoded values must agree byte for byte. The table from jpegCases also
// states whether plainJpegSize has to accept the data, so a case cannot pass by quietly taking the
// other way. Separate tests use a photo from disk, damaged data and a wrong size. The first four
// enumerators must keep their order, because encodeJpeg uses their values as indexes into its
// sampling table.
enum class Layout { Ycc420, Ycc422, Ycc444, Ycc411Vertical, Grey, Cmyk };

struct JpegSpec {
    int width = 64;
    int height = 48;
    Layout layout = Layout::Ycc420;
    bool progressive = false;
    // Rows of coded block units between restart markers; 0 writes none.
    unsigned int restartRows = 0;
    QByteArray app1; // written as an APP1 marker when not empty
    QByteArray app2; // written as an APP2 marker when not empty
    int quality = 85;
};

// A picture with gradients and noise, so that every colour component and every block differs.
std::vector<unsigned char> samples(int width, int height, int components)
{
    // The seed depends on the size alone, so a given size yields the same picture in every run and
    // a failure can be repeated.
    std::mt19937 random(static_cast<unsigned>(width * 131 + height));
    std::vector<unsigned char> bytes(size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                bytes[(size_t(y) * width + x) * components + c]
                    = static_cast<unsigned char>((x * (3 + c) + y * (5 - c) + int(random() % 40)) & 0xFF);
    return bytes;
}

// Compresses the picture from samples() in memory with libjpeg and returns the file's bytes. The
// order of the library calls matters: the input colour space has to be set before
// jpeg_set_defaults, which derives the file's colour space from it, and anything that departs from
// the defaults has to come after.
QByteArray encodeJpeg(const JpegSpec& spec)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it. The standard handler ends the process on a fatal error, so a spec the library
    // rejects stops the whole test program.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Starting from null and 0, the library allocates the output itself and grows it as needed.
    // Both variables are read only after jpeg_finish_compress, and the memory is then this
    // function's to free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(spec.width);
    info.image_height = static_cast<JDIMENSION>(spec.height);
    switch (spec.layout) {
    case Layout::Grey:
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        break;
    case Layout::Cmyk:
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        break;
    // The four Ycc layouts all supply RGB samples; the defaults make the library convert them to
    // YCbCr, and only the sampling differs.
    default:
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        break;
    }
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, spec.quality, TRUE);
    if (info.in_color_space == JCS_RGB) {
        // Luma factors, horizontal then vertical, indexed by Layout; the chroma components keep
        // their default of 1 × 1. With {1, 4} a block unit is 8 pixels wide and 32 high, so a
        // height of 70 takes three rows of units, the last holding just 6 picture rows.
        const int sampling[][2] = {{2, 2}, {2, 1}, {1, 1}, {1, 4}};
        info.comp_info[0].h_samp_factor = sampling[int(spec.layout)][0];
        info.comp_info[0].v_samp_factor = sampling[int(spec.layout)][1];
    }
    if (spec.progressive)
        jpeg_simple_progression(&info);
    info.restart_in_rows = static_cast<int>(spec.restartRows);
    jpeg_start_compress(&info, TRUE);
    // Extra markers can be written only after jpeg_start_compress and before the first scanline,
    // which places them ahead of the picture data.
    if (!spec.app1.isEmpty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(spec.app1.constData()),
                          static_cast<unsigned>(spec.app1.size()));
    if (!spec.app2.isEmpty())
        jpeg_write_marker(&info, JPEG_APP0 + 2, reinterpret_cast<const JOCTET*>(spec.app2.constData()),
                          static_cast<unsigned>(spec.app2.size()));
    std::vector<unsigned char> pixels = samples(spec.width, spec.height, info.input_components);
    // The library advances next_scanline as it accepts rows, so the row pointer is worked out anew
    // from it each time round.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = pixels.data() + size_t(info.next_scanline) * spec.width * info.input_components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last data and sets out and size to their final values; reading them
    // earlier would give an incomplete file.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // This constructor copies the bytes, so the library's buffer can be freed right after.
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    std::free(out);
    return bytes;
}

// Exif data with one entry, the orientation, in either byte order.
QByteArray exifWithOrientation(int orientation, bool bigEndian)
{
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end.
    QByteArray data("Exif\0\0", 6);
    // Appends the low bytes of a value in the chosen order: put(0x0112, 2) gives 01 12 when
    // big-endian and 12 01 otherwise.
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            data.append(char((value >> (8 * (bigEndian ? bytes - 1 - i : i))) & 0xFF));
    };
    data.append(bigEndian ? "MM" : "II");
    put(42, 2);
    put(8, 4);      // the first directory follows the header
    put(1, 2);      // one entry
    put(0x0112, 2); // orientation
    put(3, 2);      // SHORT
    put(1, 4);
    // A SHORT fills the first two bytes of the four-byte value field in both byte orders, and the
    // next line pads the rest. Orientation 6 is therefore 00 06 00 00 big-endian and 06 00 00 00
    // little-endian.
    put(uint32_t(orientation), 2);
    put(0, 2);
    put(0, 4); // no next directory
    return data;
}

// Builds the APP2 data for a profile held in a single marker: the 12-byte name with its zero, then
// part number 1 of 1, which makes the 14 bytes of prefix. The profile has to fit in one marker
// together with that prefix.
QByteArray iccMarker(const QColorSpace& space)
{
    return QByteArray("ICC_PROFILE\0\x01\x01", 14) + space.iccProfile();
}

// The bytes the window and the converter put into the trace buffer before the direct way existed.
struct Decoded {
    bool ok = false;
    int32_t width = 0;
    int32_t height = 0;
    // Four bytes per pixel, rows following each other without gaps; stays empty when decoding
    // fails.
    std::vector<unsigned char> bytes;
    // Copied whether or not decoding worked, so that failures can be compared by their reason too.
    QString reason;
};

// Produces the expected result: reads the file into an image and lets GetNSImageData turn it into
// buffer bytes. On failure only ok and reason are filled in.
Decoded throughQt(const QString& path)
{
    Decoded result;
    DecodedImage decoded;
    DecodeError error;
    result.ok = readImageFile(path, decoded, error);
    result.reason = error.reason;
    if (!result.ok)
        return result;
    result.width = decoded.nWidth;
    result.height = decoded.nHeight;
    // GetNSImageData writes into memory supplied by the caller, so the full width × height × 4
    // bytes must exist before the call.
    result.bytes.assign(size_t(decoded.nWidth) * decoded.nHeight * 4, 0);
    EXPECT_EQ(GetNSImageData(decoded, decoded.nWidth, decoded.nHeight, result.bytes.data(), 1), 0);
    return result;
}

// Produces the result under test through readImageFileIntoBuffer, which hands over the finished
// bytes. The floating sizes are checked here as well, since they must equal the pixel sizes
// whichever way the file was decoded.
Decoded intoBuffer(const QString& path)
{
    Decoded result;
    DecodedImage decoded;
    DecodeError error;
    std::unique_ptr<unsigned char[]> buffer;
    result.ok = readImageFileIntoBuffer(path, decoded, buffer, error);
    result.reason = error.reason;
    if (!result.ok)
        return result;
    result.width = decoded.nWidth;
    result.height = decoded.nHeight;
    EXPECT_EQ(decoded.fWidth, decoded.nWidth);
    EXPECT_EQ(decoded.fHeight, decoded.nHeight);
    // The buffer is freed when this function returns, so its bytes are copied into the result.
    result.bytes.assign(buffer.get(), buffer.get() + size_t(decoded.nWidth) * decoded.nHeight * 4);
    return result;
}

struct JpegCase {
    const char* name;
    JpegSpec spec;
    bool plain; // decoded straight into the buffer
};

std::vector<JpegCase> jpegCases()
{
    // Starts from the default spec and applies one change, so each entry states just what sets it
    // apart from the 64 × 48 baseline.
    auto spec = [](auto change) {
        JpegSpec s;
        change(s);
        return s;
    };
    // ExifCutShort keeps 16 of the 32 bytes: 6 of prefix, 8 of header and the 2-byte count. The
    // directory thus promises an entry that is not there, and the file must be left to Qt's reader
    // even though the orientation would have been upright.
    return {
        {"Baseline420", {}, true},
        {"OddSizeCutsBlocks", spec([](JpegSpec& s) {
             s.width = 37;
             s.height = 23;
         }),
         true},
        {"OnePixel", spec([](JpegSpec& s) {
             s.width = 1;
             s.height = 1;
         }),
         true},
        {"OneRow", spec([](JpegSpec& s) {
             s.width = 301;
             s.height = 1;
         }),
         true},
        {"Subsampled422", spec([](JpegSpec& s) { s.layout = Layout::Ycc422; }), true},
        {"FullColour444", spec([](JpegSpec& s) { s.layout = Layout::Ycc444; }), true},
        {"FourRowsPerBlockRow", spec([](JpegSpec& s) {
             s.layout = Layout::Ycc411Vertical;
             s.height = 70;
         }),
         true},
        {"Progressive", spec([](JpegSpec& s) {
             s.progressive = true;
             s.width = 90;
         }),
         true},
        {"RestartMarkers", spec([](JpegSpec& s) { s.restartRows = 1; }), true},
        {"LowQuality", spec([](JpegSpec& s) { s.quality = 20; }), true},
        {"ExifUpright", spec([](JpegSpec& s) { s.app1 = exifWithOrientation(1, false); }), true},
        {"ExifUprightBigEndian", spec([](JpegSpec& s) { s.app1 = exifWithOrientation(1, true); }), true},
        {"ExifTurned", spec([](JpegSpec& s) { s.app1 = exifWithOrientation(6, false); }), false},
        {"ExifMirroredBigEndian", spec([](JpegSpec& s) { s.app1 = exifWithOrientation(2, true); }), false},
        {"ExifCutShort", spec([](JpegSpec& s) { s.app1 = exifWithOrientation(1, false).left(16); }), false},
        {"WideGamutProfile", spec([](JpegSpec& s) { s.app2 = iccMarker(QColorSpace(QColorSpace::DisplayP3)); }), false},
        {"SrgbProfile", spec([](JpegSpec& s) { s.app2 = iccMarker(QColorSpace(QColorSpace::SRgb)); }), false},
        {"Grey", spec([](JpegSpec& s) { s.layout = Layout::Grey; }), false},
        {"Cmyk", spec([](JpegSpec& s) { s.layout = Layout::Cmyk; }), false},
    };
}

class PlainJpeg : public ::testing::TestWithParam<JpegCase> {};

TEST_P(PlainJpeg, BufferHoldsWhatQtsReaderGives)
{
    const JpegCase& c = GetParam();
    const QByteArray bytes = encodeJpeg(c.spec);
    int32_t width = 0;
    int32_t height = 0;
    // Fixes which way the file takes; the byte comparison below would pass by either way and could
    // not show it.
    EXPECT_EQ(plainJpegSize(bytes, width, height), c.plain);
    if (c.plain) {
        EXPECT_EQ(width, c.spec.width);
        EXPECT_EQ(height, c.spec.height);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    ASSERT_TRUE(writeBytes(path, bytes));
    const Decoded expected = throughQt(path);
    const Decoded direct = intoBuffer(path);
    // Both ways must have succeeded before the bytes are compared, as two failures would leave two
    // empty vectors that count as equal.
    ASSERT_TRUE(expected.ok) << expected.reason.toStdString();
    ASSERT_TRUE(direct.ok) << direct.reason.toStdString();
    EXPECT_EQ(direct.width, expected.width);
    EXPECT_EQ(direct.height, expected.height);
    EXPECT_TRUE(direct.bytes == expected.bytes);
}

// The case name becomes part of the test name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Files, PlainJpeg, ::testing::ValuesIn(jpegCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A real camera-made file, and the same file under a name that is not a JPEG's.
TEST(PlainJpegFile, PhotoAndMisnamedPhotoGiveQtsBytes)
{
    QFile photo(QStringLiteral(QM_FIXTURES_DIR "/photo-ladybird-crop.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray bytes = photo.readAll();
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(plainJpegSize(bytes, width, height));
    QTemporaryDir dir;
    // The same bytes go under a fitting, a misleading and a missing extension; the result must
    // follow the content each time.
    for (const char* name : {"photo.jpg", "photo.png", "photo"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(writeBytes(path, bytes));
        const Decoded expected = throughQt(path);
        const Decoded direct = intoBuffer(path);
        ASSERT_TRUE(expected.ok && direct.ok) << name;
        EXPECT_EQ(direct.width, width);
        EXPECT_TRUE(direct.bytes == expected.bytes) << name;
    }
}

// Damaged data makes the library warn; such a file gets exactly Qt's treatment, whether that is a
// picture with a grey remainder or a failure with Qt's reason.
TEST(PlainJpegFile, DamagedFilesGetQtsOutcome)
{
    const QByteArray whole = encodeJpeg(JpegSpec{});
    // The copy gets its own data at the first write below, so whole stays intact for the other
    // cases.
    QByteArray corrupted = whole;
    // Overwrites 40 bytes from the middle on with 0xFF, the byte that introduces markers.
    for (qsizetype i = whole.size() / 2; i < whole.size() / 2 + 40; ++i)
        corrupted[i] = char(0xFF);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated half", whole.left(whole.size() / 2)},
        {"truncated before the pixels", whole.left(200)},
        {"header only", whole.left(20)},
        {"markers in the data", corrupted},
        {"no end marker", whole.left(whole.size() - 2)},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("damaged.jpg"));
        ASSERT_TRUE(writeBytes(path, c.bytes));
        std::unique_ptr<unsigned char[]> buffer;
        int32_t width = 0;
        int32_t height = 0;
        // A damaged file may still have a header that passes as plain. Decoding must then report
        // something other than Decoded, because that is what sends the file on to Qt's reader.
        if (plainJpegSize(c.bytes, width, height)) {
            EXPECT_NE(decodePlainJpeg(c.bytes, width, height, buffer), PlainJpegOutcome::Decoded);
        }
        const Decoded expected = throughQt(path);
        const Decoded direct = intoBuffer(path);
        // Success and failure are both acceptable here as long as the two ways agree; after two
        // failures both byte vectors are empty and compare equal.
        EXPECT_EQ(direct.ok, expected.ok);
        EXPECT_EQ(direct.reason, expected.reason);
        EXPECT_TRUE(direct.bytes == expected.bytes);
    }
}

// decodePlainJpeg takes the size its caller expects and refuses data whose header says otherwise:
// 63 × 48 is refused for a 64 × 48 file. The buffer must still be empty after both refusals and be
// filled only by the matching call.
TEST(PlainJpegFile, SizeMustMatchTheHeader)
{
    const QByteArray bytes = encodeJpeg(JpegSpec{});
    std::unique_ptr<unsigned char[]> buffer;
    EXPECT_EQ(decodePlainJpeg(bytes, 63, 48, buffer), PlainJpegOutcome::NotPlain);
    EXPECT_EQ(decodePlainJpeg(QByteArray("not a picture"), 64, 48, buffer), PlainJpegOutcome::NotPlain);
    EXPECT_FALSE(buffer);
    EXPECT_EQ(decodePlainJpeg(bytes, 64, 48, buffer), PlainJpegOutcome::Decoded);
    EXPECT_TRUE(buffer);
}

} // namespace
