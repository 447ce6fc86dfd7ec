// The clipboard and the recent files: a picture or a copied file pasted in is imported like an opened
// one, a result copied out is SVG and a picture, and File ▸ Open Recent keeps the last ten files.
#include "AppTestSupport.h"
#include "CIImageView.h"
#include "EngineCallbacks.h"
#include "MainWindowWidgets.h"
#include "RecentFiles.h"
#include "RootViewController.h"
#include "VectorText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QUrl>

#include <thread>

namespace {
// A closed outline through corners, all lines, in the layer's colour.
TraceResult polygonLayer(const std::vector<TracePoint>& corners, int red, int green, int blue)
{
    TraceResult layer;
    layer.nRed = red;
    layer.nGreen = green;
    layer.nBlue = blue;
    TracePath path;
    TraceCurve start;
    start.nType = 1;
    // The first entry carries only the starting point, so corners must not be empty.
    start.pt1 = corners.front();
    path.curves.push_back(start);
    for (size_t i = 0; i < corners.size(); ++i) {
        TraceCurve line;
        line.nType = 2;
        line.pt1 = corners[i];
        // The remainder closes the outline: with four corners, the line from corner 3 ends at (3 +
        // 1) % 4 = corner 0.
        line.pt2 = corners[(i + 1) % corners.size()];
        path.curves.push_back(line);
    }
    layer.paths.push_back(path);
    return layer;
}

// A black square on the left half and a red one on the right of the 64 × 48 shapes picture.
std::vector<TraceResult> twoSquares()
{
    // The order matters: black is layer 0 and red layer 1, the index the copy test hides. Its
    // sample points (16, 20) and (48, 20) lie inside the squares, (1, 1) outside both.
    return {polygonLayer({{4, 4}, {28, 4}, {28, 40}, {4, 40}}, 0, 0, 0),
            polygonLayer({{36, 4}, {60, 4}, {60, 40}, {36, 40}}, 255, 0, 0)};
}

QByteArray bytesOf(const std::string& text)
{
    // The constructor copies the bytes, so a temporary string may be passed.
    return QByteArray(text.data(), qsizetype(text.size()));
}

QStringList recentMenuFiles(const RootViewController* c)
{
    QStringList files;
    // Only entries that carry a path as their data count as files, in the order the menu shows
    // them.
    for (QAction* item : c->widgets().m_menuRecent->actions())
        if (!item->isSeparator() && item->data().isValid())
            files << item->data().toString();
    return files;
}

// Null when path is not listed; the tests compare the whole menu first, so they can use the result
// unchecked. An entry without data reads as an empty string, so path must not be empty.
QAction* recentMenuItem(const RootViewController* c, const QString& path)
{
    for (QAction* item : c->widgets().m_menuRecent->actions())
        if (item->data().toString() == path)
            return item;
    return nullptr;
}
} // namespace

class ClipboardTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    QString m_shapes;

    // A window with the shapes imported and results shown as the engine's trace of them.
    TestWindow windowShowing(const std::vector<TraceResult>& results)
    {
        TestWindow w = makeTestWindow();
        // A failed import returns the window without results, which the caller's check of the
        // layer count then reports.
        if (!importAndWaitForPreview(w.controller, m_shapes))
            return w;
        // The preview has left an automatic trace pending; its result would replace the one
        // delivered here.
        startVectorTimer(w.controller).stop();
        // Delivered from another thread, as the engine does it. Joining ends the post before the
        // wait below, which runs the event loop that takes the results in.
        std::thread([results] { PostVectorizationNotification(results); }).join();
        (void)QTest::qWaitFor(
            [&] {
                // Tab 2 is the Result tab. The outcome of the wait is dropped, so a timeout shows
                // up only in the caller's checks.
                return !w.controller->traceResults().empty() && w.controller->widgets().m_tabView->currentIndex() == 2;
            },
            10000);
        return w;
    }

