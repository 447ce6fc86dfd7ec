#include "ExportPanel.h"

#include "ExportOptions.h"
#include "InfoPlist.h"
#include "OutputFormat.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSettings>
#include <QVBoxLayout>

namespace {
const char* const kLastExportFolderKey = "LastExportFolder";

// Relies on the pop-up's entries being format names, as open fills them in; a title that names no
// format gives null.
const ExportFormat* formatForTitle(const QString& title)
{
    const std::optional<OutputFormat> format = outputFormatFromName(title.toStdString());
    return format ? &exportFormat(*format) : nullptr;
}

// The dialog reads a name with a double quote as a list of quoted names, and a control character
// would hide in the one-line field: each becomes a visible stand-in, and every other character stays.
QString nameForTheDialog(const QString& name)
{
    QString shown = name;
    for (QChar& c : shown) {
        if (c == QLatin1Char('"'))
            c = QLatin1Char('\'');
        else if (c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return shown;
}

QStringList allowedTypes(const ExportFormat& format)
{
    QStringList types;
    for (const char* type : exportDialogTypes(format))
        types << QLatin1String(type);
    return types;
}
} // namespace

ExportPanel::ExportPanel(QMainWindow* window, QWidget* home) : QWidget(home), m_window(window), m_home(home)
{
    hide();
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_labelFormat = new QLabel(this);
    m_encodingPopUp = new QComboBox(this);
    row->addWidget(m_labelFormat);
    row->addWidget(m_encodingPopUp, 1);
    rows->addLayout(row);
    m_options = new ExportOptions(this);
    rows->addWidget(m_options);
    connect(m_encodingPopUp, &QComboBox::activated, this, &ExportPanel::pressPopUpButton);
}

void ExportPanel::localizeTexts()
{
    m_labelFormat->setText(infoPlist("Format:"));
    m_options->localizeTexts();
}

void ExportPanel::open(const QString& suggestedName, QSize pixels, QSizeF dotsPerInch)
{
    m_encodingPopUp->clear();
    for (const ExportFormat& f : exportFormats())
        m_encodingPopUp->addItem(QLatin1String(f.name));
    m_encodingPopUp->setCurrentIndex(0);
    m_options->reset(pixels, dotsPerInch);
    m_options->showFormat(exportFormats().front().format);

    if (m_savePanel) {
        // The pop-up stays; only the dialog goes.
        hide();
        setParent(m_home);
        m_savePanel->deleteLater();
    }
    auto* panel = new QFileDialog(m_window, infoPlist("Export"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setWindowModality(Qt::WindowModal);
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
        grid->addWidget(this, grid->rowCount(), 0, 1, grid->columnCount());
        show();
    }
    // The pop-up is the one format control: the dialog's own type box would only repeat it.
    for (const char* name : {"fileTypeCombo", "fileTypeLabel"})
        if (auto* typeControl = panel->findChild<QWidget*>(QLatin1String(name)))
            typeControl->hide();
    connect(panel, &QDialog::finished, this, &ExportPanel::finished);
    m_savePanel = panel;
    setAllowedFileTypes(allowedTypes(exportFormats().front()));
    const QString folder = QSettings().value(QLatin1String(kLastExportFolderKey)).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        panel->setDirectory(folder);
    if (auto* nameEdit = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        if (!suggestedName.isEmpty())
            nameEdit->setText(nameForTheDialog(suggestedName) + QLatin1Char('.')
                              + QLatin1String(outputFormatExtension(exportFormats().front().format)));
        connect(nameEdit, &QLineEdit::textChanged, this, &ExportPanel::followTypedExtension);
    }
    panel->open();
}

// The dialog shows and accepts only the allowed types; the first one is the extension it proposes.
// A name with one of the chosen format's own extensions keeps it (".hpgl" stays, not ".plt"), though
// the dialog puts the first extension of its new filter in its place.
void ExportPanel::setAllowedFileTypes(const QStringList& types)
{
    auto* nameEdit = m_savePanel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString name = nameEdit ? nameEdit->text() : QString();
    const ExportFormat* format = formatForTitle(m_encodingPopUp->currentText());
    const bool ownSuffix = format && outputFormatFromPath(name.toStdString()) == format->format;
    QStringList patterns;
    for (const QString& t : types)
        patterns << QStringLiteral("*.") + t;
    m_savePanel->setNameFilter(types.join(QStringLiteral(", ")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
                               + QLatin1Char(')'));
    m_savePanel->setDefaultSuffix(types.front());
    if (!nameEdit)
        return;
    const QString suffix = QFileInfo(name).suffix();
    if (ownSuffix && nameEdit->text() != name)
        nameEdit->setText(name);
    else if (!ownSuffix && !suffix.isEmpty() && types.contains(suffix))
        nameEdit->setText(name.left(name.size() - suffix.size()) + types.front());
}

// A name typed with the extension of a known format chooses that format; the pop-up follows.
void ExportPanel::followTypedExtension(const QString& name)
{
    const std::optional<OutputFormat> typed = outputFormatFromPath(name.toStdString());
    // Formats are compared by the address of their table entry, so two extensions of one format
    // count as the same and leave the pop-up alone.
    if (!typed || formatForTitle(m_encodingPopUp->currentText()) == &exportFormat(*typed))
        return;
    // The pop-up changes first because pressPopUpButton reads its text. If that call edits the
    // name, this method runs again and stops at the test above once the format matches.
    m_encodingPopUp->setCurrentText(QLatin1String(exportFormat(*typed).name));
    pressPopUpButton();
}

void ExportPanel::rememberFolder(const QString& path)
{
    QSettings settings;
    settings.setValue(QLatin1String(kLastExportFolderKey), QFileInfo(path).absolutePath());
    // Writes the setting out now instead of leaving it to a later automatic save.
    settings.sync();
}

void ExportPanel::pressPopUpButton()
{
    const ExportFormat* format = formatForTitle(m_encodingPopUp->currentText());
    if (format)
        m_options->showFormat(format->format);
    if (format && m_savePanel)
        setAllowedFileTypes(allowedTypes(*format));
}

ExportPanel::Choice ExportPanel::choice() const
{
    if (!m_savePanel)
        return {};
    QString path = m_savePanel->selectedFiles().value(0);
    const ExportFormat* format = formatForTitle(m_encodingPopUp->currentText());
    if (path.isEmpty() || !format)
        return {};
    // A name whose extension is not allowed gets the format's own (the dialog adds it only to bare names).
    const QStringList types = allowedTypes(*format);
    if (!types.contains(QFileInfo(path).suffix()))
        path += QLatin1Char('.') + types.front();
    return {path, format, m_options->choices(), m_options->gcodeProfile()};
}
