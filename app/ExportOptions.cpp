/*
 * Builds the row of export options and turns its widgets into the values that choices() and
 * gcodeProfile() return. reset() prepares the row for one picture, and showFormat() then shows
 * what acts in the format and keeps that format for choices(). Items of the profile pop-up are
 * found by their data strings, not by position or text, so the profile file's item can come and
 * go. m_nProfileIndex holds the last profile settled on, so a cancelled or failed file choice
 * leaves the pop-up there, and the settings carry the choice over to the next reset().
 */
#include "ExportOptions.h"

#include "InfoPlist.h"
#include "PrintableName.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QSettings>

namespace {
// Millimetres as the dialog shows them: a hundredth, a cutter's finest step.
constexpr int kMillimetreDecimals = 2;
constexpr double kMillimetresPerInch = 25.4;

// The profile chosen last: a built-in profile's name or kProfileFileData, and the file's path.
const char* const kGcodeProfileKey = "GcodeProfile";
// The path is stored even while a built-in profile is chosen, so the file's item is offered again
// next time.
const char* const kGcodeProfileFileKey = "GcodeProfileFile";
// The pop-up's data for the profile file's item, and for the last item, which opens the dialog.
const char* const kProfileFileData = "file";
const char* const kChooseProfileData = "choose";

// Reads the profile as the command line reads `--gcode FILE`, with the path in its problems shown as
// the command line shows the name it was given.
bool readProfileAsTheCommandLine(const QString& path, GcodeProfile& profile, QString& problem)
{
    std::string why;
    if (readGcodeProfile(QFile::encodeName(path).toStdString(), printableName(QFile::encodeName(path).toStdString()),
                         profile, why))
        return true;
    // The problem quotes the path, so it comes back as bytes in the local encoding rather than as
    // UTF-16.
    problem = QString::fromLocal8Bit(why.c_str());
    return false;
}

// Shared by showFormat() and choices(), so the box is visible in exactly the formats where its
// tick counts.
bool cutLinesActIn(OutputFormat format)
{
    return format == OutputFormat::Pdf || format == OutputFormat::Ai || format == OutputFormat::Svg
        || format == OutputFormat::Eps;
}
} // namespace

ExportOptions::ExportOptions(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_realSize = new QCheckBox(this);
    m_fileResolution = new QRadioButton(this);
    m_givenWidth = new QRadioButton(this);
    m_widthMillimetres = new QDoubleSpinBox(this);
    m_widthMillimetres->setRange(kOutputLengthMillimetres.minimum, kOutputLengthMillimetres.maximum);
    m_widthMillimetres->setDecimals(kMillimetreDecimals);
    m_widthMillimetres->setSuffix(QStringLiteral(" mm"));
    m_cutLines = new QCheckBox(this);
    m_labelProfile = new QLabel(this);
    m_gcodeProfiles = new QComboBox(this);
    // The name serves as both text and data: the data is what the settings store and what
    // gcodeProfile() looks up.
    for (const char* name : gcodeProfileNames())
        m_gcodeProfiles->addItem(QLatin1String(name), QLatin1String(name));
    // Added without a text, which localizeTexts() fills in after finding the item by its data.
    m_gcodeProfiles->addItem(QString(), QLatin1String(kChooseProfileData));
    m_profileProblem = new QLabel(this);
    m_profileProblem->setObjectName(QStringLiteral("gcodeProfileProblem"));
    // The problem can quote a file's name or content, which must not be taken for rich text.
    m_profileProblem->setTextFormat(Qt::PlainText);
    m_profileProblem->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{m_realSize, m_fileResolution, m_givenWidth, m_widthMillimetres,
                                                      m_cutLines, m_labelProfile, m_gcodeProfiles, m_profileProblem})
        row->addWidget(w);
    row->addStretch(1);
    connect(m_realSize, &QCheckBox::toggled, this, &ExportOptions::enableSizeChoices);
    // One radio button is enough to watch: the two exclude each other, so a change of either
    // toggles this one.
    connect(m_givenWidth, &QRadioButton::toggled, this, &ExportOptions::enableSizeChoices);
    // activated comes only from the user's choice, not from setCurrentIndex(), so putting the
    // index back in code does not start profileActivated() again.
    connect(m_gcodeProfiles, &QComboBox::activated, this, &ExportOptions::profileActivated);
    localizeTexts();
    reset({}, {});
}

