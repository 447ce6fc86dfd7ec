// The export flow: the save dialog with its format choice, and the writer the choice selects.
#include "RootViewController.h"

#include "InfoPlist.h"
#include "VectorOutput.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QSettings>

namespace {
using Writer = StoreResult (*)(const std::vector<TraceResult>&, int32_t, int32_t, const std::string&);

struct ExportFormat {
    const char* title;
    Writer writer;
    QStringList allowedTypes;  // the first is the extension of the proposed name
};

const std::vector<ExportFormat>& exportFormats()
{
    static const std::vector<ExportFormat> formats = {
        {"pdf", exportPDF, {"pdf", "svg", "ai", "dxf"}},
        {"svg", exportSVG, {"svg", "pdf", "ai", "dxf"}},
        {"ai", exportAI, {"ai", "pdf", "svg", "dxf"}},
        {"dxf", exportDXF, {"dxf", "svg", "ai", "pdf"}},
    };
    return formats;
}

const ExportFormat* formatForTitle(const QString& title)
{
    for (const ExportFormat& f : exportFormats()) {
        if (title == QLatin1String(f.title))
            return &f;
    }
    return nullptr;
}
}

void RootViewController::exportVector()
{
    m_encodingPopUp->clear();
    for (const ExportFormat& f : exportFormats())
        m_encodingPopUp->addItem(QLatin1String(f.title));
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
    setAllowedFileTypes(exportFormats().front().allowedTypes);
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
        setAllowedFileTypes(format->allowedTypes);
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
    if (!format->allowedTypes.contains(QFileInfo(path).suffix()))
        path += QLatin1Char('.') + format->allowedTypes.front();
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
