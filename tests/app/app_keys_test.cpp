// The keyboard reaches the modes (Ctrl+1 … Ctrl+5), the tabs (Ctrl+Tab, Ctrl+Shift+Tab), undo and redo
// and, through the labels' mnemonics, the settings; View ▸ Follow the work decides whether the tabs
// follow the work or stay where the person put them, and is remembered.
#include "AppTestSupport.h"
#include "CIImageView.h"
#include "RootViewController.h"
#include "engine/EngineState.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// A window that has the keyboard.
TestWindow activeWindow()
{
    TestWindow w = makeTestWindow();
    w.window->activateWindow();
    QApplication::setActiveWindow(w.window.get());
    return w;
}

// The letter after the mnemonic mark of title, or a null character.
QChar mnemonicOf(const QString& title)
{
    const qsizetype mark = title.indexOf(QLatin1Char('&'));
    return mark >= 0 && mark + 1 < title.size() ? title.at(mark + 1).toLower() : QChar();
}

// Starts the pending trace and waits until its end has been shown.
bool traceNow(RootViewController* c)
{
    if (!QTest::qWaitFor([c] { return startVectorTimer(c).isActive(); }, 10000))
        return false;
    const auto states = recordStates(c);
    startVectorTimer(c).stop();
    c->startVector();
    return QTest::qWaitFor([&] { return countCode(*states, kStateTraceEnds) > 0; }, 20000);
}
} // namespace

class KeysTest : public QObject {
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

