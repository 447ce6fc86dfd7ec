// The window's longest main-thread stall: a 5 ms timer on the main thread records how late it fires,
// while the window imports an image, traces it, takes a threshold change to 1, draws that large
// result, exports it as SVG, and stops a Colour preview half a second after it began. Prints one line
// per phase with the longest lateness, the phase's duration and the slowest event the main thread
// handled (QM_STALL_LOG_MS=N also prints every event slower than N ms as it ends). For the large
// Edge result (threshold 1) and a 64-colour trace it also prints the time from the trace's end (the
// engine delivering its result) to the Result view's complete drawing, and what the earlier route
// (write the temporary PDF, open it, render the part shown) takes for the same result.
//
//   QT_QPA_PLATFORM=offscreen window_stall [IMAGE]     (default: the 12 MP sample photo)
//
// It drives the window only through what a person does (import, the threshold slider, the export
// dialog, the mode buttons and Stop).
#include "AppDelegate.h"
#include "CIPDFView.h"
#include "NotificationCenter.h"
#include "RootViewController.h"
#include "VectorOutput.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPdfDocument>
#include <QSpinBox>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <atomic>
#include <cstdio>

namespace {
constexpr int kTickMs = 5;

// Times every event the main thread handles and keeps the slowest of the phase, so that a stall
// names the event that caused it (a paint of some view, a queued call to some object, ...).
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        const int type = event->type();
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 ns = clock.nsecsElapsed();
        if (m_logAboveNs > 0 && ns > m_logAboveNs)
            std::printf("  %7.1f ms  event %d to %s\n", ns / 1e6, type, receiver->metaObject()->className());
        // Events inside events (a paint inside a queued call) count too; the outer one is the slower.
        if (ns > m_slowestNs) {
            m_slowestNs = ns;
            m_slowest
                = QStringLiteral("%1 to %2").arg(type).arg(QString::fromLatin1(receiver->metaObject()->className()));
        }
        return handled;
    }
    void forget()
    {
        m_slowestNs = 0;
        m_slowest.clear();
    }
    QString slowest() const
    {
        return QStringLiteral("%1 ms (event %2)").arg(m_slowestNs / 1e6, 0, 'f', 1).arg(m_slowest);
    }

    // Prints every event slower than ms as it ends; 0 prints none.
    void logAbove(double ms) { m_logAboveNs = qint64(ms * 1e6); }

private:
    qint64 m_logAboveNs = 0;
    qint64 m_slowestNs = 0;
    QString m_slowest;
};

// Records the largest delay of a periodic main-thread timer beyond its interval.
class StallMeter : public QObject {
public:
    explicit StallMeter(TimedApplication& app) : m_app(app)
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
        m_app.forget();
    }
    void report(const char* phase)
    {
        // A phase that ends inside one long event has not seen the late tick yet.
        m_worstNs = std::max(m_worstNs, m_clock.nsecsElapsed() - m_lastNs - qint64(kTickMs) * 1000000);
        std::printf("%-34s longest stall %7.1f ms   phase %8.1f ms   slowest event %s\n", phase, m_worstNs / 1e6,
                    m_phase.nsecsElapsed() / 1e6, qPrintable(m_app.slowest()));
        std::fflush(stdout);
    }

private:
    TimedApplication& m_app;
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

// The controller's pending automatic trace start.
QTimer* traceStartTimer(RootViewController* c)
{
    return c->findChild<QTimer*>(QStringLiteral("startVectorTimer"));
}

bool resultShown(RootViewController* c)
{
    return c->widgets().m_tabView->currentIndex() == 2 && !c->traceResults().empty();
}

// Milliseconds from the engine's delivery of a result to the Result view's complete drawing of it.
class DrawingLatency : public QObject {
public:
    explicit DrawingLatency(RootViewController* c) : m_controller(c)
    {
        m_clock.start();
        NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("updateVectorization"),
            [this](const QVariant&) { m_deliveredNs = m_clock.nsecsElapsed(); });
        connect(c, &RootViewController::resultShown, this, [this] { m_drawnNs = m_clock.nsecsElapsed(); });
    }
    ~DrawingLatency() override { NotificationCenter::defaultCenter().removeObserver(this); }
    void forget()
    {
        m_deliveredNs = 0;
        m_drawnNs = 0;
    }
    bool drawn() const { return m_drawnNs > 0 && m_deliveredNs > 0; }
    double ms() const { return (m_drawnNs - m_deliveredNs.load()) / 1e6; }

private:
    RootViewController* m_controller;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_deliveredNs{0};
    qint64 m_drawnNs = 0;
};

