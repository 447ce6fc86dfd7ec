// The export dialog's options below the format pop-up: the real size of the drawing (the resolution
// the picture's file declares, or a width in millimetres), cut lines for the formats that fill
// outlines, and the G-code profile. Every option starts off, as the export without them writes.
// Main thread only.
#pragma once

#include "OutputFormat.h"
#include "OutputSize.h"

#include <QSize>
#include <QSizeF>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

class ExportOptions : public QWidget {
    Q_OBJECT
public:
    explicit ExportOptions(QWidget* parent);

    // Sets the texts in the user's language.
    void localizeTexts();
    // Returns every option to off for a picture of pixels whose file declares dotsPerInch (invalid:
    // none): the file's resolution is offered when there is one, the width starts at the drawing's
    // size without a real size (one pixel one point).
    void reset(QSize pixels, QSizeF dotsPerInch);
    // Shows the options that act in format: the size in every one, cut lines in PDF, AI, SVG and EPS,
    // the profile in G-code.
    void showFormat(OutputFormat format);

    // The size and cut lines asked for, as the command line's options give them (the file's
    // resolution across: every writer keeps pixels square); cut lines only where they act.
    OutputChoices choices() const;
    // The G-code profile chosen.
    GcodeProfile gcodeProfile() const;

    QCheckBox* realSize() const { return m_realSize; }
    QRadioButton* fileResolution() const { return m_fileResolution; }
    QRadioButton* givenWidth() const { return m_givenWidth; }
    QDoubleSpinBox* widthMillimetres() const { return m_widthMillimetres; }
    QCheckBox* cutLines() const { return m_cutLines; }
    QComboBox* gcodeProfiles() const { return m_gcodeProfiles; }

private:
    void enableSizeChoices();
    void showFileResolution();

    QCheckBox* m_realSize = nullptr;
    QRadioButton* m_fileResolution = nullptr;
    QRadioButton* m_givenWidth = nullptr;
    QDoubleSpinBox* m_widthMillimetres = nullptr;
    QCheckBox* m_cutLines = nullptr;
    QLabel* m_labelProfile = nullptr;
    QComboBox* m_gcodeProfiles = nullptr;
    QSize m_pixels;
    QSizeF m_dotsPerInch;
    OutputFormat m_format = OutputFormat::Pdf;
};
