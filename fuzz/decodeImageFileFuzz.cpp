// libFuzzer target: decodes mutated image files (PNG, JPEG, GIF, BMP, SVG, SVGZ, PDF, ...) the way the
// window and the command line do, and checks the promises of the result.
//
// Input: the bytes of one file. The decoders are Qt's and the image libraries'; what is fuzzed here is
// the way this program calls them: the sniffing, the size checks, the JPEG and compressed-data walks,
// the SVG reference pass and the painting into the buffer.
#include "CGContextAPI.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void broken(const char* promise)
{
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

// A decoded buffer holds premultiplied pixels: no colour byte exceeds its alpha.
void checkPremultiplied(const unsigned char* pixels, const DecodedImage& decoded)
{
    const size_t count = size_t(decoded.nWidth) * size_t(decoded.nHeight);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* pixel = pixels + 4 * i;
        if (pixel[0] > pixel[3] || pixel[1] > pixel[3] || pixel[2] > pixel[3])
            broken("colour byte above its alpha");
    }
}

QString* g_path = nullptr;

// A few bytes may rightly claim the largest picture (a blank BMP in run-length code, an SVG); at 4 MP
// every input decodes in moments, and claims above that are refused as the larger ones are.
constexpr int64_t kFuzzMaxImagePixels = 4194304;
// Dashes made per tile, bounded as the pixels are, so that a dashed seed on a tall canvas of a few
// megapixels is refused the way a larger one is.
constexpr int64_t kFuzzMaxSvgDashesDrawn = 32768;

// The SVG reader says so when it tries to load a picture named by a document; with references to other
// files taken out, only pictures carried in the document itself (data: URLs) may be tried.
void watchForFilesRead(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const qsizetype at = message.indexOf(QLatin1String("Could not create image from"));
    if (at >= 0 && !message.mid(at).contains(QLatin1String("\"data:")))
        broken("an SVG document reads no file but itself");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    qInstallMessageHandler(watchForFilesRead);
    DecodeLimits limits;
    limits.maxImagePixels = kFuzzMaxImagePixels;
    limits.maxSvgDashesDrawn = kFuzzMaxSvgDashesDrawn;
    setDecodeLimits(limits);
    static QTemporaryDir folder;
    static QString path = folder.filePath(QStringLiteral("input"));
    g_path = &path;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QFile file(*g_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        broken("the input file can be written");
    file.close();

    DecodedImage decoded;
    DecodeError error;
    std::unique_ptr<unsigned char[]> buffer;
    const bool read = readImageFileIntoBuffer(*g_path, decoded, buffer, error);
    if (!read) {
        if (buffer || error.reason.isEmpty() || decoded.nWidth != 0)
            broken("a refusal gives a reason, no buffer and no size");
        return 0;
    }
    if (!buffer || decoded.nWidth < 1 || decoded.nHeight < 1
        || int64_t(decoded.nWidth) * decoded.nHeight > decodeLimits().maxImagePixels)
        broken("a decoded file has a buffer and a size within the limits");
    checkPremultiplied(buffer.get(), decoded);
    return 0;
}
