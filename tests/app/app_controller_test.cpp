// The window controller: state texts, the automatic trace start, parameter actions, the engine
// callbacks, the result display, Stop and teardown.
#include "AppTestSupport.h"
#include "CIImageView.h"
#include "CIPDFView.h"
#include "CIRespondMouseView.h"
#include "EngineCallbacks.h"
#include "NotificationCenter.h"
#include "RootViewController.h"
#include "TraceParameters.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPdfDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {
// Builds one layer with a single path. Each segment is seven floats: the type, then x and y of the
// three points. {3, 20, 5, 30, 15, 20, 20} becomes type 3 with (20, 5), (30, 15) and (20, 20).
// Green and blue are the same in all layers, so the red value is what tells two layers apart.
TraceResult layer(int red, std::initializer_list<std::array<float, 7>> segments)
{
    TraceResult result;
    result.nRed = red;
    result.nGreen = 10;
    result.nBlue = 20;
    TracePath path;
    for (const auto& s : segments) {
        TraceCurve curve;
        // The type travels as a float beside the coordinates; the small whole numbers used here
        // convert back exactly.
        curve.nType = int32_t(s[0]);
        curve.pt1 = {s[1], s[2]};
        curve.pt2 = {s[3], s[4]};
        curve.pt3 = {s[5], s[6]};
        path.curves.push_back(curve);
    }
    result.paths.push_back(path);
    return result;
}

// A square outline from (4, 4) to (40, 30) and a curved one, in two layers.
std::vector<TraceResult> twoLayers()
{
    // Points that a segment does not need are given as zeros. The first layer has red 200 and the
    // second red 0, so a test that delivers either the front layer or both can tell from the layer
    // count which list is shown.
    return {layer(200, {{1, 4, 4, 0, 0, 0, 0}, {2, 40, 4, 40, 30, 0, 0}, {2, 4, 30, 4, 4, 0, 0}}),
            layer(0, {{1, 10, 10, 0, 0, 0, 0}, {3, 20, 5, 30, 15, 20, 20}, {2, 10, 20, 10, 10, 0, 0}})};
}

// Runs f with standard output going to a file and returns what it printed.
QByteArray captureStdout(const std::function<void()>& f)
{
    std::fflush(stdout);
    FILE* sink = std::tmpfile();
    const int saved = dup(fileno(stdout));
    dup2(fileno(sink), fileno(stdout));
    f();
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    std::rewind(sink);
    QByteArray text;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, sink)) > 0)
        text.append(buffer, qsizetype(n));
    std::fclose(sink);
    return text;
}

// Posts the list from a second thread, as a worker would, and returns once the post is made. The
// display itself is only queued: nothing is shown until the main thread handles events, so callers
// go on with QTRY_COMPARE, a wait or processEvents. The thread may hold the list by reference
// because join ends it before the caller's list can go.
void deliverFromWorker(const std::vector<TraceResult>& results)
{
    std::thread worker([&results] { PostVectorizationNotification(results); });
    worker.join();
}
} // namespace

