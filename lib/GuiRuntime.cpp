#include "GuiRuntime.h"

#include "FileStore.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// Qt's own warnings (decoders, fonts, platform) would mix with the program's output; only critical
// and fatal messages get through.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "quillmark: %s\n", message.toLocal8Bit().constData());
}

struct Runtime {
    std::mutex mutex;
    std::condition_variable changed;
    bool ready = false;
    bool made = false;
};

// The thread that owns the application object: it makes it, then waits for the process to end, so
// that Qt's main thread never goes away while the decoders use it.
void ownApplication(Runtime& runtime)
{
    static int argc = 3;
    static char name[] = "quillmark";
    static char platformOption[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, platformOption, platform, nullptr};
    qInstallMessageHandler(quietQtMessages);
    // Held for the whole process: the decoders may run until it ends.
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    std::unique_lock lock(runtime.mutex);
    runtime.made = application != nullptr;
    runtime.ready = true;
    runtime.changed.notify_all();
    runtime.changed.wait(lock, [] { return false; });
}

} // namespace

bool ensureGuiApplication(std::string& reason)
{
    // Never destroyed: the thread that owns the application waits on it until the process ends.
    static Runtime& runtime = *new Runtime;
    static std::once_flag once;
    std::call_once(once, [&] {
        if (QCoreApplication::instance() != nullptr) {
            runtime.ready = runtime.made = true;
            return;
        }
        ignoreUnusableRuntimeFolder();
        std::thread(ownApplication, std::ref(runtime)).detach();
        std::unique_lock lock(runtime.mutex);
        runtime.changed.wait(lock, [&] { return runtime.ready; });
    });
    if (!runtime.made)
        reason = "the image decoders could not be started";
    return runtime.made;
}
