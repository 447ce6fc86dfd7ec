// The export actions: the export panel opens, and the file it chose is written with its format's writer
// on the export worker while the window goes on.
#include "RootViewController.h"

#include "EmptyResult.h"
#include "InfoPlist.h"
#include "OutputFormat.h"
#include "OutputSize.h"

#include <QFileInfo>
#include <QLabel>
#include <QSettings>

// Only opens the panel; nothing is written until its result reaches savePanelDidEnd. A running
// export is refused here already, so that no file is chosen in vain.
void RootViewController::exportVector()
{
    if (refuseExportWhileOneRuns())
        return;
    // The suggested name drops only the last suffix, so "map.v2.png" suggests "map.v2"; with no
    // image imported it is empty.
    m_exportPanel->open(m_importedPath.isEmpty() ? QString() : QFileInfo(m_importedPath).completeBaseName(),
                        QSize(m_traceImage.nWidth, m_traceImage.nHeight), m_imageDotsPerInch);
}

void RootViewController::pressPopUpButton()
{
    m_exportPanel->pressPopUpButton();
}

// Takes the panel's answer. A code other than 1, or a choice without a format, ends it silently.
void RootViewController::savePanelDidEnd(int resultCode)
{
    if (resultCode != 1)
        return;
    const ExportPanel::Choice choice = m_exportPanel->choice();
    if (!choice.format)
        return;
    const QString& path = choice.path;
    qInfo("%s", qPrintable(path));
    // A missing or empty result never reaches the exporter; reportExport turns this status into
    // the message that fits.
    if (!hasOutlines(traceResults())) {
        reportExport(path, StoreResult{StoreStatus::NothingToStore, {}});
        return;
    }
    // Asked again because the check in exportVector was made before the panel opened.
    if (refuseExportWhileOneRuns())
        return;
    // The result's own precision goes with its width and height; m_settings may have moved on
    // since that trace.
    OutputSettings written{m_nResultPrecision};
    written.gcode = choice.gcode;
    m_resultExporter->start(choice.format->writer, m_traceResults, m_nResultWidth, m_nResultHeight, path,
                            outputSettingsFor(choice.output, m_nResultWidth, m_nResultHeight, written));
    m_ui.m_processStateLabel->setText(infoPlist("Exporting..."));
    showBusy();
    updateActions();
}

// Returns true, with the message already shown, when the caller must stop.
bool RootViewController::refuseExportWhileOneRuns()
{
    if (!m_resultExporter->isBusy())
        return false;
    showMessage(infoPlist("An export is under way."), infoPlist("Export again once it has been written."));
    return true;
}

// The busy display and the actions are brought up to date before the outcome is reported. The
// message box opens without blocking, so exportEnded is emitted while a failure message may still
// be on screen.
void RootViewController::exportFinished(const QString& path, const StoreResult& stored)
{
    m_ui.m_processStateLabel->setText(stored.status == StoreStatus::Stored ? infoPlist("Export completed.")
                                                                           : QString());
    showBusy();
    updateActions();
    reportExport(path, stored);
    emit exportEnded(stored.status == StoreStatus::Stored);
}

void RootViewController::reportExport(const QString& path, const StoreResult& stored)
{
    switch (stored.status) {
    case StoreStatus::Stored:
        ExportPanel::rememberFolder(path);
        // "Rate" turns true once the person agrees or declines, which ends the asking; after
        // "Remind me later" it is false, and the next stored export starts the timer again.
        if (!QSettings().value(QStringLiteral("Rate"), false).toBool() && hasStorePage())
            m_timerAlertRate.start();
        break;
    case StoreStatus::NothingToStore:
        // A result that came and was empty says so as the state text does; none yet is another case.
        if (m_traceResults)
            showMessage(emptyResultText(), infoPlist("Change the settings until the Result tab shows outlines."));
        else
            showMessage(infoPlist("There is nothing to export yet."),
                        infoPlist("The vector result appears in the Result tab once the image has been vectorized."));
        break;
    case StoreStatus::Failed:
        qInfo("%s", stored.error.c_str());
        showMessage(infoPlist("“%1” could not be exported.").arg(QFileInfo(path).fileName()),
                    QString::fromStdString(stored.error));
        break;
    }
}