    void modeKeysChooseTheModesInTheirOrder_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mode");
        QTest::newRow("Ctrl+2 Color") << int(Qt::Key_2) << int(kModeColor);
        QTest::newRow("Ctrl+3 Black and White") << int(Qt::Key_3) << int(kModeBlackWhite);
        QTest::newRow("Ctrl+4 Line art") << int(Qt::Key_4) << int(kModeCenterline);
        QTest::newRow("Ctrl+5 Pixel art") << int(Qt::Key_5) << int(kModePixel);
    }
    void modeKeysChooseTheModesInTheirOrder()
    {
        QFETCH(int, key);
        QFETCH(int, mode);
        TestWindow w = activeWindow();
        RootViewController* c = w.controller;
        // Also while a value box has the keyboard.
        c->widgets().m_spinEdgeModeLowThreshold->setFocus();
        QTest::keyClick(w.window.get(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(c->settings().traceType, mode);
        QCOMPARE(c->engine()->m_traceType, mode);
        QTest::keyClick(w.window.get(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(c->settings().traceType, int(kModeEdge));
        QVERIFY(modeButton(c, kRowEdge)->isChecked());
    }

    void tabKeysGoRoundTheTabs()
    {
        TestWindow w = activeWindow();
        const QTabBar* tabs = w.controller->widgets().m_tabView;
        QCOMPARE(tabs->currentIndex(), 0);
        for (int expected : {1, 2, 0, 1}) {
            QTest::keyClick(w.window.get(), Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(tabs->currentIndex(), expected);
        }
        for (int expected : {0, 2, 1}) {
            QTest::keyClick(w.window.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(tabs->currentIndex(), expected);
        }
    }

    void undoAndRedoKeys()
    {
        TestWindow w = activeWindow();
        RootViewController* c = w.controller;
        c->widgets().m_sliderColorModeColorNumber->setValue(5);
        QCoreApplication::processEvents();
        QVERIFY(c->widgets().m_menuItemUndo->isEnabled());
        QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(c->settings().colorModeColorNumber, kColorModeColorNumber.defaultValue);
        QVERIFY(!c->widgets().m_menuItemUndo->isEnabled());
        QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(c->settings().colorModeColorNumber, 5);
        QCOMPARE(c->engine()->m_nColorModeColorNumber, 5);
    }

    // Every label of a setting and every menu has its own letter; Alt and a label's letter puts the
    // keyboard in its value box.
    void mnemonicsAreOwnLettersAndReachTheControls()
    {
        TestWindow w = activeWindow();
        const MainWindowWidgets& ui = w.controller->widgets();
        QString letters;
        for (const QMenu* menu : {ui.m_menuFile, ui.m_menuEdit, ui.m_menuView, ui.m_menuHelp})
            letters += mnemonicOf(menu->title());
        const QList<QLabel*> labels
            = {ui.m_labelPreset,    ui.m_labelThreshold, ui.m_labelColorNumber, ui.m_labelSmoothRadius,
               ui.m_labelPalette,   ui.m_labelCutoff,    ui.m_labelSpeckle,     ui.m_labelCorners,
               ui.m_labelTolerance, ui.m_labelPrecision, ui.m_labelDetail};
        for (const QLabel* label : labels) {
            QVERIFY2(label->buddy(), qPrintable(label->text()));
            letters += mnemonicOf(label->text());
        }
        QVERIFY(!letters.contains(QChar()));
        for (QChar letter : letters)
            QCOMPARE(letters.count(letter), 1);

        ui.m_buttonAdvanced->setChecked(true);
        for (const QLabel* label : {ui.m_labelThreshold, ui.m_labelSpeckle, ui.m_labelCorners}) {
            const QChar letter = mnemonicOf(label->text()).toUpper();
            QTest::keyClick(w.window.get(), Qt::Key(letter.unicode()), Qt::AltModifier);
            QVERIFY2(label->buddy()->hasFocus(), qPrintable(label->text()));
        }
    }

    // Off, the tab chosen stays through a change and its trace, and the views take the newest pictures
    // all the same; on, the tabs follow the work as they always did. The choice is remembered.
    void followTheWork_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("shown");
        QTest::newRow("on: Result once drawn") << true << 0 << 2;
        QTest::newRow("off: Original stays") << false << 0 << 0;
        QTest::newRow("off: Preview stays") << false << 1 << 1;
    }
    void followTheWork()
    {
        QFETCH(bool, follow);
        QFETCH(int, chosen);
        QFETCH(int, shown);
        {
            TestWindow w = makeTestWindow();
            QVERIFY(w.controller->followsWork());
            w.controller->widgets().m_menuItemFollowWork->trigger();
            QVERIFY(!w.controller->followsWork());
            if (follow)
                w.controller->widgets().m_menuItemFollowWork->trigger();
        }
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QCOMPARE(c->followsWork(), follow);
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(traceNow(c));
        const std::vector<TraceResult>* before = &c->deliveredResults();
        const qint64 previewBefore = c->widgets().m_previewImageView->image().cacheKey();
        c->widgets().m_tabView->setCurrentIndex(chosen);
        c->widgets().m_sliderEdgeModeLowThreshold->setValue(90);
        QVERIFY(traceNow(c));
        if (follow)
            QTRY_COMPARE(c->widgets().m_tabView->currentIndex(), shown);
        QCOMPARE(c->widgets().m_tabView->currentIndex(), shown);
        QVERIFY(&c->deliveredResults() != before);
        QVERIFY(c->widgets().m_previewImageView->image().cacheKey() != previewBefore);
        QCOMPARE(c->engine()->m_nEdgeModeLowThreshold, 90);
    }

    // A new image clears the result: on, the tabs follow its reading and preview; off, the Result tab chosen
    // stays and shows the new image's result once traced.
    void newImageFollowsTheWorkOrStays_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::addColumn<int>("shown");
        QTest::newRow("on: the new preview") << true << 1;
        QTest::newRow("off: Result stays") << false << 2;
    }
    void newImageFollowsTheWorkOrStays()
    {
        QFETCH(bool, follow);
        QFETCH(int, shown);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        if (!follow)
            c->widgets().m_menuItemFollowWork->trigger();
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(traceNow(c));
        c->widgets().m_tabView->setCurrentIndex(2);
        const QString second = writeFixture(m_dir, QStringLiteral("second.png"), shapesImage(80, 60));
        QVERIFY(importAndWaitForPreview(c, second));
        QCOMPARE(c->widgets().m_tabView->currentIndex(), shown);
    }
};

QTEST_MAIN(KeysTest)
#include "app_keys_test.moc"
