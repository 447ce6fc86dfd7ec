// Shared set-up of the desktop tests: test-mode settings, a private temporary directory, the
// application's resources, picture fixtures, and a window whose start-up the test drives.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTranslator>

#include "TraceResult.h"

#include <QColor>
#include <QRectF>

#include <memory>
#include <vector>

class ImageDecoder;
class QAbstractButton;
class QApplication;
class QMainWindow;
class QMessageBox;
class QTimer;
class ResultExporter;
class RootViewController;

// Call once in initTestCase: settings in test mode (emptied), XDG_RUNTIME_DIR pointing into dir,
// resources and names registered.
void setUpDesktopTest(QApplication& app, QTranslator& translator, const QTemporaryDir& dir);
// Empties the test-mode settings; "HowToUse" set true so that no prompt opens at start-up.
void resetSettings(bool showHowToUse = false);

// Writes image as PNG to dir/name and returns the path.
QString writeFixture(const QTemporaryDir& dir, const QString& name, const QImage& image);
// A 64 × 48 white picture with a black 20 × 16 rectangle at (10, 8) and a black disc.
QImage shapesImage(int width = 64, int height = 48);
// A PNG file whose header claims width × height pixels (no pixel data), for size limits.
QString writePngHeaderOnly(const QTemporaryDir& dir, const QString& name, quint32 width, quint32 height);

// One filled layer of colour holding one outline per box, each a rectangle of straight corners.
TraceResult boxLayer(QColor colour, const QList<QRectF>& boxes);
// A result of a 100 × 50 picture: a black 10 × 10 square at the top-left, a red one at the bottom-right.
std::vector<TraceResult> cornerResult();

// A main window with its controller, start-up already run (initData), window resized to size.
struct TestWindow {
    std::unique_ptr<QMainWindow> window;
    RootViewController* controller = nullptr;
};
TestWindow makeTestWindow(int width = 1000, int height = 800);

// Imports path and waits (up to timeoutMs) until the file has been read and adopted or refused.
// Returns whether the image was adopted; false also on timeout.
bool importAndWait(RootViewController* controller, const QString& path, int timeoutMs = 10000);
// Imports path and waits (up to timeoutMs) until the engine's final preview has been shown and the
// automatic trace start is pending. Returns false on timeout.
bool importAndWaitForPreview(RootViewController* controller, const QString& path, int timeoutMs = 10000);
// Fires the pending trace start and waits until the result is shown in the Result tab.
bool traceAndWaitForResult(RootViewController* controller, int timeoutMs = 20000);

// The controller's parts a person does not touch, found by type or object name. Each timer, the
// decoder and the exporter always exist (a missing one ends the test run).
QTimer& initDataTimer(const RootViewController* controller);
QTimer& startVectorTimer(const RootViewController* controller);
QTimer& alertRateTimer(const RootViewController* controller);
QTimer& storeSettingsTimer(const RootViewController* controller);
ImageDecoder* imageDecoder(const RootViewController* controller);
ResultExporter* resultExporter(const RootViewController* controller);
// The newest import or export message, rating prompt and how-to-use prompt over the controller's
// window; null when none is open.
QMessageBox* errorBox(const RootViewController* controller);
QMessageBox* alertRateBox(const RootViewController* controller);
QMessageBox* alertHowToUseBox(const RootViewController* controller);
// The mode button of a ModeRow.
QAbstractButton* modeButton(const RootViewController* controller, int row);

// A state the controller showed, with its state text, the tab shown and whether the busy bar showed.
struct Shown {
    int code;
    QString text;
    int tab;
    bool busy;
};
// Records every state the controller shows from now on, as it showed it.
std::shared_ptr<QList<Shown>> recordStates(RootViewController* controller);
// How many of the states recorded have code.
int countCode(const QList<Shown>& list, int code);
