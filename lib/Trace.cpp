// Tracing a caller's pixels or an image file into a result.
#include "Handles.h"

#include "CGContextAPI.h"
#include "GuiRuntime.h"
#include "PrintableName.h"

#include <QImage>

#include <memory>
#include <new>

namespace {

// The pointer leads into the caller's handle, so the handle must not be freed while a trace is
// running with it.
const std::atomic<bool>* stopFlag(const qm_cancel* cancel)
{
    return cancel != nullptr ? &cancel->raised : nullptr;
}

// The caller's pixels as a Qt picture in one of the formats that the decoders' conversion copies
// without painting, so that pixels read from a file and the same pixels handed over trace alike.
QImage pictureOf(const unsigned char* pixels, int32_t width, int32_t height, size_t stride, qm_pixel_format format)
{
    const auto line = static_cast<qsizetype>(stride);
    switch (format) {
    case QM_PIXELS_GREY:
        // This picture only refers to the caller's memory, while the two conversions below make
        // pictures of their own. Grey pixels are therefore still read from the caller's buffer
        // until tracePixels has converted them.
        return QImage(pixels, width, height, line, QImage::Format_Grayscale8);
    case QM_PIXELS_RGB:
        return QImage(pixels, width, height, line, QImage::Format_RGB888).convertToFormat(QImage::Format_RGB32);
    case QM_PIXELS_RGBA:
        return QImage(pixels, width, height, line, QImage::Format_RGBA8888).convertToFormat(QImage::Format_ARGB32);
    }
    // Reached only by a value outside the enum's three formats; tracePixels treats the null
    // picture as a failure.
    return QImage();
}

// Checks the buffer's description; the reason names what is wrong.
bool pixelsAreValid(const unsigned char* pixels, int32_t width, int32_t height, size_t stride, qm_pixel_format format,
                    std::string& reason)
{
    // The order matters: the format is checked before the row length is divided by it, since its
    // value is also the bytes per pixel, and the width is known to be positive before it is cast
    // to an unsigned type. Dividing the stride avoids a product that could overflow: 10 bytes of
    // RGB hold 10 / 3 = 3 whole pixels, so a width of 4 is refused.
    if (pixels == nullptr)
        reason = "no pixels";
    else if (format != QM_PIXELS_GREY && format != QM_PIXELS_RGB && format != QM_PIXELS_RGBA)
        reason = "the pixel format is not grey (1), RGB (3) or RGBA (4)";
    else if (width < 1 || height < 1)
        reason
            = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels has nothing to trace";
    else if (!traceImageSizeIsValid(width, height))
        reason = "a picture of " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels is past the size limit";
    else if (stride / static_cast<size_t>(format) < static_cast<size_t>(width))
        reason = "rows of " + std::to_string(stride) + " bytes are too short for " + std::to_string(width)
            + " pixels of " + std::to_string(static_cast<int>(format)) + " bytes";
    // An empty reason is the sign of success, so the caller must pass in an empty string.
    return reason.empty();
}

qm_status traceFailure(const qm_cancel* cancel, const std::string& reason)
{
    // The flag alone decides the status, not the reason: a failure that comes while it is raised
    // counts as cancelled.
    return failWith(qm_cancel_is_raised(cancel) ? QM_ERROR_CANCELLED : QM_ERROR_TRACE, reason);
}

qm_status tracePixels(const qm_settings& settings, const unsigned char* pixels, int32_t width, int32_t height,
                      size_t stride, qm_pixel_format format, qm_cancel* cancel, qm_result** result)
{
    std::string reason;
    if (!pixelsAreValid(pixels, width, height, stride, format, reason))
        return failWith(QM_ERROR_ARGUMENT, reason);
    // Four bytes per pixel, so 100 x 50 needs 20000. Both sides are widened before multiplying, as
    // the product may not fit in 32 bits.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bytes]);
    DecodedImage decoded;
    decoded.image = pictureOf(pixels, width, height, stride, format);
    decoded.nWidth = width;
    decoded.nHeight = height;
    // The tests run left to right, so the conversion is reached only with a buffer to write to and
    // a picture to read from.
    if (!buffer || decoded.image.isNull() || GetNSImageData(decoded, width, height, buffer.get(), 1) != 0)
        return failWith(QM_ERROR_TRACE, "not enough memory for an image of this size");
    // The pixels are now in the buffer; dropping the picture here keeps a second copy from taking
    // up memory during the trace.
    decoded.image = QImage();
    // Owned here until the trace has succeeded, so a failure or an exception frees it and the
    // caller's pointer stays null.
    auto traced = std::make_unique<qm_result>();
    const TraceImage image{buffer.get(), width, height};
    if (!traceDecodedImage(image, settings.options.trace, traced->traced.results, reason, stopFlag(cancel)))
        return traceFailure(cancel, reason);
    traced->traced.width = width;
    traced->traced.height = height;
    *result = traced.release();
    return succeed();
}

} // namespace

extern "C" {

int qm_size_fits(int64_t width, int64_t height)
{
    return traceImageSizeIsValid(width, height) ? 1 : 0;
}

qm_status qm_trace_pixels(const qm_settings* settings, const unsigned char* pixels, int32_t width, int32_t height,
                          size_t stride, qm_pixel_format format, qm_cancel* cancel, qm_result** result)
{
    if (result == nullptr || settings == nullptr)
        return failWith(QM_ERROR_ARGUMENT, "no settings or no place for the result");
    *result = nullptr;
    // The caller's pointer is already null at this point, so it stays null whichever way the trace
    // fails, including through an exception caught by guarded.
    return guarded([&] { return tracePixels(*settings, pixels, width, height, stride, format, cancel, result); });
}

qm_status qm_trace_file(const qm_settings* settings, const char* path, qm_cancel* cancel, qm_result** result)
{
    if (result == nullptr || settings == nullptr || path == nullptr)
        return failWith(QM_ERROR_ARGUMENT, "no settings, no path or no place for the result");
    *result = nullptr;
    return guarded([&] {
        std::string reason;
        // Must come before the file is read, since the decoders need the application object.
        if (!ensureGuiApplication(reason))
            return failWith(QM_ERROR_INPUT, reason);
        auto traced = std::make_unique<qm_result>();
        if (!traceImageFile(path, settings->options.trace, traced->traced, reason, stopFlag(cancel))) {
            // Named as the command line names a file that failed.
            reason = printableName(std::string(path)) + ": " + reason;
            // A width still at 0 is taken to mean that no picture was read, which makes it an
            // input error even if the cancel flag is raised. With a width set, the failure came
            // later and traceFailure tells cancelling from other causes.
            return traced->traced.width == 0 ? failWith(QM_ERROR_INPUT, reason) : traceFailure(cancel, reason);
        }
        *result = traced.release();
        return succeed();
    });
}

void qm_result_free(qm_result* result)
{
    // Frees the layers and paths along with the record. Null is allowed, as delete ignores it.
    delete result;
}

} // extern "C"
