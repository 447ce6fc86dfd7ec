// The export actions: the export panel opens, and the file it chose is written with its format's writer.
#include "RootViewController.h"

#include "InfoPlist.h"
#include "OutputFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

void RootViewController::exportVector()
{
    m_exportPanel->open(m_importedPath.isEmpty() ? QString() : QFileInfo(m_importedPath).completeBaseName());
}

void RootViewController::pressPopUpButton()
{
    m_exportPanel->pressPopUpButton();
}

void RootViewController::savePanelDidEnd(int resultCode)
{
    if (resultCode != 1)
        return;
    const ExportPanel::Choice choice = m_exportPanel->choice();
    if (!choice.format)
        return;
    const QString& path = choice.path;
    qInfo("%s", qPrintable(path));
    const StoreResult stored
        = choice.format->writer(traceResults(), m_nResultWidth, m_nResultHeight, QFile::encodeName(path).toStdString());
    switch (stored.status) {
    case StoreStatus::Stored:
        ExportPanel::rememberFolder(path);
        if (!QSettings().value(QStringLiteral("Rate"), false).toBool())
            m_timerAlertRate.start();
        break;
    case StoreStatus::NothingToStore:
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