private slots:
    // Qt Test runs this once before the first init(), so the settings are in test mode before
    // init() empties them.
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
    }
    // Runs before each test and each data row. The counts of recent files and the disabled Paste
    // at the start rely on an empty list and an empty clipboard, whatever the row before left
    // behind.
    void init()
    {
        resetSettings();
        QGuiApplication::clipboard()->clear();
    }

    void pasteImportsWhatTheClipboardHolds_data()
    {
        QTest::addColumn<bool>("asFile");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("picture") << false << false;
        QTest::newRow("file copied in a file manager") << true << true;
    }
    void pasteImportsWhatTheClipboardHolds()
    {
        QFETCH(bool, asFile);
        QFETCH(bool, remembered);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        const QImage picture = shapesImage(40, 30);
        // Written in both rows, so that the picture row can check that this very path stays out of
        // the recent files.
        const QString file = writeFixture(m_dir, QStringLiteral("copied.png"), picture);
        auto* data = new QMimeData;
        if (asFile)
            data->setUrls({QUrl::fromLocalFile(file)});
        else
            data->setImageData(picture);
        // The clipboard takes ownership of data, so the test does not delete it.
        QGuiApplication::clipboard()->setMimeData(data);
        QVERIFY(c->widgets().m_menuItemPaste->isEnabled());

        // The spy is connected before the trigger so that it records the signal's argument. wait()
        // sees only a signal that arrives while it runs, so the import has to finish through the
        // event loop and not inside trigger().
        QSignalSpy finished(c, &RootViewController::importFinished);
        c->widgets().m_menuItemPaste->trigger();
        QVERIFY(finished.wait(10000));
        QVERIFY(finished.at(0).at(0).toBool());
        QCOMPARE(c->traceImageRecord().nWidth, 40);
        QCOMPARE(c->traceImageRecord().nHeight, 30);
        // The engine traces what was pasted: its preview follows as for an opened file.
        QTRY_VERIFY_WITH_TIMEOUT(startVectorTimer(c).isActive(), 10000);
        // Both pictures are brought to one pixel format, since a decoded PNG and clipboard data
        // may differ in theirs.
        const QImage shown = c->widgets().m_originalImageView->image().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.pixel(15, 12), picture.convertToFormat(QImage::Format_RGB32).pixel(15, 12));
        QCOMPARE(shown.pixel(2, 2), picture.convertToFormat(QImage::Format_RGB32).pixel(2, 2));
        // A pasted picture has no file of its own to reopen.
        QCOMPARE(recentFiles().contains(QFileInfo(file).absoluteFilePath()), remembered);
        QCOMPARE(recentFiles().size(), remembered ? 1 : 0);
    }

    void pasteAndCopyAreEnabledOnlyWithSomethingToTake()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QAction* paste = c->widgets().m_menuItemPaste;
        QAction* copy = c->widgets().m_menuItemCopy;
        QCOMPARE(paste->shortcut(), QKeySequence(QKeySequence::Paste));
        QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy));
        QVERIFY(!paste->isEnabled());
        QVERIFY(!copy->isEnabled());
        QGuiApplication::clipboard()->setText(QStringLiteral("no picture"));
        QVERIFY(!paste->isEnabled());
        auto* web = new QMimeData;
        // An address on the web is no local file, so Paste stays disabled even though the name
        // ends in .png.
        web->setUrls({QUrl(QStringLiteral("https://example.org/logo.png"))});
        QGuiApplication::clipboard()->setMimeData(web);
        QVERIFY(!paste->isEnabled());
        QGuiApplication::clipboard()->setImage(shapesImage());
        QVERIFY(paste->isEnabled());
        // Paste with a text does nothing: no import starts (an import says so at once).
        QGuiApplication::clipboard()->setText(QStringLiteral("no picture"));
        // Called directly because trigger() does nothing on a disabled action; this tests the
        // method's own check.
        c->pasteImage();
        QVERIFY(c->widgets().m_processStateLabel->text().isEmpty());
        QVERIFY(!c->widgets().m_buttonStop->isEnabled());

        // With no result to copy, the text already on the clipboard must survive.
        c->copyResult();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("no picture"));
    }

    void copyPutsTheShownResultAsSvgAndPicture_data()
    {
        QTest::addColumn<bool>("hideRed");
        QTest::newRow("every layer") << false;
        QTest::newRow("red layer hidden") << true;
    }
    void copyPutsTheShownResultAsSvgAndPicture()
    {
        QFETCH(bool, hideRed);
        TestWindow w = windowShowing(twoSquares());
        RootViewController* c = w.controller;
        // Also catches a window whose import or delivery timed out, before layer 1 is touched.
        QCOMPARE(c->traceResults().size(), size_t(2));
        if (hideRed)
            c->toggleLayer(1);
        QVERIFY(c->widgets().m_menuItemCopy->isEnabled());
        c->widgets().m_menuItemCopy->trigger();

        // The clipboard owns this object, so nothing may replace its contents while the test still
        // reads data, down to the picture checks.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasFormat(QStringLiteral("image/svg+xml")));
        const QByteArray svg = data->data(QStringLiteral("image/svg+xml"));
        // The expected text is built from the same results even when red is hidden, so the hiding
        // has to be carried by the results themselves.
        QCOMPARE(svg, bytesOf(buildSvgText(c->traceResults(), 64, 48, OutputSettings{c->resultPrecision()})));
        const QString svgPath = m_dir.filePath(QStringLiteral("copied.svg"));
        const QString pngPath = m_dir.filePath(QStringLiteral("copied-rsvg.png"));
        QFile out(svgPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(svg);
        // Closing flushes the file, so the program started next reads all of it.
        out.close();
        // Needs rsvg-convert on the PATH: execute() waits for it and returns its exit code, or a
        // negative number when it cannot start, which fails the comparison.
        QCOMPARE(QProcess::execute(QStringLiteral("rsvg-convert"),
                                   {QStringLiteral("--dpi-x=72"), QStringLiteral("--dpi-y=72"), QStringLiteral("-o"),
                                    pngPath, svgPath}),
                 0);
        // At 72 dpi a point of the page is a pixel of the picture.
        const QImage rendered(pngPath);
        QCOMPARE(rendered.size(), QSize(64, 48));
        QCOMPARE(QColor(rendered.pixel(16, 20)), QColor(Qt::black));
        // The page has no background, so a hidden layer leaves its place fully transparent instead
        // of white.
        QCOMPARE(qAlpha(rendered.pixel(48, 20)), hideRed ? 0 : 255);

        QVERIFY(data->hasImage());
        // ARGB32 keeps colour and alpha separate, so the pixels can be compared exactly with qRgba
        // and qRgb, the latter having alpha 255.
        const QImage picture = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(picture.size(), QSize(64, 48));
        QCOMPARE(QColor(picture.pixel(16, 20)), QColor(Qt::black));
        QCOMPARE(picture.pixel(48, 20), hideRed ? qRgba(0, 0, 0, 0) : qRgb(255, 0, 0));
        QCOMPARE(qAlpha(picture.pixel(1, 1)), 0);
    }

    void openingAddsAndTheEleventhPushesOutTheFirst()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(!c->widgets().m_menuRecent->isEnabled());
        QStringList opened;
        // The bound is inclusive, so one file more than the list holds is opened. With ten places,
        // recent0 to recent10 are opened, newest first in opened, and mid(0, 10) drops recent0.
        for (int i = 0; i <= kRecentFileCount; ++i) {
            opened.prepend(writeFixture(m_dir, QStringLiteral("recent%1.png").arg(i), shapesImage()));
            QVERIFY(importAndWait(c, opened.front()));
        }
        QCOMPARE(recentFiles(), opened.mid(0, kRecentFileCount));
        QCOMPARE(recentMenuFiles(c), opened.mid(0, kRecentFileCount));
        QVERIFY(c->widgets().m_menuRecent->isEnabled());
        // Opening a listed file again moves it to the top instead of listing it twice.
        const QString again = opened.at(4);
        QSignalSpy finished(c, &RootViewController::importFinished);
        recentMenuItem(c, again)->trigger();
        QVERIFY(finished.wait(10000));
        QVERIFY(finished.at(0).at(0).toBool());
        opened.removeAt(4);
        opened.prepend(again);
        QCOMPARE(recentMenuFiles(c), opened.mid(0, kRecentFileCount));
        // The list outlives the window.
        TestWindow next = makeTestWindow();
        QCOMPARE(recentMenuFiles(next.controller), opened.mid(0, kRecentFileCount));
    }

    void aMissingRecentFileIsRefusedAndLeavesTheList()
    {
        const QString kept = writeFixture(m_dir, QStringLiteral("kept.png"), shapesImage());
        const QString gone = writeFixture(m_dir, QStringLiteral("gone.png"), shapesImage());
        addRecentFile(kept);
        // Added last, so it stands first in the menu.
        addRecentFile(gone);
        // Removed before the window is made, yet the menu still lists it: the file is found
        // missing when it is chosen, not when the menu is filled.
        QVERIFY(QFile::remove(gone));
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QCOMPARE(recentMenuFiles(c), QStringList({gone, kept}));

        recentMenuItem(c, gone)->trigger();
        // The message may open after trigger() returns, so it is waited for.
        QTRY_VERIFY(errorBox(c));
        QCOMPARE(errorBox(c)->text(), QStringLiteral("“gone.png” no longer exists."));
        QVERIFY(errorBox(c)->informativeText().startsWith(gone));
        QCOMPARE(recentFiles(), QStringList({kept}));
        QCOMPARE(recentMenuFiles(c), QStringList({kept}));
        // No import started: one would show its state at once.
        QVERIFY(c->widgets().m_processStateLabel->text().isEmpty());
        QVERIFY(!c->widgets().m_buttonStop->isEnabled());
        QVERIFY(!c->traceImageRecord().pImage);
    }

    void clearEmptiesTheList()
    {
        addRecentFile(m_shapes);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        // Found by object name, which does not depend on the language of the menu's text.
        auto* clear = c->widgets().m_menuRecent->findChild<QAction*>(QStringLiteral("clearRecentFiles"));
        QVERIFY(clear && clear->isEnabled());
        clear->trigger();
        // Polled, as the list may be emptied only after trigger() returns; the menu has to be up
        // to date by the time this holds.
        QTRY_VERIFY(recentFiles().isEmpty());
        QVERIFY(recentMenuFiles(c).isEmpty());
        QVERIFY(!c->widgets().m_menuRecent->isEnabled());
    }
};

// Creates the application that qApp names in initTestCase and runs the private slots. The include
// after it is needed because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(ClipboardTest)
#include "app_clipboard_test.moc"