void ExportOptions::localizeTexts()
{
    m_realSize->setText(infoPlist("Real size"));
    m_realSize->setToolTip(infoPlist("Gives the drawing a size on paper; without it a pixel is a point"));
    m_fileResolution->setToolTip(infoPlist("The size the picture's file declares with its resolution"));
    m_givenWidth->setText(infoPlist("Width"));
    m_givenWidth->setToolTip(infoPlist("The drawing's width; its height follows in proportion"));
    m_widthMillimetres->setToolTip(m_givenWidth->toolTip());
    m_cutLines->setText(infoPlist("Cut lines"));
    m_cutLines->setToolTip(infoPlist("Writes every outline as a hairline without fill, for cutting software"));
    m_labelProfile->setText(infoPlist("Machine:"));
    m_gcodeProfiles->setToolTip(infoPlist("The G-code commands that lift and lower a pen, or switch a laser; a "
                                          "profile file gives any machine's start, end, tool-on and tool-off "
                                          "lines and its feed, as --gcode FILE does"));
    m_gcodeProfiles->setItemText(m_gcodeProfiles->findData(QLatin1String(kChooseProfileData)),
                                 infoPlist("Profile file…"));
    showFileResolution();
}

void ExportOptions::showFileResolution()
{
    if (!m_dotsPerInch.isValid()) {
        m_fileResolution->setText(infoPlist("The file's size (it declares none)"));
        return;
    }
    const QLocale locale;
    // For example, 600 pixels at 300 dpi are 2 inches, shown as 50.80 mm. The dpi is rounded to a
    // whole number for display only; choices() passes on the declared value.
    const double inches = m_pixels.width() / m_dotsPerInch.width();
    m_fileResolution->setText(infoPlist("The file's size (%1 dpi, %2 mm wide)")
                                  .arg(locale.toString(m_dotsPerInch.width(), 'f', 0),
                                       locale.toString(inches * kMillimetresPerInch, 'f', kMillimetreDecimals)));
}

void ExportOptions::reset(QSize pixels, QSizeF dotsPerInch)
{
    m_pixels = pixels;
    // An unusable resolution or an empty picture becomes the invalid QSizeF(), so the other
    // methods need only test isValid().
    m_dotsPerInch = dotsPerInch.isValid() && !pixels.isEmpty() ? dotsPerInch : QSizeF();
    m_realSize->setChecked(false);
    m_cutLines->setChecked(false);
    restoreProfile();
    (m_dotsPerInch.isValid() ? m_fileResolution : m_givenWidth)->setChecked(true);
    // The spin box clamps the value to its range and rounds it to two decimals, so a very large
    // picture starts at the maximum.
    m_widthMillimetres->setValue(pixels.isEmpty() ? kOutputLengthMillimetres.minimum
                                                  : pixels.width() * kMillimetresPerPoint);
    showFileResolution();
    // Called directly because toggled is not emitted when a button keeps its state, while the
    // resolution may have changed since the last picture.
    enableSizeChoices();
}

void ExportOptions::enableSizeChoices()
{
    const bool on = m_realSize->isChecked();
    m_fileResolution->setEnabled(on && m_dotsPerInch.isValid());
    m_givenWidth->setEnabled(on);
    m_widthMillimetres->setEnabled(on && m_givenWidth->isChecked());
}

void ExportOptions::showFormat(OutputFormat format)
{
    m_format = format;
    m_cutLines->setVisible(cutLinesActIn(format));
    m_labelProfile->setVisible(format == OutputFormat::Gcode);
    m_gcodeProfiles->setVisible(format == OutputFormat::Gcode);
    // restoreProfile() only sets the problem's text; it becomes visible here, so showFormat() has
    // to follow reset().
    m_profileProblem->setVisible(format == OutputFormat::Gcode && !m_profileProblem->text().isEmpty());
}

OutputChoices ExportOptions::choices() const
{
    OutputChoices choices;
    // A hidden box keeps its tick: ticked for PDF, it counts for nothing in G-code and acts again
    // on the return to PDF.
    choices.cutLines = cutLinesActIn(m_format) && m_cutLines->isChecked();
    if (!m_realSize->isChecked())
        return choices;
    if (m_fileResolution->isChecked() && m_dotsPerInch.isValid()) {
        choices.size = SizeRequest::Resolution;
        choices.sizeValue = m_dotsPerInch.width();
    } else {
        choices.size = SizeRequest::Width;
        // Undoes the conversion made in reset(): millimetres go back to points, the unit in which
        // one pixel is one point.
        choices.sizeValue = m_widthMillimetres->value() / kMillimetresPerPoint;
    }
    return choices;
}

GcodeProfile ExportOptions::gcodeProfile() const
{
    if (m_gcodeProfiles->currentData().toString() == QLatin1String(kProfileFileData))
        return m_fileProfile;
    GcodeProfile profile = defaultGcodeProfile();
    builtInGcodeProfile(m_gcodeProfiles->currentData().toString().toStdString(), profile);
    return profile;
}

