// The image and PDF views and the zoom / pan / drop overlay.
#include "AppTestSupport.h"
#include "CIImageView.h"
#include "CIPDFView.h"
#include "CIRespondMouseView.h"
#include "NotificationCenter.h"
#include "ZoomGeometry.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {
// The overlay over its three content views, all of the same size, as the window lays them out.
struct Stage {
    // Declared first because the initialisers below pass it as parent. It owns the child widgets
    // and deletes them, so the raw pointers need no cleanup.
    QWidget root;
    CIImageView* original = new CIImageView(&root);
    CIImageView* preview = new CIImageView(&root);
    CIPDFView* result = new CIPDFView(&root);
    CIRespondMouseView* overlay = new CIRespondMouseView(&root);
    QLabel* zoom = new QLabel(&root);

    // The views get their geometry before initData(), which takes a view's current size as its
    // first drawing rectangle. The overlay gets its outlets before its own initData().
    explicit Stage(QSize size = QSize(1000, 800))
    {
        root.resize(size);
        for (QWidget* w : {static_cast<QWidget*>(original), static_cast<QWidget*>(preview),
                           static_cast<QWidget*>(result), static_cast<QWidget*>(overlay)})
            w->setGeometry(QRect(QPoint(0, 0), size));
        overlay->setOutlets(original, preview, result, zoom);
        original->initData();
        preview->initData();
        result->initData();
        overlay->initData();
    }
};

// Records the rectangles a widget is asked to repaint.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    // Returning false lets the event go on to the widget, which paints as usual while the region
    // is added to the record.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// What the overlay itself paints, over a transparent background.
QImage overlayPaint(QWidget* overlay)
{
    // A new QImage holds undefined pixels, so it is cleared first. Rendering with DrawChildren
    // alone leaves out DrawWindowBackground, so a pixel with alpha above 0 was painted by the
    // overlay itself.
    QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The shape is checked first, because a cursor has a pixmap to compare only when its shape is
// BitmapCursor. The pictures are compared by content, not by the resource they came from.
bool sameCursorPicture(const QCursor& cursor, const QString& resource)
{
    return cursor.shape() == Qt::BitmapCursor && cursor.pixmap().toImage() == QPixmap(resource).toImage();
}

// Checks that the timer is running with a delay of one second, then ends that delay by hand so the
// test need not wait. It is stopped first, so it cannot fire a second time by itself. A failed
// check leaves only this helper; the calling test goes on with the failure recorded.
void fireTimer(QTimer& timer)
{
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 1000);
    timer.stop();
    // timeout is a private signal of QTimer and cannot be emitted from outside, so it is invoked
    // by name.
    QMetaObject::invokeMethod(&timer, "timeout");
}
} // namespace

class ViewsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;

