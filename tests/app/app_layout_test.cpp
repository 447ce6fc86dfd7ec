// The window's layout: it keeps its width whatever the mode, and at every size it allows, down to its
// minimum (which a laptop of 1366 × 768 holds), every control, every tab and the picture area are whole,
// apart and inside the window, in every mode and with the Advanced panel open or closed.
#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "LayoutChecks.h"
#include "MainWindowWidgets.h"
#include "RootViewController.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>

namespace {
const int kModes[] = {kRowEdge, kRowColor, kRowBlackWhite, kRowLineArt, kRowPixelArt};
} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;

private slots:
    void initTestCase() { setUpDesktopTest(*qApp, m_translator, m_dir); }
    void init() { resetSettings(); }

    void widthIsKeptInEveryMode_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("advanced");
        QTest::newRow("start size") << QSize(1100, 780) << false;
        QTest::newRow("start size, Advanced open") << QSize(1100, 780) << true;
        QTest::newRow("laptop") << QSize(1366, 768) << true;
        QTest::newRow("smallest") << QSize(1, 1) << true;
    }
    void widthIsKeptInEveryMode()
    {
        QFETCH(QSize, size);
        QFETCH(bool, advanced);
        TestWindow w = makeTestWindow(size.width(), size.height());
        w.controller->widgets().m_buttonAdvanced->setChecked(advanced);
        QCoreApplication::processEvents();
        const int width = w.window->width();
        // Every mode after every other, the widest panels first and last.
        for (int row : {kRowColor, kRowEdge, kRowLineArt, kRowColor, kRowPixelArt, kRowBlackWhite, kRowEdge}) {
            clickMode(w.window.get(), row);
            QCOMPARE(w.window->width(), width);
        }
    }

    void minimumFitsALaptop()
    {
        TestWindow w = makeTestWindow();
        w.controller->widgets().m_buttonAdvanced->setChecked(true);
        for (int row : kModes) {
            clickMode(w.window.get(), row);
            QVERIFY(w.window->minimumWidth() > 0);
            QVERIFY2(w.window->minimumWidth() <= 1366 && w.window->minimumHeight() <= 768,
                     qPrintable(QStringLiteral("%1×%2").arg(w.window->minimumWidth()).arg(w.window->minimumHeight())));
        }
        // A smaller size than the minimum is refused.
        w.window->resize(400, 300);
        QCoreApplication::processEvents();
        QVERIFY(w.window->width() >= w.window->minimumWidth() && w.window->height() >= w.window->minimumHeight());
    }

    // The window opens at its usual size where the screen has room, and no larger than the screen's
    // free area where it has not (a 768-row laptop with a panel), never below its minimum.
    void startSizeFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("expected");
        const QSize minimum(800, 542);
        QTest::newRow("large screen") << QRect(0, 0, 1920, 1050) << QSize(1100, 780);
        QTest::newRow("laptop with a panel") << QRect(0, 30, 1366, 738) << QSize(1100, 738);
        QTest::newRow("narrow screen") << QRect(0, 0, 1024, 700) << QSize(1024, 700);
        QTest::newRow("smaller than the minimum") << QRect(0, 0, 640, 480) << minimum;
        QTest::newRow("no screen known") << QRect() << QSize(1100, 780);
    }
    void startSizeFitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, expected);
        QCOMPARE(startWindowSize(available, QSize(800, 542)), expected);
    }

    void everyControlIsWholeAndApart_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("advanced");
        QTest::newRow("smallest") << QSize(1, 1) << false;
        QTest::newRow("smallest, Advanced open") << QSize(1, 1) << true;
        QTest::newRow("narrow and tall") << QSize(1, 1000) << true;
        QTest::newRow("800 × 600 asked") << QSize(800, 600) << true;
        QTest::newRow("1024 × 700") << QSize(1024, 700) << true;
        QTest::newRow("laptop") << QSize(1366, 768) << true;
        QTest::newRow("laptop, Advanced closed") << QSize(1366, 768) << false;
        QTest::newRow("wide") << QSize(1920, 1080) << true;
    }
    void everyControlIsWholeAndApart()
    {
        QFETCH(QSize, size);
        QFETCH(bool, advanced);
        TestWindow w = makeTestWindow();
        w.controller->widgets().m_buttonAdvanced->setChecked(advanced);
        for (int row : kModes) {
            clickMode(w.window.get(), row);
            w.window->resize(size);
            QCoreApplication::processEvents();
            const QStringList problems = layoutProblems(w.window.get());
            QVERIFY2(
                problems.isEmpty(),
                qPrintable(QStringLiteral("mode %1 at %2×%3: ").arg(row).arg(w.window->width()).arg(w.window->height())
                           + problems.join(QStringLiteral("; "))));
        }
    }

    // Opening the Advanced panel in a window at its smallest makes room for it rather than squeezing
    // the picture or the rows.
    void advancedPanelOpenedAtTheSmallestSize()
    {
        TestWindow w = makeTestWindow();
        clickMode(w.window.get(), kRowColor);
        w.window->resize(1, 1);
        QCoreApplication::processEvents();
        w.controller->widgets().m_buttonAdvanced->click();
        QCoreApplication::processEvents();
        const QStringList problems = layoutProblems(w.window.get());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(LayoutTest)
#include "app_layout_test.moc"
