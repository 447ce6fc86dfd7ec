// Image import: the hand-over to the engine, the labels and controls after it, refused files, drops.
#include "AppTestSupport.h"
#include "CIImageView.h"
#include "CIRespondMouseView.h"
#include "EngineCallbacks.h"
#include "RootViewController.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

// Qt Test calls initTestCase once and then each test slot. The slots share only the temporary
// folder, the translator and the path of one fixture image, and each builds its own window, so no
// test depends on another's controller. Imports finish asynchronously, so the tests wait for
// importFinished or for the start-vector timer, whose activation marks the arrival of the final
// preview.
class ImportTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    // Path of the 64 x 48 picture written by initTestCase; the label texts, record sizes and pixel
    // offsets below rely on those dimensions.
    QString m_shapes;

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
    }

    void goodImportSetsLabelsTabAndExport()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(!c->buttonExport()->isEnabled());
        QVERIFY(!c->menuItemExport()->isEnabled());
        c->tabView()->setCurrentIndex(2);
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QCOMPARE(c->imageInfoLabel()->text(), QStringLiteral("Width:64 Height:48"));
        QVERIFY(c->buttonExport()->isEnabled());
        QVERIFY(c->menuItemExport()->isEnabled());
        QVERIFY(c->respondMouseView()->haveImage());
        QCOMPARE(c->zoomRatioLabel()->text(), QStringLiteral("100%"));
        // At 100% one image pixel takes one view unit, so the rectangle has exactly the image's
        // size and is centred in the mouse view.
        const QRectF rect = c->originalImageView()->getImageDrawRect();
        QCOMPARE(rect.size(), QSizeF(64, 48));
        QCOMPARE(rect.center(), QRectF(c->respondMouseView()->rect()).center());
        QCOMPARE(c->originalImageView()->image().size(), QSize(64, 48));

        const TraceImage& record = c->traceImageRecord();
        QCOMPARE(record.nWidth, 64);
        QCOMPARE(record.nHeight, 48);
        const unsigned char* white = record.pImage;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(white), 4), QByteArray("\xff\xff\xff\xff", 4));
        // Pixels lie row by row, four bytes each, with no padding between rows: row 8, column 10
        // is pixel 8 * 64 + 10 = 522, at byte 2088. Alpha is the last byte, so opaque black is 00
        // 00 00 ff. The explicit length 4 is needed because the expected literal begins with a
        // zero byte.
        const unsigned char* black = record.pImage + (8 * 64 + 10) * 4;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(black), 4), QByteArray("\x00\x00\x00\xff", 4));
    }

    void originalTabIsSelectedRightAfterTheImport()
    {
        TestWindow w = makeTestWindow();
        w.controller->tabView()->setCurrentIndex(2);
        // No tab has index -1, so the wait below can tell "not signalled yet" from the expected
        // tab 0.
        int tabAtAdoption = -1;
        // The index is read inside the signal handler because the preview later switches to tab 1.
        // Reading it after a wait could miss the short time in which the original is shown.
        connect(w.controller, &RootViewController::importFinished, this,
                [&] { tabAtAdoption = w.controller->tabView()->currentIndex(); });
        w.controller->importBitmap(m_shapes);
        QVERIFY(QTest::qWaitFor([&] { return tabAtAdoption >= 0; }, 10000));
        QCOMPARE(tabAtAdoption, 0);
        QVERIFY(QTest::qWaitFor([&] { return w.controller->startVectorTimer().isActive(); }, 10000));
        QCOMPARE(w.controller->tabView()->currentIndex(), 1); // the preview follows
    }

    void refusedFileChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("text named .png") << "notes.png"
                                         << "";
        QTest::newRow("missing file") << "absent.png"
                                      << "";
        QTest::newRow("empty file") << "empty.png"
                                    << "";
        QTest::newRow("larger than the limit") << "huge.png"
                                               << "536";
    }
    // The files are written again for each data row, since Qt Test runs the whole function per
    // row. Nothing here creates absent.png, which is what makes the "missing file" row work.
    void refusedFileChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, reasonPart);
        QFile text(m_dir.filePath(QStringLiteral("notes.png")));
        text.open(QIODevice::WriteOnly);
        text.write("these are notes, not a picture\n");
        text.close();
        QFile empty(m_dir.filePath(QStringLiteral("empty.png")));
        empty.open(QIODevice::WriteOnly);
        empty.close();
        // 40000 x 40000 is 1.6 billion pixels, so the dimensions alone are meant to get this file
        // refused.
        writePngHeaderOnly(m_dir, QStringLiteral("huge.png"), 40000, 40000);

        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        // A good import comes first, so there is a picture, a label and an enabled export to lose.
        // Stopping the timer and choosing tab 1 make later changes visible: an accepted import
        // would select tab 0, and its preview would start the timer again.
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        c->startVectorTimer().stop();
        c->tabView()->setCurrentIndex(1);
        // The copy keeps the old buffer address. Comparing addresses afterwards shows that the
        // record still points to the same pixels, not merely to equal ones.
        const TraceImage before = c->traceImageRecord();
        const QString label = c->imageInfoLabel()->text();
        const QImage original = c->originalImageView()->image();
        const QRectF rect = c->originalImageView()->getImageDrawRect();
        // Created after the good import, so that only state changes caused by the refused file are
        // counted.
        QSignalSpy states(c, &RootViewController::processStateShown);

        const QString path = m_dir.filePath(name);
        QVERIFY(!importAndWait(c, path));
        QCOMPARE(states.count(), 0); // the engine was not touched
        QCOMPARE(c->traceImageRecord().pImage, before.pImage);
        QCOMPARE(c->imageInfoLabel()->text(), label);
        QCOMPARE(c->originalImageView()->image(), original);
        QCOMPARE(c->originalImageView()->getImageDrawRect(), rect);
        QCOMPARE(c->tabView()->currentIndex(), 1);
        QVERIFY(c->buttonExport()->isEnabled());
        QVERIFY(c->menuItemExport()->isEnabled());
        QVERIFY(!c->startVectorTimer().isActive());
        QVERIFY(c->errorBox() && c->errorBox()->isVisible());
        QVERIFY(c->errorBox()->text().contains(name));
        QVERIFY(c->errorBox()->informativeText().contains(path));
        // The text must be more than four characters longer than the path, so a message made of
        // the path alone fails: a 30-character path needs at least 35 characters.
        QVERIFY(c->errorBox()->informativeText().size() > path.size() + 4);
        QVERIFY(c->errorBox()->informativeText().contains(reasonPart));
        QCOMPARE(c->errorBox()->windowModality(), Qt::WindowModal);
    }

    // With no earlier picture to fall back on, a refusal must leave the empty state: no record, no
    // label text and export still disabled.
    void refusedFirstImportKeepsExportDisabled()
    {
        TestWindow w = makeTestWindow();
        QVERIFY(!importAndWait(w.controller, m_dir.filePath(QStringLiteral("absent.png"))));
        QVERIFY(!w.controller->buttonExport()->isEnabled());
        QVERIFY(!w.controller->respondMouseView()->haveImage());
        QCOMPARE(w.controller->traceImageRecord().pImage, nullptr);
        QCOMPARE(w.controller->imageInfoLabel()->text(), QString());
    }

    void droppedFileIsImported_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("imported");
        QTest::newRow("one image") << 1 << true;
        QTest::newRow("two images") << 2 << false;
    }
    void droppedFileIsImported()
    {
        QFETCH(int, files);
        QFETCH(bool, imported);
        TestWindow w = makeTestWindow();
        QSignalSpy finished(w.controller, &RootViewController::importFinished);
        QList<QUrl> urls;
        for (int i = 0; i < files; ++i)
            urls << QUrl::fromLocalFile(m_shapes);
        QMimeData mime;
        mime.setUrls(urls);
        // The drag-enter event goes first, as in a real drag. Both events hold only a pointer to
        // the mime data, so it must outlive the two sendEvent calls.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.controller->respondMouseView(), &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.controller->respondMouseView(), &drop);
        // sendEvent returns once the handlers have run, but the import ends later, so the accepted
        // drop has to wait for the signal. Two files are expected to start nothing, hence that row
        // is checked at once.
        if (imported)
            QVERIFY(finished.wait(10000));
        QCOMPARE(w.controller->traceImageRecord().pImage != nullptr, imported);
        QCOMPARE(w.controller->imageInfoLabel()->text(), imported ? QStringLiteral("Width:64 Height:48") : QString());
    }

    void importBeforeStartUpWaitsForTheEngine()
    {
        QMainWindow window;
        // The controller is built directly instead of through makeTestWindow, so that the import
        // request arrives while the 500 ms start-up timer is still pending. Calling initData by
        // hand then stands for that timer firing, and the remembered file must be imported.
        auto* c = new RootViewController(&window);
        QSignalSpy finished(c, &RootViewController::importFinished);
        c->importBitmap(m_shapes);
        QCOMPARE(c->traceImageRecord().pImage, nullptr);
        QVERIFY(c->initDataTimer().isActive());
        QCOMPARE(c->initDataTimer().interval(), 500);
        c->initData();
        QVERIFY(finished.wait(10000));
        QCOMPARE(c->traceImageRecord().nWidth, 64);
        QVERIFY(c->buttonExport()->isEnabled());
    }

    void previewOfThePreviousImageIsNeverShown()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        c->matrixAction(1); // the colour preview of a large picture takes a while to arrive
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        c->startVectorTimer().stop();
        // A final preview of the old image, made just before the next image was adopted, reaches the
        // main thread after it.
        const QVariantMap stale{{"data", QByteArray(10 * 10 * 4, '\x80')},
                                {"width", 10},
                                {"height", 10},
                                {"bVector", true},
                                {"run", QVariant::fromValue<qulonglong>(currentEngineRun())}};
        // The stale preview above has already read currentEngineRun, so it carries the run of the
        // first image. Its 10 x 10 size matches neither 64 x 48 nor 1600 x 1200, which makes it
        // recognisable if it is shown.
        const QString second = writeFixture(m_dir, QStringLiteral("second.png"), shapesImage(1600, 1200));
        QVERIFY(importAndWait(c, second));
        // Delivered by a direct call right after the second image is adopted. It claims to be
        // final (bVector is true), so accepting it would also start the trace timer; both the
        // picture and the timer are checked.
        c->updatePreviewOnMainThread(stale);
        QVERIFY(c->previewImageView()->image().size() != QSize(10, 10));
        QVERIFY(!c->startVectorTimer().isActive());
        QVERIFY(QTest::qWaitFor([&] { return c->startVectorTimer().isActive(); }, 20000));
        QCOMPARE(c->previewImageView()->image().size(), QSize(1600, 1200));
    }

    void sameFileTwiceRepeatsTheImport()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        c->startVectorTimer().stop();
        // Kept to show that the second import of the same path replaces the pixel buffer and is
        // not skipped as unchanged.
        const unsigned char* first = c->traceImageRecord().pImage;
        QSignalSpy states(c, &RootViewController::processStateShown);
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(c->traceImageRecord().pImage != first);
        QVERIFY(states.contains(QVariantList{1}));
        // The preview's end is reported after its final picture, which the wait above saw.
        QTRY_VERIFY(states.contains(QVariantList{2}));
    }
};

// Supplies main() and the application object that initTestCase reaches through qApp. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(ImportTest)
#include "app_import_test.moc"
