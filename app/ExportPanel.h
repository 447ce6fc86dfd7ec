// The export panel: the save dialog, opened window-modal over the main window, with the format pop-up
// and the export options (ExportOptions) below its file list. The pop-up, its label and the options
// are this widget; it stays with its home widget while no dialog shows it. Main thread only.
#pragma once

#include "OutputSize.h"

#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QWidget>

class ExportOptions;
struct ExportFormat;
class QComboBox;
class QFileDialog;
class QLabel;
class QMainWindow;

class ExportPanel : public QWidget {
    Q_OBJECT
public:
    // The dialogs open over window; home keeps the pop-up between dialogs.
    ExportPanel(QMainWindow* window, QWidget* home);

    // Sets the pop-up's label in the user's language.
    void localizeTexts();
    // Fills the pop-up with the formats, replaces an earlier dialog with a new one and opens it with
    // the types of the first format, in the folder of the last export, proposing suggestedName (when
    // not empty) with the format's extension, whole: a double quote, which the dialog would read as
    // the start of a list of names, is shown as ', a control character as _. A name typed with
    // another format's extension chooses that format. The options start off, for a picture of pixels whose file
    // declares dotsPerInch (invalid: none).
    void open(const QString& suggestedName = QString(), QSize pixels = {}, QSizeF dotsPerInch = {});
    // Stores the folder of path as the one the next dialog opens in.
    static void rememberFolder(const QString& path);
    // Shows and accepts the types of the format chosen in the pop-up.
    void pressPopUpButton();

    // The file the dialog chose and the format the pop-up shows. The path carries an extension the
    // format allows: the format's own is added when the chosen name has another. Format null (and
    // path empty) when there is no dialog, no file or no format chosen. The size and cut lines asked
    // for, and the G-code profile.
    struct Choice {
        QString path;
        const ExportFormat* format = nullptr;
        OutputChoices output;
        GcodeProfile gcode = defaultGcodeProfile();
    };
    Choice choice() const;

    QFileDialog* savePanel() const { return m_savePanel; }
    QComboBox* encodingPopUp() const { return m_encodingPopUp; }
    ExportOptions* options() const { return m_options; }

signals:
    // The dialog has closed; resultCode 1 when a file was confirmed.
    void finished(int resultCode);

private:
    void setAllowedFileTypes(const QStringList& types);
    void followTypedExtension(const QString& name);

    QMainWindow* m_window = nullptr;
    QWidget* m_home = nullptr;
    QLabel* m_labelFormat = nullptr;
    QComboBox* m_encodingPopUp = nullptr;
    ExportOptions* m_options = nullptr;
    QPointer<QFileDialog> m_savePanel;
};
