// Image import: the hand-over to the engine, the labels and controls after it, refused files, drops,
// and the reading under way: its busy sign, Stop, a newer import and closing the window.
#include "AppTestSupport.h"
#include "CIImageView.h"
#include "CIRespondMouseView.h"
#include "DecodeCancel.h"
#include "EngineCallbacks.h"
#include "ImageDecoder.h"
#include "RootViewController.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// How often a held reading looks at its stop request again: cancel() wakes no one, so the hold
// polls, as the readers do between bands and tiles.
constexpr std::chrono::milliseconds kHoldPoll{1};
// Bound on a wait for the worker: only a failing test reaches it.
constexpr std::chrono::seconds kWorkerWait{10};

// The test's latch on a reading: the reading waits at its first look at the stop request until the
// test releases it or the window stops it.
struct DecodeHold {
    std::mutex mutex;
    std::condition_variable wake;
    bool reached = false;
    bool released = false;
    // The window's stop request does not end the hold; only release() does.
    bool releaseOnly = false;
    bool sawStop = false;

    // Main thread: waits until the reading is held; false if it never gets there.
    bool waitUntilReached()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return wake.wait_for(lock, kWorkerWait, [this] { return reached; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        wake.notify_all();
    }
};

class HeldCancel : public DecodeCancel {
public:
    explicit HeldCancel(std::shared_ptr<DecodeHold> hold) : m_hold(std::move(hold)) {}
    bool isCancelled() const override
    {
        std::unique_lock<std::mutex> lock(m_hold->mutex);
        m_hold->reached = true;
        m_hold->wake.notify_all();
        while (!m_hold->released && (m_hold->releaseOnly || !DecodeCancel::isCancelled()))
            m_hold->wake.wait_for(lock, kHoldPoll);
        m_hold->sawStop = m_hold->sawStop || DecodeCancel::isCancelled();
        return DecodeCancel::isCancelled();
    }

private:
    std::shared_ptr<DecodeHold> m_hold;
};

// Holds the first reading that decoder starts from now on; later ones run freely.
std::shared_ptr<DecodeHold> holdNextDecode(ImageDecoder* decoder)
{
    auto hold = std::make_shared<DecodeHold>();
    decoder->setCancelFactory([hold, first = true]() mutable -> std::shared_ptr<DecodeCancel> {
        if (!std::exchange(first, false))
            return std::make_shared<DecodeCancel>();
        return std::make_shared<HeldCancel>(hold);
    });
    return hold;
}

bool sawStop(DecodeHold& hold)
{
    std::lock_guard<std::mutex> lock(hold.mutex);
    return hold.sawStop;
}

} // namespace

class ImportTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    QString m_shapes;
    // A 30 × 20 SVG document: its reading looks at the stop request before drawing its one tile.
    QString m_svg;
    // The shapes as a PNG and a TIFF file of their own: Qt's reader looks at the stop request before
    // each read of the file.
    QString m_png;
    QString m_tiff;

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
        m_svg = m_dir.filePath(QStringLiteral("held.svg"));
        QFile svg(m_svg);
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\">"
                  "<rect x=\"5\" y=\"5\" width=\"10\" height=\"10\"/></svg>");
        m_png = writeFixture(m_dir, QStringLiteral("held.png"), shapesImage());
        m_tiff = m_dir.filePath(QStringLiteral("held.tif"));
        QVERIFY(shapesImage().save(m_tiff, "TIFF"));
    }

    void goodImportSetsLabelsTabAndExport()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(!c->widgets().m_buttonExport->isEnabled());
        QVERIFY(!c->widgets().m_menuItemExport->isEnabled());
        c->widgets().m_tabView->setCurrentIndex(2);
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        // The fixture's file declares 96 dpi, as Qt writes every PNG.
        QCOMPARE(c->widgets().m_imageInfoLabel->text(), QStringLiteral("Width:64 Height:48  16.9 × 12.7 mm"));
        QVERIFY(c->widgets().m_buttonExport->isEnabled());
        QVERIFY(c->widgets().m_menuItemExport->isEnabled());
        QVERIFY(c->widgets().m_respondMouseView->haveImage());
        QCOMPARE(c->widgets().m_zoomRatioLabel->text(), QStringLiteral("100%"));
        const QRectF rect = c->widgets().m_originalImageView->getImageDrawRect();
        QCOMPARE(rect.size(), QSizeF(64, 48));
        QCOMPARE(rect.center(), QRectF(c->widgets().m_respondMouseView->rect()).center());
        QCOMPARE(c->widgets().m_originalImageView->image().size(), QSize(64, 48));

        const TraceImage& record = c->traceImageRecord();
        QCOMPARE(record.nWidth, 64);
        QCOMPARE(record.nHeight, 48);
        const unsigned char* white = record.pImage;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(white), 4), QByteArray("\xff\xff\xff\xff", 4));
        const unsigned char* black = record.pImage + (8 * 64 + 10) * 4;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(black), 4), QByteArray("\x00\x00\x00\xff", 4));
    }

    void originalTabIsSelectedRightAfterTheImport()
    {
        TestWindow w = makeTestWindow();
        w.controller->widgets().m_tabView->setCurrentIndex(2);
        int tabAtAdoption = -1;
        connect(w.controller, &RootViewController::importFinished, this,
                [&] { tabAtAdoption = w.controller->widgets().m_tabView->currentIndex(); });
        w.controller->importBitmap(m_shapes);
        QVERIFY(QTest::qWaitFor([&] { return tabAtAdoption >= 0; }, 10000));
        QCOMPARE(tabAtAdoption, 0);
        QVERIFY(QTest::qWaitFor([&] { return startVectorTimer(w.controller).isActive(); }, 10000));
        QCOMPARE(w.controller->widgets().m_tabView->currentIndex(), 1); // the preview follows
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
        writePngHeaderOnly(m_dir, QStringLiteral("huge.png"), 40000, 40000);

        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        c->widgets().m_tabView->setCurrentIndex(1);
        const TraceImage before = c->traceImageRecord();
        const QString label = c->widgets().m_imageInfoLabel->text();
        const QImage original = c->widgets().m_originalImageView->image();
        const QRectF rect = c->widgets().m_originalImageView->getImageDrawRect();
        QSignalSpy states(c, &RootViewController::processStateShown);

        const QString path = m_dir.filePath(name);
        QVERIFY(!importAndWait(c, path));
        QCOMPARE(states.count(), 0); // the engine was not touched
        QCOMPARE(c->traceImageRecord().pImage, before.pImage);
        QCOMPARE(c->widgets().m_imageInfoLabel->text(), label);
        QCOMPARE(c->widgets().m_originalImageView->image(), original);
        QCOMPARE(c->widgets().m_originalImageView->getImageDrawRect(), rect);
        QCOMPARE(c->widgets().m_tabView->currentIndex(), 1);
        QVERIFY(c->widgets().m_buttonExport->isEnabled());
        QVERIFY(c->widgets().m_menuItemExport->isEnabled());
        QVERIFY(!startVectorTimer(c).isActive());
        QVERIFY(errorBox(c) && errorBox(c)->isVisible());
        QVERIFY(errorBox(c)->text().contains(name));
        QVERIFY(errorBox(c)->informativeText().contains(path));
        QVERIFY(errorBox(c)->informativeText().size() > path.size() + 4);
        QVERIFY(errorBox(c)->informativeText().contains(reasonPart));
        QCOMPARE(errorBox(c)->windowModality(), Qt::WindowModal);
    }

    void refusedFirstImportKeepsExportDisabled()
    {
        TestWindow w = makeTestWindow();
        QVERIFY(!importAndWait(w.controller, m_dir.filePath(QStringLiteral("absent.png"))));
        QVERIFY(!w.controller->widgets().m_buttonExport->isEnabled());
        QVERIFY(!w.controller->widgets().m_respondMouseView->haveImage());
        QCOMPARE(w.controller->traceImageRecord().pImage, nullptr);
        QCOMPARE(w.controller->widgets().m_imageInfoLabel->text(), QString());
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
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.controller->widgets().m_respondMouseView, &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.controller->widgets().m_respondMouseView, &drop);
        if (imported)
            QVERIFY(finished.wait(10000));
        QCOMPARE(w.controller->traceImageRecord().pImage != nullptr, imported);
        QCOMPARE(w.controller->widgets().m_imageInfoLabel->text(),
                 imported ? QStringLiteral("Width:64 Height:48  16.9 × 12.7 mm") : QString());
    }

    void importBeforeStartUpWaitsForTheEngine()
    {
        QMainWindow window;
        auto* c = new RootViewController(&window);
        QSignalSpy finished(c, &RootViewController::importFinished);
        c->importBitmap(m_shapes);
        QCOMPARE(c->traceImageRecord().pImage, nullptr);
        QVERIFY(initDataTimer(c).isActive());
        QCOMPARE(initDataTimer(c).interval(), 500);
        c->initData();
        QVERIFY(finished.wait(10000));
        QCOMPARE(c->traceImageRecord().nWidth, 64);
        QVERIFY(c->widgets().m_buttonExport->isEnabled());
    }

    void previewOfThePreviousImageIsNeverShown()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        c->matrixAction(1); // the colour preview of a large picture takes a while to arrive
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        // A final preview of the old image, made just before the next image was adopted, reaches the
        // main thread after it.
        const QVariantMap stale{{"data", QByteArray(10 * 10 * 4, '\x80')},
                                {"width", 10},
                                {"height", 10},
                                {"bVector", true},
                                {"run", QVariant::fromValue<qulonglong>(currentEngineRun())}};
        const QString second = writeFixture(m_dir, QStringLiteral("second.png"), shapesImage(1600, 1200));
        QVERIFY(importAndWait(c, second));
        c->updatePreviewOnMainThread(stale);
        QVERIFY(c->widgets().m_previewImageView->image().size() != QSize(10, 10));
        QVERIFY(!startVectorTimer(c).isActive());
        QVERIFY(QTest::qWaitFor([&] { return startVectorTimer(c).isActive(); }, 20000));
        QCOMPARE(c->widgets().m_previewImageView->image().size(), QSize(1600, 1200));
    }

    void sameFileTwiceRepeatsTheImport()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        const unsigned char* first = c->traceImageRecord().pImage;
        QSignalSpy states(c, &RootViewController::processStateShown);
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(c->traceImageRecord().pImage != first);
        QVERIFY(states.contains(QVariantList{1}));
        // The preview's end is reported after its final picture, which the wait above saw.
        QTRY_VERIFY(states.contains(QVariantList{2}));
    }

    // While a file is read the busy sign, the state text and Stop show it; Stop or Escape ends the
    // reading with no message, and the image before it, if any, stays as it was.
    void stopEndsAReadingAndKeepsTheImage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("previous");
        QTest::newRow("Stop over an image") << m_svg << false << true;
        QTest::newRow("Escape over an image") << m_svg << true << true;
        QTest::newRow("Stop of the first import") << m_svg << false << false;
        QTest::newRow("Stop of a PNG") << m_png << false << true;
        QTest::newRow("Escape of a TIFF") << m_tiff << true << true;
    }
    void stopEndsAReadingAndKeepsTheImage()
    {
        QFETCH(QString, file);
        QFETCH(bool, escape);
        QFETCH(bool, previous);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        if (previous) {
            QVERIFY(importAndWaitForPreview(c, m_shapes));
            startVectorTimer(c).stop();
        }
        QTRY_VERIFY(!c->widgets().m_buttonStop->isEnabled()); // the engine is idle: what follows is the reading's
        const TraceImage before = c->traceImageRecord();
        const QImage original = c->widgets().m_originalImageView->image();
        const QString label = c->widgets().m_imageInfoLabel->text();
        const QString title = c->widgets().m_window->windowTitle();
        QSignalSpy finished(c, &RootViewController::importFinished);

        auto hold = holdNextDecode(imageDecoder(c));
        c->importBitmap(file);
        QVERIFY(hold->waitUntilReached());
        QCoreApplication::processEvents();
        QVERIFY(c->widgets().m_progressIndicator->isVisibleTo(c));
        QVERIFY(c->widgets().m_buttonStop->isEnabled());
        QCOMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Reading the image..."));

        if (escape)
            QTest::keyClick(w.window.get(), Qt::Key_Escape);
        else
            c->widgets().m_buttonStop->click();
        QVERIFY(c->widgets().m_progressIndicator->isVisibleTo(c)); // until the reading answers
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(sawStop(*hold));
        QTRY_COMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Stopped."));
        QVERIFY(!c->widgets().m_progressIndicator->isVisibleTo(c));
        QVERIFY(!c->widgets().m_buttonStop->isEnabled());
        QVERIFY(!errorBox(c));
        QCOMPARE(c->traceImageRecord().pImage, before.pImage);
        QCOMPARE(c->widgets().m_originalImageView->image(), original);
        QCOMPARE(c->widgets().m_imageInfoLabel->text(), label);
        QCOMPARE(c->widgets().m_window->windowTitle(), title);
        QCOMPARE(c->widgets().m_respondMouseView->haveImage(), previous);
        QCOMPARE(c->widgets().m_buttonExport->isEnabled(), previous);
    }

    // A file chosen while another is read stops that reading and is the one adopted.
    void newerImportReplacesTheReadingUnderWay()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QSignalSpy finished(c, &RootViewController::importFinished);
        auto hold = holdNextDecode(imageDecoder(c));
        c->importBitmap(m_svg);
        QVERIFY(hold->waitUntilReached());
        c->importBitmap(m_shapes);
        QVERIFY(c->widgets().m_buttonStop->isEnabled());
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(sawStop(*hold));
        QCOMPARE(c->traceImageRecord().nWidth, 64);
        QCOMPARE(c->traceImageRecord().nHeight, 48);
        QVERIFY(!errorBox(c));
    }

    // Closing the window stops the reading rather than waiting for it: this one would never end.
    void closingDuringAReadingEndsIt()
    {
        TestWindow w = makeTestWindow();
        auto hold = holdNextDecode(imageDecoder(w.controller));
        w.controller->importBitmap(m_svg);
        QVERIFY(hold->waitUntilReached());
        w.window->close();
        w.window.reset();
        QVERIFY(sawStop(*hold));
    }

    // A request stopped before the worker took it up is not read at all, even by a reader that
    // cannot be stopped once begun.
    void requestStoppedWhileWaitingIsNotRead()
    {
        std::vector<std::pair<quint64, std::shared_ptr<ImageDecoder::Decoded>>> answers;
        ImageDecoder decoder([&](quint64 generation, const std::shared_ptr<ImageDecoder::Decoded>& decoded) {
            answers.emplace_back(generation, decoded);
        });
        auto hold = holdNextDecode(&decoder);
        hold->releaseOnly = true;
        decoder.decode(1, m_svg);
        QVERIFY(hold->waitUntilReached());
        decoder.decode(2, m_shapes);
        decoder.stop();
        hold->release();
        QTRY_COMPARE(answers.size(), size_t(2));
        for (const auto& [generation, decoded] : answers) {
            QVERIFY2(!decoded->ok, qPrintable(QString::number(generation)));
            QVERIFY(decoded->error.stopped);
            QVERIFY(!decoded->buffer);
        }
        std::sort(answers.begin(), answers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QCOMPARE(answers.at(1).second->path, m_shapes);
    }

    // An import that is not stopped is read and adopted whatever its reader: the stop request of
    // each import is its own.
    void importAfterAStopIsRead()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        auto hold = holdNextDecode(imageDecoder(c));
        QSignalSpy finished(c, &RootViewController::importFinished);
        c->importBitmap(m_svg);
        QVERIFY(hold->waitUntilReached());
        c->stopProcessing();
        QVERIFY(finished.wait(10000));
        QVERIFY(importAndWait(c, m_svg));
        QCOMPARE(c->traceImageRecord().nWidth, 30);
        QVERIFY(!errorBox(c));
    }
};

// Supplies main() and the application object that initTestCase reaches through qApp. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(ImportTest)
#include "app_import_test.moc"