private slots:
    void initTestCase() { setUpDesktopTest(*qApp, m_translator, m_dir); }

    void fitting_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QString>("text");
        // The smaller ratio decides: 1000 / 2000 = 0.5 against 800 / 1000 = 0.8. The picture
        // becomes 1000 × 500 and is centred with (800 - 500) / 2 = 150 above it.
        QTest::newRow("wide, scaled to the width") << QSizeF(2000, 1000) << QRectF(0, 150, 1000, 500) << "50%";
        // Here the height limits: 800 / 2000 = 0.4 gives 400 × 800, with (1000 - 400) / 2 = 300 to
        // the left.
        QTest::newRow("tall, scaled to the height") << QSizeF(1000, 2000) << QRectF(300, 0, 400, 800) << "40%";
        // The ratios would be 2.5 and 2.67, but the scale stops at 1, so the picture is only
        // centred, at (300, 250).
        QTest::newRow("small, never enlarged") << QSizeF(400, 300) << QRectF(300, 250, 400, 300) << "100%";
        QTest::newRow("exact fit") << QSizeF(1000, 800) << QRectF(0, 0, 1000, 800) << "100%";
    }
    void fitting()
    {
        QFETCH(QSizeF, image);
        QFETCH(QRectF, rect);
        QFETCH(QString, text);
        Stage stage;
        // The overlay must learn the picture's size before it can fit it; without an image
        // zoomFullImage() changes nothing.
        stage.overlay->imageViewHaveImage(true, float(image.width()), float(image.height()));
        stage.overlay->zoomFullImage();
        QCOMPARE(stage.original->getImageDrawRect(), rect);
        QCOMPARE(stage.preview->getImageDrawRect(), rect);
        QCOMPARE(stage.result->pdfDrawRect(), rect);
        QVERIFY(stage.result->isVector());
        QCOMPARE(stage.zoom->text(), text);
    }

    // A fitted picture is fitted again when the view changes size; a moved one stays where it was put.
    void resizeRefitsOnlyAFittedPicture_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QString>("text");
        // In a view 500 wide the scale is 500 / 2000 = 0.25, so the picture is 500 × 250 and
        // starts at (800 - 250) / 2 = 275.
        QTest::newRow("fitted, refitted") << false << QRectF(0, 275, 500, 250) << "25%";
        // The drag below goes from (100, 100) to (110, 95), so the fitted rectangle at (0, 150)
        // moves by (10, -5) to (10, 145) and keeps its size and percentage.
        QTest::newRow("moved, kept") << true << QRectF(10, 145, 1000, 500) << "50%";
    }
    void resizeRefitsOnlyAFittedPicture()
    {
        QFETCH(bool, moved);
        QFETCH(QRectF, rect);
        QFETCH(QString, text);
        Stage stage;
        // The window has to be visible, because Qt holds back the resize event of a hidden widget
        // until it is shown.
        stage.root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage.root));
        stage.overlay->imageViewHaveImage(true, 2000, 1000);
        stage.overlay->zoomFullImage();
        QCOMPARE(stage.original->getImageDrawRect(), QRectF(0, 150, 1000, 500));
        if (moved) {
            QTest::mousePress(stage.overlay, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
            QTest::mouseMove(stage.overlay, QPoint(110, 95));
            QTest::mouseRelease(stage.overlay, Qt::LeftButton, Qt::NoModifier, QPoint(110, 95));
        }
        // Only the overlay changes size. The three views below must receive the new rectangle from
        // it, not from resize events of their own.
        stage.overlay->resize(500, 800);
        QCOMPARE(stage.original->getImageDrawRect(), rect);
        QCOMPARE(stage.preview->getImageDrawRect(), rect);
        QCOMPARE(stage.result->pdfDrawRect(), rect);
        QCOMPARE(stage.zoom->text(), text);
    }

    void fittingWithoutImageDoesNothing()
    {
        Stage stage;
        const QRectF before = stage.original->getImageDrawRect();
        // The marker text shows that the label is left untouched, and not merely set to an empty
        // text again.
        stage.zoom->setText(QStringLiteral("keep"));
        stage.overlay->zoomFullImage();
        QCOMPARE(stage.original->getImageDrawRect(), before);
        QCOMPARE(stage.zoom->text(), QStringLiteral("keep"));
    }

    void wheel_data()
    {
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cursor");
        // One unit of delta changes the size by 2 %, so +5 gives 1.1 and -5 gives 0.9.
        QTest::newRow("+5 grows by 10 %") << 5.0 << 1.1 << "110%"
                                          << ":/cursor_zoomin.png";
        QTest::newRow("-5 shrinks by 10 %") << -5.0 << 0.9 << "90%"
                                            << ":/cursor_zoomout.png";
        QTest::newRow("0 keeps the size, zoom-out cursor") << 0.0 << 1.0 << "100%"
                                                           << ":/cursor_zoomout.png";
    }
    void wheel()
    {
        QFETCH(double, delta);
        QFETCH(double, factor);
        QFETCH(QString, text);
        QFETCH(QString, cursor);
        Stage stage;
        stage.overlay->imageViewHaveImage(true, 400, 300);
        stage.overlay->zoomFullImage();
        const QRectF r = stage.original->getImageDrawRect();
        // The point lies off the picture's centre, so zooming about the centre would fail. In the
        // rectangle (300, 250, 400, 300) it is 0.3 across and 0.2 down; at 110 % the picture is
        // 440 × 330 and must start at (288, 244) to keep those fractions.
        const QPointF p(420, 310);
        stage.overlay->zoomAroundPoint(delta, p);
        const QRectF z = stage.original->getImageDrawRect();
        // Compared as float, because the zoom factor is a float and its rounding would show in a
        // comparison of doubles.
        QCOMPARE(float(z.width()), float(r.width() * factor));
        QCOMPARE(float(z.height()), float(r.height() * factor));
        // the point under the pointer stays put
        const QPointF before((p.x() - r.x()) / r.width(), (p.y() - r.y()) / r.height());
        const QPointF after((p.x() - z.x()) / z.width(), (p.y() - z.y()) / z.height());
        QVERIFY(qAbs(before.x() - after.x()) < 1e-6 && qAbs(before.y() - after.y()) < 1e-6);
        QCOMPARE(stage.preview->getImageDrawRect(), z);
        QCOMPARE(stage.result->pdfDrawRect(), z);
        QCOMPARE(stage.zoom->text(), text);
        QVERIFY(sameCursorPicture(stage.overlay->cursor(), cursor));
        // While zooming goes on the result is not drawn as vectors; that waits for the timer fired
        // below.
        QVERIFY(!stage.result->isVector());

        // 1.0 s after the last wheel event: vector drawing and the open hand return.
        fireTimer(stage.overlay->updatePdfViewTimer());
        QVERIFY(stage.result->isVector());
        // Vector drawing and the cursor have separate timers, so each has to be fired before its
        // effect can be checked.
        fireTimer(stage.overlay->cursorUpdateTimer());
        QCOMPARE(stage.overlay->cursor().shape(), Qt::OpenHandCursor);
    }

    void wheelEventsKeepRestartingTheDelay()
    {
        Stage stage;
        stage.overlay->imageViewHaveImage(true, 400, 300);
        stage.overlay->zoomFullImage();
        // An angle of 120 is one notch of a usual wheel: 120 / 16 = 7.5 units of 2 % each, which
        // gives the 115 % expected below.
        QWheelEvent notch(QPointF(500, 400), QPointF(500, 400), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(stage.overlay, &notch);
        QCOMPARE(stage.zoom->text(), QStringLiteral("115%"));
        // After 300 ms about 700 ms of the delay are left. The second notch must start the full
        // second again, so the remaining time has to rise above the value read before it.
        QTest::qWait(300);
        const int remaining = stage.overlay->updatePdfViewTimer().remainingTime();
        QApplication::sendEvent(stage.overlay, &notch);
        QVERIFY(stage.overlay->updatePdfViewTimer().remainingTime() > remaining);
        QVERIFY(!stage.result->isVector());
    }

    void wheelAngleMapping_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<double>("delta");
        QTest::newRow("one notch up") << 120 << 7.5;
        QTest::newRow("one notch down") << -120 << -7.5;
        QTest::newRow("touchpad step") << 16 << 1.0;
        // 1200 / 16 would be 75, but the result is held between -25 and 25.
        QTest::newRow("merged burst is limited") << 1200 << 25.0;
        QTest::newRow("merged burst down is limited") << -1200 << -25.0;
    }
    void wheelAngleMapping()
    {
        QFETCH(int, angle);
        QFETCH(double, delta);
        QCOMPARE(wheelDeltaFromAngle(angle), delta);
        // The limit is what keeps the factor positive. An unlimited -75 would give 1 - 75 × 0.02 =
        // -0.5 and turn the picture inside out, while -25 gives 0.5.
        QVERIFY(wheelZoomFactor(wheelDeltaFromAngle(angle)) > 0);
    }

    void percentageText_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::addColumn<QString>("text");
        // 99.9 is cut to 99, not rounded to 100.
        QTest::newRow("0.999 truncates") << 0.999f << "99%";
        QTest::newRow("one notch in shows 110 %") << wheelZoomFactor(5) << "110%";
        // The float nearest to 0.9 lies slightly below it. Multiplied by 100 in double precision
        // it is 89.9999976 and would be cut to 89, so this row guards the precision of the
        // calculation as well as its result.
        QTest::newRow("one notch out shows 90 %") << wheelZoomFactor(-5) << "90%";
        QTest::newRow("half size") << 0.5f << "50%";
        QTest::newRow("twenty times") << 20.0f << "2000%";
    }
    void percentageText()
    {
        QFETCH(float, zoom);
        QFETCH(QString, text);
        Stage stage;
        // The first call comes before any image is known and must leave the label empty; the same
        // call afterwards sets the text.
        stage.overlay->updateZoomRatio(zoom);
        QCOMPARE(stage.zoom->text(), QString()); // waits for an image
        stage.overlay->imageViewHaveImage(true, 100, 100);
        stage.overlay->updateZoomRatio(zoom);
        QCOMPARE(stage.zoom->text(), text);
    }

    void panMovesAllThreeViews()
    {
        Stage stage;
        stage.overlay->imageViewHaveImage(true, 400, 300);
        stage.overlay->zoomFullImage();
        const QRectF r = stage.original->getImageDrawRect();
        // button is the one that caused the event and buttons are those still held. A move
        // therefore has no button but the left one held, and a release has the left button with
        // none held.
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, stage.overlay->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(stage.overlay, &event);
        };
        send(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(stage.overlay->cursor().shape(), Qt::ClosedHandCursor);
        QCOMPARE(stage.original->getImageDrawRect(), r); // nothing moves on press
        // The drag goes on in two steps: (6, -3) with this move, then the rest at the release.
        send(QEvent::MouseMove, QPointF(106, 97), Qt::NoButton, Qt::LeftButton);
        QVERIFY(!stage.result->isVector());
        send(QEvent::MouseButtonRelease, QPointF(110, 95), Qt::LeftButton, Qt::NoButton);
        // The release counts as a last movement. The total is measured from the press, 110 - 100
        // and 95 - 100, and does not end at the last move event.
        const QRectF moved = r.translated(10, -5);
        QCOMPARE(stage.original->getImageDrawRect(), moved);
        QCOMPARE(stage.preview->getImageDrawRect(), moved);
        QCOMPARE(stage.result->pdfDrawRect(), moved);
        // Letting go brings vector drawing and the open hand back at once, without the one-second
        // delay that follows the wheel.
        QVERIFY(stage.result->isVector());
        QCOMPARE(stage.overlay->cursor().shape(), Qt::OpenHandCursor);
    }

    void pageTransform()
    {
        // The scale is 200 / 100 = 2 across and 100 / 50 = 2 down, followed by the shift to (10,
        // 20). The page's far corner therefore lands on (100 × 2 + 10, 50 × 2 + 20) = (210, 120),
        // with no flip of the y axis.
        const QTransform t = CIPDFView::pdfPageTransform(QRectF(10, 20, 200, 100), QSizeF(100, 50));
        QCOMPARE(t.m11(), 2.0);
        QCOMPARE(t.m22(), 2.0);
        QCOMPARE(t.map(QPointF(0, 0)), QPointF(10, 20));
        QCOMPARE(t.map(QPointF(100, 50)), QPointF(210, 120));
    }

    void pdfViewDrawsResultThenRasterThenResultAgain()
    {
        CIPDFView view;
        view.resize(300, 200);
        view.initData();
        view.showResults(std::make_shared<const std::vector<TraceResult>>(cornerResult()), 100, 50);
        // The green picture is a tell-tale: every pixel checked below is expected to be black, red
        // or white, so green in one of them would mean that the raster picture had shown through.
        view.setImage(filled(QSize(4, 2), Qt::green));
        view.drawPDFInRect(QRectF(10, 20, 200, 100), true);
        // The result is drawn on the view's worker and shown once it arrives.
        QTRY_COMPARE(QColor(view.grab().toImage().pixel(15, 25)), QColor(Qt::black));
        QImage shot = view.grab().toImage();
        // The page is drawn at twice its size from (10, 20), so this pixel is page point (97.5,
        // 47.5) in the red corner, and (15, 25) is (2.5, 2.5) in the black one. The last two
        // pixels checked lie outside the rectangle, which ends at (210, 120).
        QCOMPARE(QColor(shot.pixel(205, 115)), QColor(Qt::red));
        QCOMPARE(QColor(shot.pixel(100, 70)), QColor(Qt::white));
        QCOMPARE(QColor(shot.pixel(5, 5)), QColor(Qt::white));
        QCOMPARE(QColor(shot.pixel(250, 150)), QColor(Qt::white));

        // While the user pans, the last drawing stands in, moved with the picture.
        view.drawPDFInRect(QRectF(20, 20, 200, 100), false);
        shot = view.grab().toImage();
        // The black corner has moved 10 pixels to the right with the rectangle. Pixel (12, 25) lay
        // inside the old rectangle but is left of the new one, so it must be white again.
        QCOMPARE(QColor(shot.pixel(25, 25)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(12, 25)), QColor(Qt::white));

        // Asks for a fresh drawing at the current position; the rectangle set during the pan must
        // survive it.
        view.updatePdfView();
        QTRY_COMPARE(QColor(view.grab().toImage().pixel(25, 25)), QColor(Qt::black));
        QCOMPARE(view.pdfDrawRect(), QRectF(20, 20, 200, 100));
    }

    void pdfViewDeepZoomRendersOnlyTheVisiblePart()
    {
        CIPDFView view;
        view.resize(300, 200);
        view.initData();
        view.showResults(std::make_shared<const std::vector<TraceResult>>(cornerResult()), 100, 50);
        // 2000 %: the result would be 2000 × 1000 device pixels; the red corner fills the view's right part.
        view.drawPDFInRect(QRectF(-1700, -800, 2000, 1000), true);
        QTRY_COMPARE(QColor(view.grab().toImage().pixel(150, 100)), QColor(Qt::red));
        const QImage shot = view.grab().toImage();
        QCOMPARE(QColor(shot.pixel(50, 100)), QColor(Qt::white));
    }

    void pdfViewShowsOnlyTheNewestResult()
    {
        CIPDFView view;
        view.resize(300, 200);
        view.initData();
        // The spy is connected before the first request, so a showing of the older result could
        // not slip by unseen.
        QSignalSpy shown(&view, &CIPDFView::documentShown);
        const quint64 olderGeneration
            = view.showResults(std::make_shared<const std::vector<TraceResult>>(cornerResult()), 100, 50);
        // Clearing counts as a request with a generation of its own. It follows at once, so the
        // older result may still be waiting or in work.
        const quint64 newerGeneration = view.clearResults();
        QVERIFY(newerGeneration > olderGeneration);
        QTRY_VERIFY(view.renderer().isIdle() && !shown.isEmpty());
        // An idle worker may have left a signal in the queue. It is delivered here, before the
        // count, so a late showing of the older result would be noticed.
        QCoreApplication::processEvents();
        // Whether or not the worker built the older result, it is never shown.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).value<quint64>(), newerGeneration);
        QVERIFY(!view.hasPDFDocument());
        view.drawPDFInRect(QRectF(10, 20, 200, 100), true);
        QCOMPARE(QColor(view.grab().toImage().pixel(15, 25)), QColor(Qt::white));
    }

    void pdfViewStartsWhiteWithoutResult()
    {
        CIPDFView view;
        view.resize(100, 100);
        view.initData();
        // The view has a raster picture but no result. It must stay white and not fall back on the
        // green picture.
        view.setImage(filled(QSize(2, 2), Qt::green));
        view.drawPDFInRect(QRectF(0, 0, 100, 100), true);
        QCOMPARE(QColor(view.grab().toImage().pixel(50, 50)), QColor(Qt::white));
    }

    void imageViewStretchesAndLeavesNoTrail()
    {
        CIImageView view;
        view.resize(200, 200);
        view.initData();
        // After initData() the drawing rectangle is the whole view, until drawImageInRect() sets
        // another.
        QCOMPARE(view.getImageDrawRect(), QRectF(0, 0, 200, 200));
        // Two pixels stretched to 100 × 50 give a blue left half and a transparent right half,
        // each 50 wide.
        QImage picture = filled(QSize(2, 1), Qt::blue);
        picture.setPixelColor(1, 0, Qt::transparent);
        view.setImage(picture);
        view.drawImageInRect(QRectF(0, 0, 100, 50));
        QImage shot = view.grab().toImage();
        QCOMPARE(QColor(shot.pixel(20, 25)), QColor(Qt::blue));
        // Transparency shows the checkerboard, its squares aligned to the picture's corner.
        QCOMPARE(QColor(shot.pixel(80, 4)), QColor(204, 204, 204));
        QCOMPARE(QColor(shot.pixel(88, 4)), QColor(Qt::white));
        // The new rectangle does not overlap the old one, so the old place must turn white. Pixel
        // (180, 124) is again (80, 4) from the picture's corner and must have the same grey, which
        // shows that the checkerboard moves with the picture.
        view.drawImageInRect(QRectF(100, 120, 100, 50));
        shot = view.grab().toImage();
        QCOMPARE(QColor(shot.pixel(20, 25)), QColor(Qt::white));
        QCOMPARE(QColor(shot.pixel(120, 140)), QColor(Qt::blue));
        QCOMPARE(QColor(shot.pixel(180, 124)), QColor(204, 204, 204));
    }

    void rectangleChangeRepaintsOnlyTheUnion()
    {
        QWidget window;
        window.resize(400, 400);
        auto* view = new CIImageView(&window);
        view->setGeometry(0, 0, 400, 400);
        view->initData();
        view->setImage(filled(QSize(4, 4), Qt::blue));
        view->drawImageInRect(QRectF(10, 10, 50, 50));
        window.show();
        // Paint events come only to a visible window. The first full painting is finished here,
        // before the recorder is installed, or it would be counted too.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        PaintRecorder recorder;
        view->installEventFilter(&recorder);
        view->drawImageInRect(QRectF(20, 15, 50, 50));
        QTRY_VERIFY(!recorder.painted.isEmpty());
        // The old rectangle covers 10 to 60 in both directions; the new one covers 20 to 70 across
        // and 15 to 65 down. Together they span (10, 10) to (70, 65), which is 60 × 55. The old
        // part must be included, or its edge would stay on screen.
        QCOMPARE(recorder.painted.boundingRect(), QRect(10, 10, 60, 55));
    }

    void dropAcceptance_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("accepted");
        const QUrl png = QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"));
        QTest::newRow("one png") << QList<QUrl>{png} << true;
        QTest::newRow("one JPG from a camera")
            << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/IMG_0001.JPG"))} << true;
        // Extensions are matched as listed, in lower or upper case, so a mixture of the two is
        // refused.
        QTest::newRow("mixed case is not listed")
            << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.Png"))} << false;
        QTest::newRow("two images") << QList<QUrl>{png, QUrl::fromLocalFile(QStringLiteral("/tmp/b.png"))} << false;
        QTest::newRow("text file") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))} << false;
        // The file is named png but has no dot, so the name must not be taken for an extension.
        QTest::newRow("no extension") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/png"))} << false;
        QTest::newRow("no file") << QList<QUrl>{} << false;
        // The extension would fit, but only local files are accepted.
        QTest::newRow("web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.png"))} << false;
    }
    void dropAcceptance()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, accepted);
        Stage stage;
        QList<QUrl> posted;
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("performDragOperation"),
                                                        [&posted](const QVariant& url) { posted << url.toUrl(); });
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(stage.overlay, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QCOMPARE(stage.overlay->dragAccepted(), accepted);
        // The drop is sent even after a refused drag, to show that the overlay itself posts
        // nothing in that case.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() returns after the event has been handled, and no event loop runs before the
        // count, so the notification has to reach the observer during the drop itself.
        QApplication::sendEvent(stage.overlay, &drop);
        NotificationCenter::defaultCenter().removeObserver(this);
        QCOMPARE(posted.size(), accepted ? 1 : 0);
        if (accepted)
            QCOMPARE(posted.first(), urls.first());
        // The drop ends the drag: the acceptance is cleared whether or not the file was taken.
        QVERIFY(!stage.overlay->dragAccepted());
    }

    void dragLeaveForgetsTheAcceptance()
    {
        Stage stage;
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(stage.overlay, &enter);
        QVERIFY(stage.overlay->dragAccepted());
        // A drag that leaves the view brings no drop event, so the leave event has to clear the
        // acceptance.
        QDragLeaveEvent leave;
        QApplication::sendEvent(stage.overlay, &leave);
        QVERIFY(!stage.overlay->dragAccepted());
    }

    void dropHintOnlyWithoutImage()
    {
        Stage stage(QSize(400, 300));
        const QImage hint(QStringLiteral(":/drag-import.png"));
        // Guards the sizes used below: a resource that failed to load would have width and height
        // 0.
        QVERIFY(!hint.isNull());
        const QImage without = overlayPaint(stage.overlay);
        // Grows to the smallest rectangle around all pixels that are not fully transparent;
        // uniting with the empty start rectangle gives just the first pixel.
        QRect opaque;
        for (int y = 0; y < without.height(); ++y)
            for (int x = 0; x < without.width(); ++x)
                if (qAlpha(without.pixel(x, y)) > 0)
                    opaque |= QRect(x, y, 1, 1);
        QVERIFY(!opaque.isEmpty());
        // The hint is drawn in its own size at the centre. contains() is used instead of equality,
        // because transparent margins in the picture would make the painted area smaller than the
        // picture.
        QVERIFY(
            QRect((400 - hint.width()) / 2, (300 - hint.height()) / 2, hint.width(), hint.height()).contains(opaque));
        stage.overlay->imageViewHaveImage(true, 10, 10);
        const QImage with = overlayPaint(stage.overlay);
        // With an image present nothing may be painted, so a sample of every seventh pixel in both
        // directions is enough to find a hint that is still drawn.
        for (int y = 0; y < with.height(); y += 7)
            for (int x = 0; x < with.width(); x += 7)
                QCOMPARE(qAlpha(with.pixel(x, y)), 0);
    }
};

QTEST_MAIN(ViewsTest)
#include "app_views_test.moc"