bool ExportOptions::chooseProfileFile(const QString& path)
{
    // Read into a local profile, so a file that fails leaves the one in use untouched.
    GcodeProfile profile;
    QString problem;
    if (!readProfileAsTheCommandLine(path, profile, problem)) {
        m_gcodeProfiles->setCurrentIndex(m_nProfileIndex);
        auto* box = new QMessageBox(QMessageBox::Warning, infoPlist("Export"),
                                    infoPlist("This file is not a G-code profile."), QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("gcodeProfileError"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText);
        box->setInformativeText(problem);
        box->setWindowModality(Qt::WindowModal);
        // open() returns at once, so false is returned while the message is still on screen; the
        // box deletes itself when closed.
        box->open();
        return false;
    }
    m_fileProfile = std::move(profile);
    // The order matters from here: the item must exist before it is looked up, and it must be
    // current before rememberProfile() stores its data.
    showProfileFile(path);
    m_gcodeProfiles->setCurrentIndex(m_gcodeProfiles->findData(QLatin1String(kProfileFileData)));
    m_nProfileIndex = m_gcodeProfiles->currentIndex();
    m_profileProblem->clear();
    m_profileProblem->hide();
    rememberProfile();
    return true;
}

void ExportOptions::showProfileFile(const QString& path)
{
    m_profilePath = path;
    const int item = m_gcodeProfiles->findData(QLatin1String(kProfileFileData));
    if (path.isEmpty()) {
        if (item >= 0)
            m_gcodeProfiles->removeItem(item);
        return;
    }
    const QString name = printableName(QFileInfo(path).fileName());
    // A new item takes the place of the one that opens the dialog and pushes that one down. With
    // two built-in profiles it goes in at index 2 and the dialog's item moves to 3, staying last.
    const int at = item >= 0 ? item : m_gcodeProfiles->findData(QLatin1String(kChooseProfileData));
    if (item < 0)
        m_gcodeProfiles->insertItem(at, name, QLatin1String(kProfileFileData));
    m_gcodeProfiles->setItemText(at, name);
    m_gcodeProfiles->setItemData(at, printableName(path), Qt::ToolTipRole);
}

void ExportOptions::profileActivated(int index)
{
    if (m_gcodeProfiles->itemData(index).toString() == QLatin1String(kChooseProfileData)) {
        // The pop-up shows the profile in use until a file has been read.
        m_gcodeProfiles->setCurrentIndex(m_nProfileIndex);
        openProfileDialog();
        return;
    }
    // Any other item is a profile ready to use, since a file's item exists only after its file has
    // been read.
    m_nProfileIndex = index;
    rememberProfile();
}

void ExportOptions::openProfileDialog()
{
    auto* dialog = new QFileDialog(this, infoPlist("Choose a G-code profile"));
    dialog->setObjectName(QStringLiteral("gcodeProfileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    if (!m_profilePath.isEmpty())
        dialog->setDirectory(QFileInfo(m_profilePath).absolutePath());
    // fileSelected is emitted only when a file is accepted, so cancelling changes nothing.
    connect(dialog, &QFileDialog::fileSelected, this, &ExportOptions::chooseProfileFile);
    dialog->open();
}

void ExportOptions::rememberProfile() const
{
    QSettings settings;
    settings.setValue(QLatin1String(kGcodeProfileKey), m_gcodeProfiles->currentData().toString());
    settings.setValue(QLatin1String(kGcodeProfileFileKey), m_profilePath);
    settings.sync();
}

void ExportOptions::restoreProfile()
{
    const QSettings settings;
    const QString chosen = settings.value(QLatin1String(kGcodeProfileKey)).toString();
    const QString path = settings.value(QLatin1String(kGcodeProfileFileKey)).toString();
    QString problem;
    m_profileProblem->clear();
    // The file is read again even if a built-in profile was chosen, because its item is offered as
    // well; its problem is reported only when it was the choice.
    if (!path.isEmpty() && !readProfileAsTheCommandLine(path, m_fileProfile, problem)) {
        if (chosen == QLatin1String(kProfileFileData))
            m_profileProblem->setText(problem);
        // This empties m_profilePath but not the settings. The stored path is tried again at the
        // next reset() unless the user picks a profile meanwhile, which stores the empty path.
        showProfileFile(QString());
    } else {
        showProfileFile(path);
    }
    const int item = m_gcodeProfiles->findData(chosen);
    const bool usable = item >= 0 && chosen != QLatin1String(kChooseProfileData);
    // A choice without an item, such as a file that could not be read, falls back to the first
    // built-in profile. This runs after showProfileFile(), which may shift the indexes.
    m_gcodeProfiles->setCurrentIndex(usable ? item : 0);
    m_nProfileIndex = m_gcodeProfiles->currentIndex();
}
