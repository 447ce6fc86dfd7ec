/*
 * Brings the desktop program up in a fixed order: the runtime folder call, the application object,
 * its names, resources and translator, then the main window and the event loop, whose exit status
 * passes back out through both run functions. The translator is a local of the outer function, so
 * it lives until the loop has ended.
 */
#include "AppDelegate.h"

#include "RootViewController.h"
#include "FileStore.h"
#include "VectorOutput.h"

#include <QApplication>
#include <QLocale>
#include <QMainWindow>
#include <QScreen>
#include <QTranslator>

#include <string>

namespace {
void logOutputPath(const std::string& line)
{
    qInfo("%s", line.c_str());
}
} // namespace

// The resources live in the static desktop library; naming them here keeps them linked in.
static void registerResources()
{
    Q_INIT_RESOURCE(quillmark);
    Q_INIT_RESOURCE(translations);
    Q_INIT_RESOURCE(manual);
}

void setUpDesktopApplication(QApplication& app, QTranslator& translator)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QM_VERSION));
    // The desktop entry and AppStream id (dist/linux); the store address is made from it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillmark.Quillmark"));
    // The translator below loads from a resource path, so the resources have to be registered
    // first.
    registerResources();
    if (translator.load(QLocale::system(), QStringLiteral("quillmark"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        app.installTranslator(&translator);
    setOutputLogFunction(logOutputPath);
}

int runDesktopApplication(int argc, char** argv)
{
    ignoreUnusableRuntimeFolder();
    QApplication app(argc, argv);
    QTranslator translator;
    setUpDesktopApplication(app, translator);
    return runMainWindow(QCoreApplication::arguments());
}

QSize startWindowSize(const QRect& available, const QSize& minimum)
{
    const QSize wanted(1100, 780);
    if (available.isEmpty())
        return wanted;
    // The minimum is applied last and wins: 1366 × 728 available gives 1100 × 728, while 1000 ×
    // 500 with a minimum height of 600 gives 1000 × 600.
    return wanted.boundedTo(available.size()).expandedTo(minimum);
}

int runMainWindow(const QStringList& arguments)
{
    QMainWindow window;
    auto* controller = new RootViewController(&window);
    const QScreen* screen = window.screen();
    window.resize(startWindowSize(screen ? screen->availableGeometry() : QRect(), window.minimumSize()));
    window.show();
    if (arguments.size() >= 2)
        controller->importBitmap(arguments.at(1));
    return QApplication::exec();
}
