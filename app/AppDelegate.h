// The desktop application's start: creates the application object and the main window. Main thread
// only: the thread that runs main.
#pragma once

#include <QRect>
#include <QSize>
#include <QStringList>

class QApplication;
class QTranslator;

// Runs the window until it is closed; argv may name one image, imported once the window is set up,
// as a dropped file would be. Returns the exit status (0 after the window was closed). Main thread.
int runDesktopApplication(int argc, char** argv);

// Shows the main window, imports arguments[1] when given once the window is set up, and runs the
// application's event loop until the window is closed. Returns the loop's exit status. Main thread,
// after setUpDesktopApplication.
int runMainWindow(const QStringList& arguments);

// Names the application "Quillmark" (settings: organization and application "Quillmark"), sets its
// version and its desktop entry name, registers the compiled-in pictures and translations, installs translator for the
// system locale (the English texts stay when there is none) and routes the writers' path lines to the log. Main thread,
// after the QApplication exists.
void setUpDesktopApplication(QApplication& app, QTranslator& translator);

// The size the main window opens at: 1100 × 780, made smaller to fit the screen's available area
// (a laptop's 768 rows less its panels), never below the window's minimum.
QSize startWindowSize(const QRect& available, const QSize& minimum);
