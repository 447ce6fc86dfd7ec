// The export dialog's options below the format pop-up: the real size of the drawing (the resolution
// the picture's file declares, or a width in millimetres), cut lines for the formats that fill
// outlines, and the G-code profile: pen, laser or a profile file, read as `--gcode FILE` reads it.
// Every option but the profile starts off, as the export without them writes; the profile chosen
// last is remembered. Main thread only.
#pragma once

#include "GcodeProfile.h"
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
    // size without a real size (one pixel one point). The profile is the one chosen last; a profile
    // file is read again, and one that can no longer be used gives way to pen, with its problem shown.
    void reset(QSize pixels, QSizeF dotsPerInch);
    // Shows the options that act in format: the size in every one, cut lines in PDF, AI, SVG and EPS,
    // the profile in G-code.
    void showFormat(OutputFormat format);

    // The size and cut lines asked for, as the command line's options give them (the file's
    // resolution across: every writer keeps pixels square); cut lines only where they act.
    OutputChoices choices() const;
    // The G-code profile chosen.
    GcodeProfile gcodeProfile() const;
    // Reads the profile file at path as `--gcode FILE` does. A usable one is chosen and remembered;
    // for another the choice stays as it was and a message (object name "gcodeProfileError") shows
    // the command line's words for the problem. Returns whether the file was chosen. The pop-up's
    // last item opens a file dialog (object name "gcodeProfileDialog") that ends here.
    bool chooseProfileFile(const QString& path);

    QCheckBox* realSize() const { return m_realSize; }
    QRadioButton* fileResolution() const { return m_fileResolution; }
    QRadioButton* givenWidth() const { return m_givenWidth; }
    QDoubleSpinBox* widthMillimetres() const { return m_widthMillimetres; }
    QCheckBox* cutLines() const { return m_cutLines; }
    QComboBox* gcodeProfiles() const { return m_gcodeProfiles; }
    QLabel* profileProblem() const { return m_profileProblem; }

private:
    void enableSizeChoices();
    void showFileResolution();
    // The pop-up's item for the profile file (path empty: none), and the one that opens the dialog.
    void showProfileFile(const QString& path);
    void profileActivated(int index);
    void openProfileDialog();
    void rememberProfile() const;
    void restoreProfile();

    QCheckBox* m_realSize = nullptr;
    QRadioButton* m_fileResolution = nullptr;
    QRadioButton* m_givenWidth = nullptr;
    QDoubleSpinBox* m_widthMillimetres = nullptr;
    QCheckBox* m_cutLines = nullptr;
    QLabel* m_labelProfile = nullptr;
    QComboBox* m_gcodeProfiles = nullptr;
    QLabel* m_profileProblem = nullptr;
    // The profile file chosen, as read, and the item the pop-up showed before its last activation.
    QString m_profilePath;
    GcodeProfile m_fileProfile;
    int m_nProfileIndex = 0;
    QSize m_pixels;
    QSizeF m_dotsPerInch;
    OutputFormat m_format = OutputFormat::Pdf;
};