// The route the Result view took before it drew from the result list: the temporary PDF written,
// opened and the part shown rendered at the scale shown. Returns its milliseconds.
double pdfRouteMs(RootViewController* c)
{
    QElapsedTimer clock;
    clock.start();
    const TraceImage& image = c->traceImageRecord();
    std::string path;
    writeTemporaryPdf(c->traceResults(), image.nWidth, image.nHeight, path, OutputSettings{c->resultPrecision()});
    QPdfDocument document;
    if (path.empty() || document.load(QFile::decodeName(path.c_str())) != QPdfDocument::Error::None)
        return -1;
    const CIPDFView* view = c->widgets().m_resultPDFView;
    const QRect shown = view->pdfDrawRect().intersected(QRectF(view->rect())).toAlignedRect();
    QPdfDocumentRenderOptions options;
    options.setScaledSize(view->pdfDrawRect().size().toSize());
    options.setScaledClipRect(shown.translated(-view->pdfDrawRect().topLeft().toPoint()));
    (void)document.render(0, shown.size(), options);
    return clock.nsecsElapsed() / 1e6;
}

void printDrawingLatency(const char* what, const DrawingLatency& latency, RootViewController* c)
{
    std::printf(
        "%s: %zu outlines, trace end to drawing complete %.0f ms (PDF route for the same result %.0f ms)\n", what,
        [c] {
            size_t n = 0;
            for (const TraceResult& layer : c->traceResults())
                n += layer.paths.size();
            return n;
        }(),
        latency.ms(), pdfRouteMs(c));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    TimedApplication app(argc, argv);
    app.logAbove(qEnvironmentVariableIntValue("QM_STALL_LOG_MS"));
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
    StallMeter meter(app);
    QSlider* threshold = c->widgets().m_sliderEdgeModeLowThreshold;

    meter.begin();
    QTimer::singleShot(0, c, [c, image] { c->importBitmap(image); });
    if (!waitFor([c] { return traceStartTimer(c)->isActive(); }))
        return 1;
    meter.report("import to preview");

    meter.begin();
    traceStartTimer(c)->stop();
    c->startVector();
    if (!waitFor([c] { return resultShown(c); }))
        return 1;
    meter.report("trace and display (threshold 60)");

    meter.begin();
    QElapsedTimer change;
    change.start();
    QTimer::singleShot(0, c, [threshold] { threshold->setValue(1); });
    if (!waitFor([c] { return traceStartTimer(c)->isActive(); }))
        return 1;
    meter.report("threshold 1 to preview");
    const double toPreview = change.nsecsElapsed() / 1e6;

    DrawingLatency latency(c);
    meter.begin();
    traceStartTimer(c)->stop();
    latency.forget();
    c->startVector();
    if (!waitFor([&latency] { return latency.drawn(); }))
        return 1;
    meter.report("trace and display (threshold 1)");
    printDrawingLatency("threshold 1", latency, c);

    meter.begin();
    QTemporaryDir exportDir;
    const QString exportPath = exportDir.filePath(QStringLiteral("threshold-1.svg"));
    QTimer::singleShot(0, c, [c, exportPath] {
        c->exportVector();
        c->exportPanel()->encodingPopUp()->setCurrentText(QStringLiteral("svg"));
        c->pressPopUpButton();
        c->exportPanel()->savePanel()->selectFile(exportPath);
        static_cast<QDialog*>(c->exportPanel()->savePanel())->accept();
    });
    // Written and taken in by the window: the file is in place and Export can be used again.
    if (!waitFor([c, exportPath] { return QFile::exists(exportPath) && c->widgets().m_buttonExport->isEnabled(); }))
        return 1;
    meter.report("export SVG (threshold 1)");

    meter.begin();
    QTimer::singleShot(0, c, [c] { c->widgets().m_radioGroup->button(kRowColor)->click(); });
    if (!waitFor([c] { return c->widgets().m_buttonStop->isEnabled(); }))
        return 1;
    QTest::qWait(500);
    // A preview that ended within the half second leaves nothing to stop.
    const bool stoppable = c->widgets().m_buttonStop->isEnabled();
    QElapsedTimer stop;
    stop.start();
    c->widgets().m_buttonStop->click();
    const double stopMs = stop.nsecsElapsed() / 1e6;
    if (stoppable && !waitFor([c] { return c->widgets().m_processStateLabel->text() == QStringLiteral("Stopped."); }))
        return 1;
    if (!stoppable)
        std::printf("the Colour preview ended within 0.5 s: nothing was stopped\n");
    QTest::qWait(200);
    meter.report("Colour preview, Stop after 0.5 s");
    // 64 colours: the Colour trace of the same photo.
    QTimer::singleShot(0, c, [c] { c->widgets().m_spinColorModeColorNumber->setValue(64); });
    if (!waitFor([c] { return traceStartTimer(c)->isActive(); }))
        return 1;
    meter.begin();
    traceStartTimer(c)->stop();
    latency.forget();
    c->startVector();
    if (!waitFor([&latency] { return latency.drawn(); }))
        return 1;
    meter.report("trace and display (64 colours)");
    printDrawingLatency("64 colours", latency, c);
    std::printf("threshold 1: preview after %.0f ms (the 1 s rest before the trace not counted)\n", toPreview);
    std::printf("Stop returned after %.1f ms\n", stopMs);
    return 0;
}
