// The export flow: the save dialog with its format choice, and the writer the choice selects.
#include "RootViewController.h"

#include "InfoPlist.h"
#include "OutputFormat.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QSettings>

namespace {
const ExportFormat* formatForTitle(const QString& title)
{
    const std::optional<OutputFormat> format = outputFormatFromName(title.toStdString());
    return format ? &exportFormat(*format) : nullptr;
}

QStringList allowedTypes(const ExportFormat& format)
{
    QStringList types;
    for (const char* type : format.dialogTypes)
        types << QLatin1String(type);
    return types;
}
}

void RootViewController::exportVector()
{
    m_encodingPopUp->clear();
    for (const ExportFormat& f : exportFormats())
        m_encodingPopUp->addItem(QLatin1String(f.name));
    m_encodingPopUp->setCurrentIndex(0);

    if (m_savePanel) {
        // The accessory view belongs to the window; only the dialog goes.
        m_accessoryView->hide();
        m_accessoryView->setParent(this);
        m_savePanel->deleteLater();
    }
    auto* panel = new QFileDialog(m_window, infoPlist("Export"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setWindowModality(Qt::WindowModal);
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
        grid->addWidget(m_accessoryView, grid->rowCount(), 0, 1, grid->columnCount());
        m_accessoryView->show();
    }
    connect(panel, &QDialog::finished, this, &RootViewController::savePanelDidEnd);
    m_savePanel = panel;
    setAllowedFileTypes(allowedTypes(exportFormats().front()));
    panel->open();
}

// The dialog shows and accepts only the allowed types; the first one is the extension it proposes.
void RootViewController::setAllowedFileTypes(const QStringList& types)
{
    QStringList patterns;
    for (const QString& t : types)
        patterns << QStringLiteral("*.") + t;
    m_savePanel->setNameFilter(types.join(QStringLiteral(", ")) + QStringLiteral(" (") +
                               patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    m_savePanel->setDefaultSuffix(types.front());
    if (auto* nameEdit = m_savePanel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        const QString name = nameEdit->text();
        const QString suffix = QFileInfo(name).suffix();
        if (!suffix.isEmpty() && types.contains(suffix))
            nameEdit->setText(name.left(name.size() - suffix.size()) + types.front());
    }
}

void RootViewController::pressPopUpButton()
{
    const ExportFormat* format = formatForTitle(m_encodingPopUp->currentText());
    if (format && m_savePanel)
        setAllowedFileTypes(allowedTypes(*format));
}

void RootViewController::savePanelDidEnd(int resultCode)
{
    if (resultCode != 1 || !m_savePanel)
        return;
    QString path = m_savePanel->selectedFiles().value(0);
    if (path.isEmpty())
        return;
    const ExportFormat* format = formatForTitle(m_encodingPopUp->currentText());
    if (!format)
        return;
    // A name whose extension is not allowed gets the format's own (the dialog adds it only to bare names).
    const QStringList types = allowedTypes(*format);
    if (!types.contains(QFileInfo(path).suffix()))
        path += QLatin1Char('.') + types.front();
    qInfo("%s", qPrintable(path));
    const StoreResult stored =
        format->writer(m_traceResults, m_nResultWidth, m_nResultHeight, QFile::encodeName(path).toStdString());
    switch (stored.status) {
    case StoreStatus::Stored:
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
