// Image import: the open dialog, a dropped file, the recent files, and the hand-over of a decoded
// image to the engine.
#include "RootViewController.h"

#include "CGContextAPI.h"
#include "CIPDFView.h"
#include "CIImageView.h"
#include "CIRespondMouseView.h"
#include "EngineCallbacks.h"
#include "InfoPlist.h"
#include "PrintableName.h"
#include "RecentFiles.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QUrl>

namespace {
// Turns pixels and dots per inch into a printed size: 600 pixels at 300 dots per inch are 600 /
// 300 * 25.4 = 50.8 mm.
constexpr double kMillimetresPerInch = 25.4;
} // namespace

void RootViewController::importImage()
{
    auto* panel = new QFileDialog(m_ui.m_window, infoPlist("Import an Image"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter(acceptedImageNameFilter());
    panel->setWindowModality(Qt::WindowModal);
    // open() below returns at once, so the chosen path arrives through this signal; a cancelled
    // panel emits none and nothing is imported.
    connect(panel, &QFileDialog::fileSelected, this, &RootViewController::importBitmap);
    m_openPanel = panel;
    panel->open();
}

void RootViewController::performDragOperation(const QVariant& url)
{
    importBitmap(url.toUrl().toLocalFile());
}

// An entry whose path is no longer a regular file is dropped from the list and the menu rebuilt,
// instead of being sent to the decoder.
void RootViewController::openRecentFile(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        removeRecentFile(path);
        showRecentFiles();
        showMessage(infoPlist("“%1” no longer exists.").arg(printableName(QFileInfo(path).fileName())),
                    printableName(path) + QStringLiteral(": ")
                        + infoPlist("it has been moved or deleted, and leaves the recent files."));
        return;
    }
    importBitmap(path);
}

void RootViewController::clearRecentMenu()
{
    clearRecentFiles();
    showRecentFiles();
}

// Rebuilds the whole menu from the stored list, so it has to be called after each change to that
// list.
void RootViewController::showRecentFiles()
{
    QMenu* menu = m_ui.m_menuRecent;
    menu->clear();
    const QStringList files = recentFiles();
    for (const QString& path : files) {
        // Only the shown texts go through printableName; the item's data and the lambda keep the
        // path unaltered, because that is what opens the file.
        QAction* item = menu->addAction(printableName(QFileInfo(path).fileName()));
        item->setData(path);
        item->setToolTip(printableName(path));
        // Queued, because openRecentFile can lead back to showRecentFiles, whose clear() deletes
        // this very action. The call then runs after the action has finished emitting. The path is
        // captured by value, as the list is gone by then.
        connect(
            item, &QAction::triggered, this, [this, path] { openRecentFile(path); }, Qt::QueuedConnection);
    }
    menu->addSeparator();
    QAction* clear = menu->addAction(infoPlist("Clear"));
    clear->setObjectName(QStringLiteral("clearRecentFiles"));
    clear->setEnabled(!files.isEmpty());
    // Queued for the same reason: clearing the list rebuilds the menu that owns this action.
    connect(clear, &QAction::triggered, this, &RootViewController::clearRecentMenu, Qt::QueuedConnection);
    menu->setEnabled(!files.isEmpty());
}

void RootViewController::updateImageInfo(double width, double height, QSizeF dotsPerInch)
{
    QString text = infoPlist("Width:") + QString::number(int(width)) + QLatin1Char(' ') + infoPlist("Height:")
        + QString::number(int(height));
    // A default QSizeF is invalid, so an image without a known resolution shows its pixels only.
    if (dotsPerInch.isValid()) {
        const QLocale locale;
        text += QStringLiteral("  ")
            + infoPlist("%1 × %2 mm")
                  .arg(locale.toString(int(width) / dotsPerInch.width() * kMillimetresPerInch, 'f', 1),
                       locale.toString(int(height) / dotsPerInch.height() * kMillimetresPerInch, 'f', 1));
    }
    m_ui.m_imageInfoLabel->setText(text);
}

// The common entry for the dialog, a drop, the recent files and a paste. It only starts the
// reading; the picture arrives in imageDecoded, and the image in use stays until handOverImage
// succeeds.
void RootViewController::importBitmap(const QString& path)
{
    if (!m_traceImageEngineHandle) {
        // Without an engine there is nothing to hand the image to. One path is remembered, so a
        // later request replaces an earlier one.
        m_pendingImportPath = path;
        return;
    }
    // Each request takes the next number. If files 4 and 5 are chosen quickly, m_importGeneration
    // is 5 and the picture delivered for 4 is ignored. A number above zero also tells
    // offerHowToUse that an import was begun.
    m_imageDecoder->decode(++m_importGeneration, path);
    m_bImportRunning = true;
    // A stop asked for during an earlier import must not discard this one.
    m_bImportStopped = false;
    m_ui.m_processStateLabel->setText(infoPlist("Reading the image..."));
    showBusy();
}

void RootViewController::imageDecoded(quint64 generation, const std::shared_ptr<ImageDecoder::Decoded>& decoded)
{
    // A file chosen before the newest one was read too late: the newest one is adopted instead.
    if (generation != m_importGeneration || !m_traceImageEngineHandle)
        return;
    // Cleared only after the generation check, so that an outdated delivery cannot end the busy
    // display of the import still running.
    m_bImportRunning = false;
    showBusy();
    // The decoder may have finished before it noticed the stop, so the window's own flag counts as
    // well, and a picture read in full is still dropped.
    if (decoded->error.stopped || m_bImportStopped) {
        m_ui.m_processStateLabel->setText(infoPlist("Stopped."));
        emit importFinished(false);
        return;
    }
    m_ui.m_processStateLabel->clear();
    const bool adopted = handOverImage(*decoded);
    if (adopted) {
        m_ui.m_respondMouseView->imageViewHaveImage(true, float(m_traceImage.nWidth), float(m_traceImage.nHeight));
        m_ui.m_respondMouseView->zoomFullImage();
        followWorkTo(0);
        m_ui.m_window->setWindowTitle(QFileInfo(decoded->path).fileName() + QStringLiteral(" — ")
                                      + infoPlist("Quillmark"));
        updateActions();
        // A pasted picture is kept out of the recent files: pasteImage stores to this same path
        // each time, so an entry would later open another picture.
        if (decoded->path != pastedImagePath()) {
            addRecentFile(decoded->path);
            showRecentFiles();
        }
    }
    emit importFinished(adopted);
}

// Hands the decoded buffer to the engine; the previous buffer is freed only after the engine holds
// the new one. Returns false, with a message shown and nothing changed, when the file cannot be
// imported.
bool RootViewController::handOverImage(ImageDecoder::Decoded& decoded)
{
    const QString& path = decoded.path;
    if (!decoded.ok) {
        qInfo("%s", qPrintable(decoded.error.logText));
        showImportFailure(path, decoded.error.reason);
        return false;
    }
    const int32_t width = decoded.image.nWidth;
    const int32_t height = decoded.image.nHeight;
    // Refused before the views or the engine are touched, so these early returns have nothing to
    // restore.
    if (!traceImageSizeIsValid(width, height)) {
        showImportFailure(path, infoPlist("the image is larger than 536,870,911 pixels"));
        return false;
    }

    // The views are changed before the engine has accepted the image; these copies put them back
    // if it refuses.
    const QString previousInfo = m_ui.m_imageInfoLabel->text();
    const QImage previousImage = m_ui.m_originalImageView->image();
    updateImageInfo(decoded.image.fWidth, decoded.image.fHeight, decoded.dotsPerInch);
    m_ui.m_originalImageView->setImage(decoded.image.image);
    // A trace waiting to start belongs to the old image, so the timer and both flags are cleared
    // and the running work cancelled before the engine gets the new record.
    m_timerStartVector.stop();
    m_bTraceHeld = false;
    m_bTraceAfterPreview = false;
    cancelTraceImage(m_traceImageEngineHandle);
    // The record only borrows the pixels. Until the engine accepts it, decoded owns the new buffer
    // and m_traceImageBuffer the old one, so a refusal leaves the old image whole.
    const TraceImage record{decoded.buffer.get(), width, height};
    bool adopted = false;
    {
        EngineRunRenewal renewal;
        adopted = setTraceImage(m_traceImageEngineHandle, record);
    }
    if (!adopted) {
        m_ui.m_imageInfoLabel->setText(previousInfo);
        m_ui.m_originalImageView->setImage(previousImage);
        showImportFailure(path, infoPlist("there is not enough memory for an image of this size"));
        return false;
    }
    // Nothing fails from here on. Moving the buffer's owner leaves the pixels at the same address,
    // so the pointer in the record stays valid.
    m_traceImage = record;
    m_traceImageBuffer = std::move(decoded.buffer);
    m_importedPath = path;
    m_imageDotsPerInch = decoded.dotsPerInch;
    forgetResult();
    showDetailFit();
    // A warning, not a failure: the image has been adopted without the parts it refers to.
    if (!decoded.image.skippedReferences.isEmpty())
        showMessage(infoPlist("“%1” refers to other files, which were not read.")
                        .arg(printableName(QFileInfo(path).fileName())),
                    printableName(decoded.image.skippedReferences.join(QLatin1Char('\n'))));
    return true;
}

void RootViewController::showImportFailure(const QString& path, const QString& reason)
{
    showMessage(infoPlist("“%1” could not be imported.").arg(printableName(QFileInfo(path).fileName())),
                printableName(QFileInfo(path).absoluteFilePath()) + QStringLiteral(": ") + reason);
}

// Shows one message at a time, closing an earlier one first. It returns while the box is still
// open, so callers carry on without waiting for an answer.
void RootViewController::showMessage(const QString& text, const QString& detail)
{
    if (m_alertError)
        m_alertError->close();
    auto* box
        = new QMessageBox(QMessageBox::Warning, m_ui.m_window->windowTitle(), text, QMessageBox::Ok, m_ui.m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(detail);
    box->setWindowModality(Qt::WindowModal);
    box->setObjectName(QStringLiteral("errorBox"));
    m_alertError = box;
    box->open();
}
