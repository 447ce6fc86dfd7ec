// The window's longest main-thread stall: a 5 ms timer on the main thread records how late it fires,
// while the window imports an image, traces it, takes a threshold change to 1 and draws that large
// result. Prints one line per phase with the longest lateness and the phase's duration.
//
//   QT_QPA_PLATFORM=offscreen window_stall [IMAGE]     (default: the 12 MP sample photo)
//
// It drives the window only through what a person does (import, the threshold slider), so the same
// source measures any version of the window.
#include "AppDelegate.h"
#include "RootViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QSettings>
#include <QSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace {
constexpr int kTickMs = 5;

// Records the largest delay of a periodic main-thread timer beyond its interval.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worstNs = std::max(m_worstNs, now - m_lastNs - qint64(kTickMs) * 1000000);
            m_lastNs = now;
        });
        m_clock.start();
        m_timer.start();
    }
    // Starts a phase: the worst lateness so far is forgotten.
    void begin()
    {
        m_worstNs = 0;
        m_lastNs = m_clock.nsecsElapsed();
        m_phase.start();
    }
    void report(const char* phase) const
    {
        std::printf("%-34s longest stall %7.1f ms   phase %8.1f ms\n", phase, m_worstNs / 1e6,
                    m_phase.nsecsElapsed() / 1e6);
        std::fflush(stdout);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_phase;
    qint64 m_lastNs = 0;
    qint64 m_worstNs = 0;
};

bool waitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 600000);
}

bool resultShown(RootViewController* c)
{
    return c->tabView()->currentIndex() == 2 && !c->traceResults().empty();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTranslator translator;
    setUpDesktopApplication(app, translator);
    // Settings of its own, without the welcome prompt.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings().setValue(QStringLiteral("HowToUse"), true);
    const QString image = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                   : QStringLiteral(QM_BENCH_IMAGES_DIR "/photo-ladybird-12mp-upscaled.jpg");
    QMainWindow window;
    auto* c = new RootViewController(&window);
    window.resize(1100, 780);
    window.show();
    c->initData();
    QTest::qWait(200);
    StallMeter meter;
    QSlider* threshold = window.findChild<QSlider*>();

    meter.begin();
    QTimer::singleShot(0, c, [c, image] { c->importBitmap(image); });
    if (!waitFor([c] { return c->startVectorTimer().isActive(); }))
        return 1;
    meter.report("import to preview");

    meter.begin();
    c->startVectorTimer().stop();
    c->startVector();
    if (!waitFor([c] { return resultShown(c); }))
        return 1;
    meter.report("trace and display (threshold 60)");

    meter.begin();
    QElapsedTimer change;
    change.start();
    QTimer::singleShot(0, c, [threshold] { threshold->setValue(1); });
    if (!waitFor([c] { return c->startVectorTimer().isActive(); }))
        return 1;
    meter.report("threshold 1 to preview");
    const double toPreview = change.nsecsElapsed() / 1e6;

    meter.begin();
    c->startVectorTimer().stop();
    c->startVector();
    if (!waitFor([c] { return resultShown(c); }))
        return 1;
    // The page itself is drawn once the Result tab paints; give it time to arrive.
    QTest::qWait(3000);
    meter.report("trace and display (threshold 1)");
    std::printf("threshold 1: preview after %.0f ms (the 1 s rest before the trace not counted)\n", toPreview);
    return 0;
}
