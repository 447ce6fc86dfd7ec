#include "ExportOptions.h"

#include "InfoPlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>

namespace {
// Millimetres as the dialog shows them: a hundredth, a cutter's finest step.
constexpr int kMillimetreDecimals = 2;
constexpr double kMillimetresPerInch = 25.4;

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
    for (const char* name : gcodeProfileNames())
        m_gcodeProfiles->addItem(QLatin1String(name), QLatin1String(name));
    for (QWidget* w : std::initializer_list<QWidget*>{m_realSize, m_fileResolution, m_givenWidth, m_widthMillimetres,
                                                      m_cutLines, m_labelProfile, m_gcodeProfiles})
        row->addWidget(w);
    row->addStretch(1);
    connect(m_realSize, &QCheckBox::toggled, this, &ExportOptions::enableSizeChoices);
    connect(m_givenWidth, &QRadioButton::toggled, this, &ExportOptions::enableSizeChoices);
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
    m_gcodeProfiles->setToolTip(infoPlist("The G-code commands that lift and lower a pen, or switch a laser"));
    showFileResolution();
}

void ExportOptions::showFileResolution()
{
    if (!m_dotsPerInch.isValid()) {
        m_fileResolution->setText(infoPlist("The file's size (it declares none)"));
        return;
    }
    const QLocale locale;
    const double inches = m_pixels.width() / m_dotsPerInch.width();
    m_fileResolution->setText(infoPlist("The file's size (%1 dpi, %2 mm wide)")
                                  .arg(locale.toString(m_dotsPerInch.width(), 'f', 0),
                                       locale.toString(inches * kMillimetresPerInch, 'f', kMillimetreDecimals)));
}

void ExportOptions::reset(QSize pixels, QSizeF dotsPerInch)
{
    m_pixels = pixels;
    m_dotsPerInch = dotsPerInch.isValid() && !pixels.isEmpty() ? dotsPerInch : QSizeF();
    m_realSize->setChecked(false);
    m_cutLines->setChecked(false);
    m_gcodeProfiles->setCurrentIndex(0);
    (m_dotsPerInch.isValid() ? m_fileResolution : m_givenWidth)->setChecked(true);
    m_widthMillimetres->setValue(pixels.isEmpty() ? kOutputLengthMillimetres.minimum
                                                  : pixels.width() * kMillimetresPerPoint);
    showFileResolution();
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
}

OutputChoices ExportOptions::choices() const
{
    OutputChoices choices;
    choices.cutLines = cutLinesActIn(m_format) && m_cutLines->isChecked();
    if (!m_realSize->isChecked())
        return choices;
    if (m_fileResolution->isChecked() && m_dotsPerInch.isValid()) {
        choices.size = SizeRequest::Resolution;
        choices.sizeValue = m_dotsPerInch.width();
    } else {
        choices.size = SizeRequest::Width;
        choices.sizeValue = m_widthMillimetres->value() / kMillimetresPerPoint;
    }
    return choices;
}

GcodeProfile ExportOptions::gcodeProfile() const
{
    GcodeProfile profile = defaultGcodeProfile();
    builtInGcodeProfile(m_gcodeProfiles->currentData().toString().toStdString(), profile);
    return profile;
}
