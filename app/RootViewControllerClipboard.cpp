// The clipboard: a picture or an image file pasted in is imported like an opened file, and the result
// is copied out as SVG and as a rendered picture.
#include "RootViewController.h"

#include "FileStore.h"
#include "InfoPlist.h"
#include "VectorText.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>

#include <new>

namespace {
const char* const kSvgMimeType = "image/svg+xml";
const char* const kPngMimeType = "image/png";
// The pasted picture's file in the private temporary directory, which the decoder reads.
const char* const kPastedImageName = "pasted.png";

// The first local file the clipboard names (a file copied in a file manager), or an empty string.
QString clipboardFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

// The clipboard picture's bytes as a PNG file: a PNG as it was copied, keeping its resolution, or
// the picture encoded. Empty when there is no picture.
QByteArray clipboardPng(const QMimeData* data)
{
    if (!data)
        return {};
    if (data->hasFormat(QLatin1String(kPngMimeType))) {
        const QByteArray png = data->data(QLatin1String(kPngMimeType));
        if (!png.isEmpty())
            return png;
    }
    if (!data->hasImage())
        return {};
    const QImage image = qvariant_cast<QImage>(data->imageData());
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "png").write(image))
        return {};
    return png;
}

// The SVG document rendered at its page size, transparent where nothing is drawn; null when so large
// a picture cannot be had.
QImage renderedSvg(const QByteArray& svg, int32_t width, int32_t height)
{
    QSvgRenderer renderer(svg);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!renderer.isValid() || image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, width, height));
    return image;
}
} // namespace

QString RootViewController::pastedImagePath()
{
    const std::string folder = privateTemporaryDirectory();
    return folder.empty() ? QString() : QFile::decodeName(folder.c_str()) + QLatin1String(kPastedImageName);
}

bool RootViewController::clipboardHasImage()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && (data->hasImage() || data->hasFormat(QLatin1String(kPngMimeType)) || !clipboardFile(data).isEmpty());
}

void RootViewController::pasteImage()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString file = clipboardFile(data);
    if (!file.isEmpty()) {
        importBitmap(file);
        return;
    }
    const QByteArray png = clipboardPng(data);
    if (png.isEmpty())
        return;
    const QString path = pastedImagePath();
    const StoreResult stored = path.isEmpty()
        ? StoreResult{StoreStatus::Failed, "the private temporary folder cannot be used"}
        : storeBytesAtomically(QFile::encodeName(path).toStdString(), png.constData(), size_t(png.size()),
                               StoredFile::PrivateFile);
    if (stored.status != StoreStatus::Stored) {
        qInfo("%s", stored.error.c_str());
        showMessage(infoPlist("The pasted picture could not be imported."), QString::fromStdString(stored.error));
        return;
    }
    importBitmap(path);
}

void RootViewController::copyResult()
{
    if (traceResults().empty())
        return;
    QByteArray svg;
    try {
        const std::string text
            = buildSvgText(traceResults(), m_nResultWidth, m_nResultHeight, OutputSettings{m_nResultPrecision});
        svg = QByteArray(text.data(), qsizetype(text.size()));
    } catch (const std::bad_alloc&) {
        showMessage(infoPlist("The result could not be copied."),
                    infoPlist("there is not enough memory for a result of this size"));
        return;
    }
    auto* data = new QMimeData;
    data->setData(QLatin1String(kSvgMimeType), svg);
    const QImage picture = renderedSvg(svg, m_nResultWidth, m_nResultHeight);
    if (!picture.isNull())
        data->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(data);
}