// The tests share only the fixture folder and picture; each makes its own window. State codes run
// 1 and 2 for the begin and end of a preview, 3 and 4 for the begin and end of a trace, and 0
// clears the text. Tests that feed the controller by hand first stop the automatic trace timer, so
// that no real trace mixes with their data.
class ControllerTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    // Path of the small picture that most tests import, written once in initTestCase and only read
    // afterwards.
    QString m_shapes;

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
    }
    // Qt Test calls this before each test function, so a setting changed by one test does not
    // reach the window of the next.
    void init() { resetSettings(); }

    // Follows one import to its end without touching anything: preview, rest, trace, then the
    // Result tab.
    void freshImportRunsPreviewThenTrace()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        auto states = recordStates(c);
        c->importBitmap(m_shapes);
        QVERIFY(QTest::qWaitFor([&] { return countCode(*states, 4) == 1; }, 20000));
        // The tab is waited for separately, since it turns only when the result has been drawn,
        // which can be later than state 4.
        QVERIFY(QTest::qWaitFor([&] { return c->widgets().m_tabView->currentIndex() == 2; }, 5000));
        QStringList texts;
        for (const Shown& s : *states) {
            // States without a text, such as code 0, are left out of the list but still have to
            // pass the busy check below.
            if (!s.text.isEmpty())
                texts << s.text;
            QCOMPARE(s.busy, s.code == 1 || s.code == 3);
        }
        // The whole list is compared, so a second preview or trace would show up as extra texts
        // and fail here.
        QCOMPARE(texts,
                 (QStringList{"Preprocessing...", "Preprocess completed.", "Vectorizing...",
                              "Image vectorization completed."}));
        // Gives the first record with the code. It does not test for a missing one: the comparison
        // above has already ended the test if state 3 was not shown.
        const auto at = [&](int code) {
            return *std::find_if(states->begin(), states->end(), [code](const Shown& s) { return s.code == code; });
        };
        QCOMPARE(at(3).tab, 1); // the preview was shown before the trace began
        QVERIFY(!c->traceResults().empty());
        QVERIFY(c->widgets().m_resultPDFView->hasPDFDocument());
        // Picture and trace have to fill the same rectangle, or switching tabs would make the
        // image jump.
        QCOMPARE(c->widgets().m_resultPDFView->pdfDrawRect(), c->widgets().m_originalImageView->getImageDrawRect());
    }

    // The bVector flag of a preview decides whether a trace follows. The first half reads the
    // flags of a real import, the second hands the controller the same preview with the flag off
    // and then on.
    void onlyTheFinalPreviewSchedulesTheTrace()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QList<bool> finals;
        NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("updatePreview"),
            [&finals](const QVariant& v) { finals << v.toMap().value(QStringLiteral("bVector")).toBool(); });
        // Chosen before the import, so it only stores the mode; the import then delivers two
        // previews in it, of which the second is the final one.
        c->matrixAction(1);
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        // The callback writes to a list local to this function, so the observer must be gone
        // before that list is.
        NotificationCenter::defaultCenter().removeObserver(this);
        QCOMPARE(finals, (QList<bool>{false, true}));

        // The import's own final preview has started the timer. Stopping it makes the checks below
        // speak only of the previews made by hand.
        startVectorTimer(c).stop();
        // A 4 × 4 picture at four bytes a pixel, 64 bytes in all, marked with the current engine
        // run.
        QVariantMap info{{"data", QByteArray(4 * 4 * 4, '\x7f')},
                         {"width", 4},
                         {"height", 4},
                         {"bVector", false},
                         {"run", QVariant::fromValue<qulonglong>(currentEngineRun())}};
        c->updatePreviewOnMainThread(info);
        QCOMPARE(c->widgets().m_previewImageView->image().size(), QSize(4, 4));
        // The Result view gets the preview picture as well, not just the Preview tab.
        QCOMPARE(c->widgets().m_resultPDFView->image().size(), QSize(4, 4));
        QVERIFY(!startVectorTimer(c).isActive());
        info["bVector"] = true;
        c->updatePreviewOnMainThread(info);
        QVERIFY(startVectorTimer(c).isActive());
        QCOMPARE(startVectorTimer(c).interval(), 1000);
    }

    // Each change comes 500 ms after the timer was started, half of its 1000 ms interval, so it
    // withdraws the pending trace and runs a new preview. After 40 and then 80, only the timer
    // started by the last preview runs out, and one trace follows.
    void slidersMovedHalfASecondApartStartOneTrace()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        auto states = recordStates(c);
        for (int threshold : {40, 80}) {
            QTest::qWait(500);
            c->setNEdgeModeLowThreshold(threshold);
            c->sliderThresholdValueChanged();
            QVERIFY(!startVectorTimer(c).isActive()); // withdrawn at once
            QCOMPARE(c->widgets().m_tabView->currentIndex(), 1);
            // The timer is started again only by the final preview of the new threshold, so this
            // also waits for that preview.
            QVERIFY(QTest::qWaitFor([&] { return startVectorTimer(c).isActive(); }, 10000));
            QCOMPARE(countCode(*states, 3), 0);
        }
        QVERIFY(QTest::qWaitFor([&] { return countCode(*states, 4) == 1; }, 20000));
        // Leaves time for a surplus trace to announce itself before the starts are counted.
        QTest::qWait(200);
        QCOMPARE(countCode(*states, 3), 1);
    }

    // Without a picture the actions still store their values and the slider still turns to the
    // Preview tab, but no preview, trace or timer starts.
    void actionsBeforeAnyImportOnlyStoreValues()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        auto states = recordStates(c);
        c->setNColorModeColorNumber(5);
        c->sliderColorNumberValueChanged();
        QCOMPARE(c->widgets().m_tabView->currentIndex(), 1);
        c->matrixAction(1);
        c->setBScanStack(false);
        c->checkBoxScanStack();
        // States reach the controller through the event loop, so a preview started by mistake
        // would need this time to be seen.
        QTest::qWait(100);
        QCOMPARE(countCode(*states, 1), 0);
        QCOMPARE(countCode(*states, 3), 0);
        QVERIFY(!startVectorTimer(c).isActive());
        QCOMPARE(c->settings().colorModeColorNumber, 5);
        QCOMPARE(c->settings().traceType, 4);
    }

    // Here the controller is made by hand, because the test needs the time between the constructor
    // and initData, when there is no engine yet.
    void actionsBeforeStartUpAreHeldOff()
    {
        QMainWindow window;
        auto* c = new RootViewController(&window);
        c->setNEdgeModeLowThreshold(90);
        c->sliderThresholdValueChanged();
        c->matrixAction(1);
        QCOMPARE(c->engine(), nullptr);
        c->initData();
        QVERIFY(c->engine() != nullptr);
        // The mode is still 2 although matrixAction(1) was called; after start-up the same call
        // gives 4, as the test above shows. The tab likewise stays at 0 although the slider action
        // would turn it to 1.
        QCOMPARE(c->settings().traceType, 2);
        QCOMPARE(c->widgets().m_tabView->currentIndex(), 0);
        QVERIFY(!c->widgets().m_buttonExport->isEnabled());
    }

    // The buffer belongs to the sender and may change as soon as the post returns. If the pixels
    // were read only on the main thread, the picture would be filled with 0x11, that is (17, 17,
    // 17), instead of red and black.
    void previewBytesAreCopiedInTheCallback()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        // Six pixels of four bytes. All bytes start at zero and every fourth becomes 255, which
        // gives opaque black.
        std::vector<unsigned char> pixels(3 * 2 * 4, 0);
        for (size_t i = 0; i < pixels.size(); i += 4)
            pixels[i + 3] = 255;
        pixels[0] = 255; // top-left pixel red
        std::thread worker([&pixels] {
            PostPreviewNotification(pixels.data(), 3, 2, false);
            std::fill(pixels.begin(), pixels.end(), 0x11); // the engine reuses its buffer at once
        });
        worker.join();
        // The picture is set on the main thread later, so its size is polled; the colours are read
        // only once it has arrived.
        QTRY_COMPARE(c->widgets().m_previewImageView->image().size(), QSize(3, 2));
        QCOMPARE(c->widgets().m_previewImageView->image().pixelColor(0, 0), QColor(255, 0, 0));
        // The last pixel of the last row, at byte 20 of 24, shows that the copy reaches the end of
        // the buffer and that rows are three pixels wide.
        QCOMPARE(c->widgets().m_previewImageView->image().pixelColor(2, 1), QColor(0, 0, 0));
        QCOMPARE(c->widgets().m_tabView->currentIndex(), 1);
    }

    // Code 9 has no text, so the label and the busy indicator must stay as code 3 left them. Code
    // 0 does belong to the table: it clears the text and hides the indicator.
    void stateCodesOutsideTheTableAreIgnored()
    {
        TestWindow w = makeTestWindow();
        w.controller->updateProcessStateOnMainThread(3);
        w.controller->updateProcessStateOnMainThread(9);
        QCOMPARE(w.controller->widgets().m_processStateLabel->text(), QStringLiteral("Vectorizing..."));
        // isVisibleTo asks whether the indicator would show if the controller did, so the check
        // does not depend on the window being on screen.
        QVERIFY(w.controller->widgets().m_progressIndicator->isVisibleTo(w.controller));
        w.controller->updateProcessStateOnMainThread(0);
        QCOMPARE(w.controller->widgets().m_processStateLabel->text(), QString());
        QVERIFY(!w.controller->widgets().m_progressIndicator->isVisibleTo(w.controller));
    }

    void displayTakesOverTheDeliveredListExactly()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        // Otherwise the automatic trace of the imported picture would start a second later and
        // could replace the delivered list. The tests below stop the timer for the same reason.
        startVectorTimer(c).stop();
        const std::vector<TraceResult> delivered = twoLayers();
        deliverFromWorker(delivered);
        // The tab turns to the result once it is drawn, and the list is taken over with it, so the
        // list is compared only after this.
        QTRY_COMPARE(c->widgets().m_tabView->currentIndex(), 2);
        const std::vector<TraceResult>& shown = c->traceResults();
        QCOMPARE(shown.size(), delivered.size());
        for (size_t l = 0; l < shown.size(); ++l) {
            QCOMPARE(shown[l].nRed, delivered[l].nRed);
            QCOMPARE(shown[l].paths.size(), delivered[l].paths.size());
            for (size_t p = 0; p < shown[l].paths.size(); ++p) {
                const auto& a = shown[l].paths[p].curves;
                const auto& b = delivered[l].paths[p].curves;
                QCOMPARE(a.size(), b.size());
                for (size_t s = 0; s < a.size(); ++s) {
                    // Checks the type and one coordinate of each of the three points, which is
                    // enough to notice points swapped or segments out of order in this data.
                    QCOMPARE(a[s].nType, b[s].nType);
                    QCOMPARE(a[s].pt1.x, b[s].pt1.x);
                    QCOMPARE(a[s].pt2.y, b[s].pt2.y);
                    QCOMPARE(a[s].pt3.x, b[s].pt3.x);
                }
            }
        }
        QVERIFY(c->widgets().m_resultPDFView->hasPDFDocument());
        // The outlines reach only to x 40 and y 30, so the page size cannot come from them.
        QCOMPARE(c->widgets().m_resultPDFView->pageSize(), QSizeF(64, 48));
    }

    // deliverFromWorker handles no events, so both displays are still queued when the second list
    // arrives. The first list has one layer and the second two; both begin with red 200, so it is
    // the count that shows which one won.
    void twoDeliveriesBeforeTheMainThreadRunsShowTheSecond()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        deliverFromWorker({twoLayers().front()});
        deliverFromWorker(twoLayers());
        QTRY_COMPARE(c->widgets().m_tabView->currentIndex(), 2);
        // Lets any display still queued run, so that a late return to the first list would be
        // seen.
        QTest::qWait(50);
        QCOMPARE(c->traceResults().size(), size_t(2));
        QCOMPARE(c->traceResults().front().nRed, 200);
    }

    // An empty delivery replaces the list held by the controller, but the drawn document stays and
    // the tab is left alone.
    void emptyListKeepsTheShownResult()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        deliverFromWorker(twoLayers());
        QTRY_COMPARE(c->widgets().m_tabView->currentIndex(), 2);
        // The generation number grows with each rendering asked for, so an unchanged number proves
        // that the empty list asked for none.
        const quint64 shown = c->widgets().m_resultPDFView->documentGeneration();
        // Leaves the Result tab, so that a switch back to it caused by the empty list would be
        // noticed.
        c->widgets().m_tabView->setCurrentIndex(0);
        deliverFromWorker({});
        QTest::qWait(50);
        QVERIFY(c->traceResults().empty());
        QCOMPARE(c->widgets().m_resultPDFView->documentGeneration(), shown);
        QVERIFY(c->widgets().m_resultPDFView->hasPDFDocument());
        QCOMPARE(c->widgets().m_tabView->currentIndex(), 0);
    }

    // The old result's display is still queued when the next import begins, since no events run in
    // between. Whether it is handled during the import or its rendering finishes later, it must
    // not appear over the new picture.
    void resultOfThePreviousImageIsNotShown()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        deliverFromWorker(twoLayers());
        QVERIFY(importAndWait(c, writeFixture(m_dir, QStringLiteral("next.png"), shapesImage(30, 20))));
        QVERIFY(c->traceResults().empty());
        QVERIFY(c->widgets().m_tabView->currentIndex() != 2);
        // The rendering of the old result, if it was under way, is dropped when it arrives.
        QTRY_VERIFY(c->widgets().m_resultPDFView->renderer().isIdle());
        QCoreApplication::processEvents();
        QVERIFY(!c->widgets().m_resultPDFView->hasPDFDocument());
        QVERIFY(c->widgets().m_tabView->currentIndex() != 2);
    }

    // Generation numbers identify the renderings: the view reports each one it puts up, and the
    // number of the first request must never be among them.
    void newerResultDropsTheOlderRendering()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        QList<quint64> shown;
        connect(c->widgets().m_resultPDFView, &CIPDFView::documentShown, this,
                [&shown](quint64 generation) { shown << generation; });
        deliverFromWorker({twoLayers().front()});
        // Called directly instead of through the queue, so that the first rendering is asked for
        // and its number can be read before any event runs.
        c->drawVectorResult();
        const quint64 older = c->widgets().m_resultPDFView->documentGeneration();
        deliverFromWorker(twoLayers());
        c->drawVectorResult();
        QVERIFY(c->widgets().m_resultPDFView->documentGeneration() > older);
        // The queued displays of both deliveries run too; each asks for a newer rendering.
        QTRY_VERIFY(c->widgets().m_resultPDFView->renderer().isIdle()
                    && shown.contains(c->widgets().m_resultPDFView->documentGeneration()));
        QCoreApplication::processEvents();
        // The older rendering, finished or not, is never put up once the newer one was asked for.
        QVERIFY(!shown.contains(older));
        // Taken over, and the Result tab shown, once the newer result is drawn.
        QTRY_COMPARE(c->traceResults().size(), size_t(2));
        QCOMPARE(c->widgets().m_tabView->currentIndex(), 2);
    }

    // The text of state 4 depends on the result taken over before it, so each half keeps the order
    // of a real trace: state 3, the list, its display, then state 4.
    void emptyResultSaysNothingToTrace()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        c->updateProcessStateOnMainThread(3);
        deliverFromWorker({});
        QCoreApplication::processEvents(); // runs the queued display of the empty list
        c->updateProcessStateOnMainThread(4);
        QCOMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Nothing to trace with these settings."));
        // The next trace with an outline says it is complete again.
        c->updateProcessStateOnMainThread(3);
        deliverFromWorker(twoLayers());
        // Taken over once the Result view has drawn it.
        QTRY_VERIFY(!c->traceResults().empty());
        c->updateProcessStateOnMainThread(4);
        QCOMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Image vectorization completed."));
    }

    void escapeStopsTheTraceAndHoldsTheNext()
    {
        // Large enough to give the trace work to do while the key press arrives; the small fixture
        // could be finished first.
        const QString big = writeFixture(m_dir, QStringLiteral("stop.png"), shapesImage(1600, 1200));
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        auto states = recordStates(c);
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QVERIFY(importAndWaitForPreview(c, big));
        startVectorTimer(c).stop();
        // Starts the trace at once instead of waiting out the timer's second.
        c->startVector();
        QTest::keyClick(w.window.get(), Qt::Key_Escape);
        QVERIFY(!startVectorTimer(c).isActive());
        // The text appears only after the stop has gone through, so it is polled; the indicator
        // and the Stop button are checked after it.
        QTRY_COMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Stopped."));
        QVERIFY(!c->widgets().m_progressIndicator->isVisibleTo(c));
        QVERIFY(!c->widgets().m_buttonStop->isEnabled());
        // A final preview that arrives after Stop shows, but starts no trace.
        QVariantMap info{{"data", QByteArray(4 * 4 * 4, '\x7f')},
                         {"width", 4},
                         {"height", 4},
                         {"bVector", true},
                         {"run", QVariant::fromValue<qulonglong>(currentEngineRun())}};
        c->updatePreviewOnMainThread(info);
        QCOMPARE(c->widgets().m_previewImageView->image().size(), QSize(4, 4));
        QVERIFY(!startVectorTimer(c).isActive());
        // The next change of a setting runs the preview and the trace again.
        c->setNEdgeModeLowThreshold(70);
        c->sliderThresholdValueChanged();
        // An active timer means that the final preview of the new threshold has arrived and that
        // the hold set by Stop is lifted.
        QVERIFY(QTest::qWaitFor([&] { return startVectorTimer(c).isActive(); }, 20000));
    }

    // A preview stores its picture after delivering it, so a trace asked for while it still runs
    // starts only once it has ended; a trace that started earlier would read a buffer being replaced.
    void traceAskedForDuringAPreviewWaitsForItsEnd()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        // Waits for the end state of the real preview. If it came after the begin state sent by
        // hand below, it would end the pretended preview and release the trace too early.
        QTRY_COMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Preprocess completed."));
        // Only the state is sent and no preview runs, so the test decides when the preview counts
        // as ended.
        c->updateProcessStateOnMainThread(kStatePreviewBegins);
        auto states = recordStates(c);
        c->startVector();
        // Longer than a trace of this picture takes.
        QTest::qWait(500);
        QCOMPARE(countCode(*states, kStateTraceBegins), 0);
        // This end state is what releases the waiting trace; startVector is not called again.
        c->updateProcessStateOnMainThread(kStatePreviewEnds);
        QTRY_COMPARE(countCode(*states, kStateTraceEnds), 1);
        // Exactly one start: the request was kept, neither lost nor carried out twice.
        QCOMPARE(countCode(*states, kStateTraceBegins), 1);
    }

    // Escape while a Colour preview runs stops it: the state text says so and no trace starts, whether
    // the key came while the preview ran or just after it ended. The next change previews again.
    void escapeDuringAPreviewStopsItAndStartsNoTrace()
    {
        const QString big = writeFixture(m_dir, QStringLiteral("stop-preview.png"), shapesImage(1600, 1200));
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QVERIFY(importAndWaitForPreview(c, big));
        startVectorTimer(c).stop();
        // Recording begins after the import, so its preview is not counted and the first begin
        // state belongs to the Colour preview.
        auto states = recordStates(c);
        modeButton(c, kRowColor)->click();
        // The key must not be pressed before the preview has announced itself, or there would be
        // nothing to stop.
        QTRY_VERIFY(countCode(*states, kStatePreviewBegins) == 1);
        QTest::keyClick(w.window.get(), Qt::Key_Escape);
        QVERIFY(!startVectorTimer(c).isActive());
        QTRY_COMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Stopped."));
        // The preview had ended before the text was shown: Stop waited for it.
        QCOMPARE(countCode(*states, kStatePreviewEnds), 1);
        QVERIFY(!c->widgets().m_progressIndicator->isVisibleTo(c));
        QVERIFY(!c->widgets().m_buttonStop->isEnabled());
        // Longer than the rest before an automatic trace start.
        QTest::qWait(1500);
        QCOMPARE(countCode(*states, kStateTraceBegins), 0);
        QVERIFY(!startVectorTimer(c).isActive());
        QCOMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Stopped."));

        c->setNColorModeColorNumber(4);
        c->sliderColorNumberValueChanged();
        QVERIFY(QTest::qWaitFor([&] { return startVectorTimer(c).isActive(); }, 30000));
        // One begin from the click on the Colour button and one from the slider, so Stop itself
        // caused no further preview.
        QCOMPARE(countCode(*states, kStatePreviewBegins), 2);
    }

    // Closing the window while the import's and the engine's workers run, at three moments of their
    // work: from the start of the teardown on, no code of the controller shows a state, an import or a
    // result, and a state a worker posts afterwards reaches only the observers still registered.
    void teardownWhileWorkersRunReachesNoController()
    {
        const QString big = writeFixture(m_dir, QStringLiteral("big.png"), shapesImage(1600, 1200));
        // Lives outside the loop because the one lambda that reads it serves the signals of all
        // three controllers.
        bool tornDown = false;
        int reachedAfterTeardown = 0;
        const auto reached = [&] { reachedAfterTeardown += tornDown ? 1 : 0; };
        for (int round = 0; round < 3; ++round) {
            tornDown = false;
            TestWindow w = makeTestWindow();
            RootViewController* c = w.controller;
            connect(c, &RootViewController::processStateShown, this, reached);
            connect(c, &RootViewController::importFinished, this, reached);
            connect(c, &RootViewController::resultShown, this, reached);
            c->matrixAction(1);
            c->importBitmap(big);
            // Waits 0, 20 and 40 ms, so the window closes at a different point of the import and
            // preview each time.
            QTest::qWait(20 * round);
            // Set before the window is destroyed, so signals sent during the destruction itself
            // are counted too.
            tornDown = true;
            w.window.reset();
            // Handles what the workers had queued, which is when a call to the destroyed
            // controller would happen.
            QTest::qWait(20);
        }
        int posted = 0;
        // With all windows gone, the test registers itself for the same notification. The single
        // count shows that posting from a worker still works and reaches the observer that
        // remains.
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("updateProcessState"),
                                                        [&posted](const QVariant&) { ++posted; });
        std::thread([] { PostProcessStateNotification(1); }).join();
        // The notification is passed on by the main thread's event loop, so the observer must stay
        // registered until this has run.
        QCoreApplication::processEvents();
        NotificationCenter::defaultCenter().removeObserver(this);
        QCOMPARE(posted, 1);
        QCOMPARE(reachedAfterTeardown, 0);
    }
};

// Supplies main and the application object that initTestCase uses as qApp. The moc file has to be
// included after the class because a class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_MAIN(ControllerTest)
#include "app_controller_test.moc"
