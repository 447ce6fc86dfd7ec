// The Result view one can trust and compare with: the end state, the counts and the drawing change
// together; a new result never shows an empty page; the split and outline views; the zoom keys; Stop
// marks the views out of date and Resume runs what was stopped.
#include "AppTestSupport.h"
#include "CIImageView.h"
#include "CIPDFView.h"
#include "CIRespondMouseView.h"
#include "EngineCallbacks.h"
#include "RootViewController.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <thread>

namespace {
using Results = std::shared_ptr<const std::vector<TraceResult>>;

void deliverFromWorker(const std::vector<TraceResult>& results)
{
    std::thread([&results] { PostVectorizationNotification(results); }).join();
}

// A result of many small squares over the whole 64 × 48 picture: enough to draw for a while.
std::vector<TraceResult> denseResult(QColor colour)
{
    QList<QRectF> boxes;
    for (int y = 0; y < 48; y += 2)
        for (int x = 0; x < 64; x += 2)
            boxes << QRectF(x, y, 1, 1);
    return {boxLayer(colour, boxes)};
}

QColor pixelAt(QWidget* view, QPoint at)
{
    return QColor(view->grab().toImage().pixel(at));
}
} // namespace

class CompareTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    QString m_shapes;

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
    }
    void init() { resetSettings(); }

    // Whenever the window says the trace is complete, or says a result is shown, the view's drawing
    // is that result and the counts and exports read it: whatever the order in which the trace's
    // end, the delivery and the drawing reach the main thread.
    void endStateComesWithTheDrawing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("edge, a real trace") << int(kRowEdge);
        QTest::newRow("colour, a real trace") << int(kRowColor);
    }
    void endStateComesWithTheDrawing()
    {
        QFETCH(int, mode);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        modeButton(c, mode)->click();
        const QString big = writeFixture(m_dir, QStringLiteral("big.png"), shapesImage(1200, 900));
        QVERIFY(importAndWaitForPreview(c, big, 30000));
        CIPDFView* view = c->widgets().m_resultPDFView;
        int checked = 0;
        const auto check = [&] {
            ++checked;
            QCOMPARE(view->drawnGeneration(), c->resultGeneration());
            QVERIFY(!view->isOutOfDate());
            QVERIFY(view->drawnResults());
            QVERIFY(view->drawnResults().get() == &c->traceResults());
        };
        connect(c, &RootViewController::processStateShown, this, [&](int code) {
            if (code == kStateTraceEnds && !c->traceResults().empty())
                check();
        });
        connect(c, &RootViewController::resultShown, this, check);
        QVERIFY(traceAndWaitForResult(c, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(checked >= 2, 30000);
        QCOMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Image vectorization completed."));
    }

    // The end of a trace that arrives before its result is drawn waits for the drawing.
    void traceEndWaitsForTheDrawing()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        auto states = recordStates(c);
        c->updateProcessStateOnMainThread(kStateTraceBegins);
        deliverFromWorker(denseResult(Qt::black));
        QCoreApplication::processEvents(); // the delivery is taken in, its drawing asked for
        CIPDFView* view = c->widgets().m_resultPDFView;
        const bool drawnAlready = view->drawnGeneration() == c->resultGeneration();
        c->updateProcessStateOnMainThread(kStateTraceEnds);
        if (!drawnAlready) {
            QCOMPARE(countCode(*states, kStateTraceEnds), 0);
            QVERIFY(c->widgets().m_buttonStop->isEnabled());
        }
        QTRY_COMPARE(countCode(*states, kStateTraceEnds), 1);
        QCOMPARE(view->drawnGeneration(), c->resultGeneration());
        QCOMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Image vectorization completed."));
        QCOMPARE(c->widgets().m_resultCountsLabel->text(), QStringLiteral("1 layer, 768 outlines, 1536 segments"));
    }

    // Between two results the view shows the first, marked out of date, never a white page.
    void noEmptyPageBetweenTwoResults()
    {
        CIPDFView view;
        view.resize(300, 200);
        view.initData();
        view.drawPDFInRect(QRectF(0, 0, 200, 100), true);
        QSignalSpy drawn(&view, &CIPDFView::resultDrawn);
        view.showResults(std::make_shared<const std::vector<TraceResult>>(cornerResult()), 100, 50);
        QTRY_COMPARE(drawn.count(), 1);
        QCOMPARE(pixelAt(&view, QPoint(5, 5)), QColor(Qt::black));
        // Whenever the view paints from now on, the corner shows: the old drawing, then the new one.
        int paints = 0;
        bool blank = false;
        QObject::connect(&view.renderer(), &ResultRenderer::documentShown, &view, [&] {
            ++paints;
            blank = blank || pixelAt(&view, QPoint(5, 5)) == QColor(Qt::white);
        });
        std::vector<TraceResult> next = cornerResult();
        next[0].nRed = 200;
        view.showResults(std::make_shared<const std::vector<TraceResult>>(next), 100, 50);
        QVERIFY(view.isOutOfDate());
        const QColor between = pixelAt(&view, QPoint(5, 5));
        QVERIFY(between != QColor(Qt::white));
        QVERIFY(between.red() < 200); // the old black, veiled
        QTRY_COMPARE(drawn.count(), 2);
        QVERIFY(!blank);
        QVERIFY(!view.isOutOfDate());
        QCOMPARE(pixelAt(&view, QPoint(5, 5)), QColor(200, 0, 0));
    }

    void splitAndOutlineViewsDraw_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QColor>("leftSquare");  // at the black square, left of the divider
        QTest::addColumn<QColor>("rightSquare"); // at the red square, right of it
        QTest::addColumn<QColor>("rightEmpty");  // on the right where the result has nothing
        QTest::newRow("result") << int(ResultViewStyle::Result) << QColor(Qt::black) << QColor(Qt::red)
                                << QColor(Qt::white);
        QTest::newRow("split: picture left, result right")
            << int(ResultViewStyle::Split) << QColor(Qt::green) << QColor(Qt::red) << QColor(Qt::white);
        QTest::newRow("outlines on white")
            << int(ResultViewStyle::Outlines) << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::white);
        QTest::newRow("outlines over the picture")
            << int(ResultViewStyle::OutlinesOverPicture) << QColor(Qt::green) << QColor(Qt::green) << QColor(Qt::green);
    }
    void splitAndOutlineViewsDraw()
    {
        QFETCH(int, style);
        QFETCH(QColor, leftSquare);
        QFETCH(QColor, rightSquare);
        QFETCH(QColor, rightEmpty);
        CIImageView picture;
        QImage green(100, 50, QImage::Format_RGB32);
        green.fill(Qt::green);
        picture.setImage(green);
        CIPDFView view;
        view.resize(300, 200);
        view.initData();
        view.setPictureView(&picture);
        view.setViewStyle(ResultViewStyle(style));
        view.setSplitPosition(0.5);
        QSignalSpy drawn(&view, &CIPDFView::resultDrawn);
        view.showResults(std::make_shared<const std::vector<TraceResult>>(cornerResult()), 100, 50);
        view.drawPDFInRect(QRectF(0, 0, 300, 150), true);
        QTRY_COMPARE(drawn.count(), 1);
        const QImage shot = view.grab().toImage();
        QCOMPARE(QColor(shot.pixel(15, 15)), leftSquare);
        QCOMPARE(QColor(shot.pixel(285, 135)), rightSquare);
        QCOMPARE(QColor(shot.pixel(200, 75)), rightEmpty);
        if (ResultViewStyle(style) == ResultViewStyle::Outlines) {
            // The square's edges and corners are drawn as thin blue lines with nodes.
            QCOMPARE(QColor(shot.pixel(0, 15)).blue(), 255);
            QCOMPARE(QColor(shot.pixel(30, 30)).blue(), 255);
        }
        if (ResultViewStyle(style) == ResultViewStyle::Split)
            QCOMPARE(QColor(shot.pixel(150, 190)), QColor(0, 110, 255)); // the divider
    }

    void dividerFollowsTheDrag()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        CIPDFView* view = c->widgets().m_resultPDFView;
        c->widgets().m_tabView->setCurrentIndex(0);
        // Choosing the split view shows it in the Result tab.
        QTest::keyClick(c->widgets().m_comboResultView, Qt::Key_Down);
        QCOMPARE(view->viewStyle(), ResultViewStyle::Split);
        QCOMPARE(c->widgets().m_tabView->currentIndex(), 2);
        CIRespondMouseView* overlay = c->widgets().m_respondMouseView;
        const QRectF before = c->widgets().m_originalImageView->getImageDrawRect();
        const QPoint on(int(view->dividerX()), overlay->height() / 2);
        QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, on);
        QMouseEvent move(QEvent::MouseMove, QPointF(overlay->width() / 4.0, on.y()),
                         overlay->mapToGlobal(QPointF(overlay->width() / 4.0, on.y())), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(overlay, &move);
        QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(overlay->width() / 4, on.y()));
        QCOMPARE(view->splitPosition(), 0.25);
        // The picture stayed where it was: the drag moved the divider, not the picture.
        QCOMPARE(c->widgets().m_originalImageView->getImageDrawRect(), before);
    }

    void zoomKeysChangeTheZoom_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<double>("width"); // of the picture shown, 64 px wide, fitted at 100 %
        QTest::newRow("Ctrl+= zooms in") << QKeySequence(Qt::CTRL | Qt::Key_Equal) << 80.0;
        QTest::newRow("Ctrl+- zooms out") << QKeySequence(Qt::CTRL | Qt::Key_Minus) << 51.2;
        QTest::newRow("Ctrl+Alt+0 is 1:1") << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0) << 64.0;
        QTest::newRow("Ctrl+0 fits") << QKeySequence(Qt::CTRL | Qt::Key_0) << 64.0;
    }
    void zoomKeysChangeTheZoom()
    {
        QFETCH(QKeySequence, key);
        QFETCH(double, width);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        const QRectF fitted = c->widgets().m_originalImageView->getImageDrawRect();
        QCOMPARE(fitted.width(), 64.0);
        // From another zoom, so that fit and 1:1 have something to undo.
        c->widgets().m_respondMouseView->zoomIn();
        c->widgets().m_respondMouseView->zoomIn();
        if (key == QKeySequence(Qt::CTRL | Qt::Key_Equal) || key == QKeySequence(Qt::CTRL | Qt::Key_Minus))
            c->zoomFullImage();
        QTest::keySequence(w.window.get(), key);
        const QRectF shown = c->widgets().m_originalImageView->getImageDrawRect();
        QVERIFY2(qAbs(shown.width() - width) < 1e-3, qPrintable(QString::number(shown.width())));
        // Every view has the same place, and the centre stays where it was.
        QCOMPARE(c->widgets().m_previewImageView->getImageDrawRect(), shown);
        QCOMPARE(c->widgets().m_resultPDFView->pdfDrawRect(), shown);
        QVERIFY((shown.center() - fitted.center()).manhattanLength() < 1e-3);
        QCOMPARE(c->widgets().m_zoomRatioLabel->text(), QStringLiteral("%1%").arg(int(width / 64.0 * 100.0f)));
    }

    // Stop during the drawing keeps the old drawing marked out of date and says so; Resume draws it.
    void stopMarksOutOfDateAndResumeRestarts()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(traceAndWaitForResult(c));
        CIPDFView* view = c->widgets().m_resultPDFView;
        const std::vector<TraceResult> first = c->traceResults();
        QVERIFY(!c->canResume());
        QVERIFY(!c->widgets().m_buttonResume->isEnabled());
        // A trace of the same picture, stopped: the Result view now shows an out-of-date result.
        c->updateProcessStateOnMainThread(kStateTraceBegins);
        c->stopProcessing();
        QTRY_COMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Stopped."));
        QVERIFY(c->canResume());
        QVERIFY(c->widgets().m_buttonResume->isEnabled());
        QVERIFY(view->isOutOfDate());
        QVERIFY(!c->widgets().m_previewImageView->isOutOfDate());
        auto states = recordStates(c);
        c->widgets().m_buttonResume->click();
        QVERIFY(!c->canResume());
        QTRY_VERIFY_WITH_TIMEOUT(countCode(*states, kStateTraceEnds) == 1 && !view->isOutOfDate(), 20000);
        QCOMPARE(countCode(*states, kStateTraceBegins), 1);
        QCOMPARE(c->traceResults().size(), first.size());
    }

    void stopDuringThePreviewMarksItAndResumeRunsIt()
    {
        const QString big = writeFixture(m_dir, QStringLiteral("stop-preview.png"), shapesImage(1600, 1200));
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, big, 30000));
        startVectorTimer(c).stop();
        c->updateProcessStateOnMainThread(kStatePreviewBegins);
        c->stopProcessing();
        QTRY_COMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Stopped."));
        QVERIFY(c->widgets().m_previewImageView->isOutOfDate());
        QVERIFY(c->canResume());
        auto states = recordStates(c);
        c->resumeProcessing();
        // The preview runs again, and its final picture schedules the trace as usual.
        QTRY_VERIFY_WITH_TIMEOUT(startVectorTimer(c).isActive(), 30000);
        QVERIFY(countCode(*states, kStatePreviewBegins) >= 1);
        QVERIFY(!c->widgets().m_previewImageView->isOutOfDate());
    }
};

QTEST_MAIN(CompareTest)
#include "app_compare_test.moc"
