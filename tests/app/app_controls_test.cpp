// The window's controls: the mode buttons and Gray, slider and spin box pairs, texts in English and
// German, tooltips and fonts, the smallest window, the title, and the settings remembered, refused
// and reset.
#include "AppTestSupport.h"
#include "ExportOptions.h"
#include "CIRespondMouseView.h"
#include "RootViewController.h"
#include "TraceParameters.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

// Drives real main windows under Qt Test and compares what the widgets show with the controller's
// settings and with QSettings. A test builds its own window with makeTestWindow, acts on a widget
// or calls a controller method, and reads the outcome back. Qt Test calls initTestCase once and
// init before every test function and data row, so stored settings do not leak from one test into
// the next. Two tests use that store on purpose: one builds a second window to read what the first
// left, the other plants bad values before the window is made. Tests that import a picture share
// the fixture whose path is in m_shapes.
class ControlsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // A member, so that it outlives setUpDesktopTest, which can only take it by reference because
    // a QObject cannot be copied.
    QTranslator m_translator;
    // Path of the fixture picture, empty until initTestCase has written it into m_dir.
    QString m_shapes;

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
    }
    void init() { resetSettings(); }

    void modeFollowsRadioAndGray_data()
    {
        QTest::addColumn<bool>("gray");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("mode");
        // Gray matters only for row 1, where it decides between 5 and 4. Row 0 gives 2 even with
        // Gray on, and row 7 matches no mode, so the 2 a new window starts with stays.
        QTest::newRow("Color with Gray") << true << 1 << 5;
        QTest::newRow("Color without Gray") << false << 1 << 4;
        QTest::newRow("Edge whatever Gray says") << true << 0 << 2;
        QTest::newRow("unknown row keeps the mode") << false << 7 << 2;
    }
    void modeFollowsRadioAndGray()
    {
        QFETCH(bool, gray);
        QFETCH(int, row);
        QFETCH(int, mode);
        TestWindow w = makeTestWindow();
        // Gray is set before the row is chosen, so matrixAction is the last call to decide the
        // mode.
        w.controller->setBGray(gray);
        w.controller->matrixAction(row);
        QCOMPARE(w.controller->settings().traceType, mode);
    }

    void uncheckingGrayInColorModeGivesFour()
    {
        TestWindow w = makeTestWindow();
        // The window starts in mode 2 with Gray unticked. Ticking it moves straight to 5, colour
        // with Gray, without a mode button being pressed; unticking goes to 4 and not back to 2.
        w.controller->widgets().m_buttonCheckBoxGray->click();
        QCOMPARE(w.controller->settings().traceType, 5);
        w.controller->widgets().m_buttonCheckBoxGray->click();
        QVERIFY(!w.controller->bGray());
        QCOMPARE(w.controller->settings().traceType, 4);
    }

    // At its smallest the window still gives every control the room it needs, inside the window,
    // shows every tab and leaves room for the picture, in every mode and with the Advanced panel open.
    void smallestWindowKeepsEveryControlUsable()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        c->widgets().m_buttonAdvanced->click();
        for (int row : {kRowEdge, kRowColor, kRowBlackWhite, kRowLineArt, kRowPixelArt}) {
            modeButton(c, row)->click();
            // Qt holds a window at its minimum size, so asking for 1 by 1 yields the smallest one
            // allowed. The events are processed before measuring so that the layout has been
            // applied, and the width check shows that a minimum is in force.
            w.window->resize(1, 1);
            QCoreApplication::processEvents();
            QVERIFY(w.window->width() > 1);
            const QRect inside = w.window->rect();
            // A tab bar that is too narrow scrolls its tabs, and a tab's rectangle then reaches
            // outside the bar's own.
            for (int tab = 0; tab < c->widgets().m_tabView->count(); ++tab)
                QVERIFY(c->widgets().m_tabView->rect().contains(c->widgets().m_tabView->tabRect(tab)));
            QVERIFY(c->widgets().m_respondMouseView->width() >= 320
                    && c->widgets().m_respondMouseView->height() >= 240);
            for (QWidget* control : w.window->findChildren<QWidget*>()) {
                const auto* button = qobject_cast<QAbstractButton*>(control);
                const auto* label = qobject_cast<QLabel*>(control);
                // Buttons and labels count only when they carry text, which leaves out icon-only
                // buttons and empty labels. Sliders and spin boxes always count.
                const bool isControl = (button && !button->text().isEmpty()) || (label && !label->text().isEmpty())
                    || qobject_cast<QSlider*>(control) || qobject_cast<QAbstractSpinBox*>(control);
                // Controls hidden in the current mode are skipped, since they need no room there.
                if (!isControl || !control->isVisibleTo(w.window.get()))
                    continue;
                const QSize need = control->minimumSizeHint();
                QVERIFY2(control->width() >= need.width() && control->height() >= need.height(),
                         qPrintable(control->objectName() + QLatin1Char(' ') + control->metaObject()->className()));
                // A widget's geometry is relative to its parent, so its corner is mapped to the
                // window first. This catches a control that is large enough but sticks out of the
                // window.
                const QRect at(control->mapTo(w.window.get(), QPoint(0, 0)), control->size());
                QVERIFY2(inside.contains(at), qPrintable(control->metaObject()->className()));
            }
        }
    }

    void germanTranslationIsUsed()
    {
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(":/i18n/quillmark_de.qm")));
        // Qt searches the translator installed last first, so German takes precedence over any
        // installed earlier.
        qApp->installTranslator(&german);
        TestWindow w = makeTestWindow();
        // Removed as soon as the window exists, so the texts checked below must have been set
        // while the window was being made. It also keeps German out of the tests that follow.
        qApp->removeTranslator(&german);
        QCOMPARE(w.controller->widgets().m_tabView->tabText(1), QStringLiteral("Vorschau"));
        QCOMPARE(w.controller->widgets().m_buttonCheckBoxStackScan->text(), QStringLiteral("Stapeln"));
        QCOMPARE(w.window->windowTitle(), QStringLiteral("Quillmark"));
        // The newer controls too, with the numbers of a text put into its German form. Menus and
        // labels carry a mnemonic, which is no part of the text read.
        QCOMPARE(w.controller->widgets().m_buttonStop->text(), QStringLiteral("Anhalten"));
        QCOMPARE(w.controller->widgets().m_menuHelp->title().remove(QLatin1Char('&')), QStringLiteral("Hilfe"));
        QCOMPARE(w.controller->widgets().m_menuEdit->title().remove(QLatin1Char('&')), QStringLiteral("Bearbeiten"));
        QCOMPARE(w.controller->widgets().m_menuItemPaste->text(), QStringLiteral("Einfügen"));
        QCOMPARE(w.controller->widgets().m_menuRecent->title(), QStringLiteral("Zuletzt geöffnet"));
        QCOMPARE(w.controller->exportPanel()->options()->realSize()->text(), QStringLiteral("Echte Größe"));
        QCOMPARE(w.controller->widgets().m_buttonCheckBoxKeepTransparency->text(),
                 QStringLiteral("Transparenz erhalten"));
        QCOMPARE(w.controller->widgets().m_buttonReset->text(), QStringLiteral("Zurücksetzen"));
        QCOMPARE(w.controller->widgets().m_sliderSpeckleLimit->toolTip(),
                 QStringLiteral("Verwirft Umrisse, die so viele Pixel oder weniger einschließen (0-1000, Standard 2)"));
        // The sizes are cut to whole pixels, not rounded: 640.9 shows as 640, where rounding would
        // give 641.
        w.controller->updateImageInfo(640.9, 480.2);
        QCOMPARE(w.controller->widgets().m_imageInfoLabel->text(), QStringLiteral("Width:640 Height:480"));
    }

    void englishTextsWithoutTranslation()
    {
        TestWindow w = makeTestWindow();
        QCOMPARE(w.controller->widgets().m_tabView->tabText(0), QStringLiteral("Original"));
        // The label's mnemonic is no part of the text read.
        QCOMPARE(w.controller->widgets().m_buttonImport->text(), QStringLiteral("Import an Image"));
        QCOMPARE(w.controller->widgets().m_labelColorNumber->text().remove(QLatin1Char('&')),
                 QStringLiteral("Color Number:"));
        QVERIFY(w.controller->widgets().m_processStateLabel->text().isEmpty());
    }

    void settingsAreRememberedBetweenRuns()
    {
        {
            // The first window lives in its own block and is gone before the second is built.
            // Nothing waits for the delayed store here, so the changes must have reached the
            // settings by the time the window is destroyed.
            TestWindow w = makeTestWindow();
            RootViewController* c = w.controller;
            c->widgets().m_buttonCheckBoxGray->click();
            // Stacking starts ticked, so this click turns it off, and the second window must come
            // up with it off.
            c->widgets().m_buttonCheckBoxStackScan->click();
            c->widgets().m_sliderEdgeModeLowThreshold->setValue(33);
            c->matrixAction(1);
            QCOMPARE(c->settings().traceType, 5);
        }
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QCOMPARE(c->settings().traceType, 5);
        QVERIFY(c->bGray());
        QVERIFY(!c->settings().scanStack);
        QCOMPARE(c->settings().edgeModeLowThreshold, 33);
        QCOMPARE(c->widgets().m_spinEdgeModeLowThreshold->value(), 33);
        QVERIFY(c->widgets().m_buttonCheckBoxGray->isChecked());
        QVERIFY(!c->widgets().m_buttonCheckBoxStackScan->isChecked());
    }

    // The settings are written once, a moment after the last of a slider's steps, not at each step.
    void settingsAreStoredAfterTheLastChange()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        for (int value : {20, 21, 22})
            c->widgets().m_sliderEdgeModeLowThreshold->setValue(value);
        // After three quick steps the timer is still pending and the key is absent, which holds
        // only because init cleared the settings. The stored value then becomes 22, the last of
        // 20, 21 and 22.
        QVERIFY(storeSettingsTimer(c).isActive());
        QVERIFY(!QSettings().contains(QStringLiteral("EdgeModeLowThreshold")));
        QTRY_COMPARE(QSettings().value(QStringLiteral("EdgeModeLowThreshold")).toInt(), 22);
    }

    void storedValuesOutsideTheRangesAreRefused()
    {
        QSettings settings;
        // Written before the window is made, because it reads them as it starts. Mode 3 is not
        // accepted and becomes 2, 9999 is brought down to 255, the end of the range, and a text
        // that is no number gives 8 instead of the 0 of a failed conversion.
        settings.setValue(QStringLiteral("Mode"), 3);
        settings.setValue(QStringLiteral("EdgeModeLowThreshold"), 9999);
        settings.setValue(QStringLiteral("ColorModeColorNumber"), QStringLiteral("many"));
        settings.sync();
        TestWindow w = makeTestWindow();
        QCOMPARE(w.controller->settings().traceType, 2);
        QCOMPARE(w.controller->settings().edgeModeLowThreshold, 255);
        QCOMPARE(w.controller->settings().colorModeColorNumber, 8);
    }

    void resetReturnsEverySettingToItsDefault()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        // Stopped so that the timer being active at the end of the test means it was started
        // again.
        startVectorTimer(c).stop();
        c->widgets().m_buttonCheckBoxGray->click();
        c->widgets().m_buttonCheckBoxStackScan->click();
        c->widgets().m_sliderEdgeModeLowThreshold->setValue(12);
        c->matrixAction(1);
        // Recording begins after the import and the changes, so the states of the first preview
        // are not counted.
        auto states = recordStates(c);
        c->widgets().m_buttonReset->click();
        QCOMPARE(c->settings().traceType, kTraceTypeDefault);
        QCOMPARE(c->settings().edgeModeLowThreshold, kEdgeModeLowThreshold.defaultValue);
        QCOMPARE(c->settings().colorModeColorNumber, kColorModeColorNumber.defaultValue);
        QCOMPARE(c->settings().colorModeSmoothPara, kColorModeSmoothPara.defaultValue);
        QVERIFY(!c->bGray());
        QCOMPARE(c->settings().scanStack, kScanStackDefault);
        QCOMPARE(c->widgets().m_spinEdgeModeLowThreshold->value(), kEdgeModeLowThreshold.defaultValue);
        QVERIFY(!c->widgets().m_buttonCheckBoxGray->isChecked());
        // Compared without waiting: Reset has to write the defaults at once and not leave them to
        // the delayed store.
        QCOMPARE(QSettings().value(QStringLiteral("EdgeModeLowThreshold")).toInt(), kEdgeModeLowThreshold.defaultValue);
        QCOMPARE(QSettings().value(QStringLiteral("Mode")).toInt(), kTraceTypeDefault);
        // The engine runs the preview and trace sequence with the defaults.
        QVERIFY(QTest::qWaitFor([&] { return startVectorTimer(c).isActive(); }, 20000));
        QVERIFY(countCode(*states, 1) >= 1);
    }

    void titleNamesTheImportedFile()
    {
        TestWindow w = makeTestWindow();
        QCOMPARE(w.window->windowTitle(), QStringLiteral("Quillmark"));
        QVERIFY(importAndWait(w.controller, m_shapes));
        // The title carries the file name with its extension but not its folder.
        QCOMPARE(w.window->windowTitle(), QStringLiteral("shapes.png — Quillmark"));
        // A file that cannot be read leaves the title of the image shown.
        QVERIFY(!importAndWait(w.controller, m_dir.filePath(QStringLiteral("absent.png"))));
        QCOMPARE(w.window->windowTitle(), QStringLiteral("shapes.png — Quillmark"));
        const QString about = RootViewController::aboutText();
        QVERIFY(about.contains(QCoreApplication::applicationVersion()));
        QVERIFY(about.contains(QStringLiteral("vector graphics")));
        QVERIFY(about.contains(QStringLiteral("Licence")));
    }

    void sliderAndSpinBoxShowOneValue()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QCOMPARE(c->widgets().m_spinEdgeModeLowThreshold->value(), 60);
        // Both ends must agree, or one widget would clamp a value the other accepts and the pair
        // would show two numbers.
        QCOMPARE(c->widgets().m_spinEdgeModeLowThreshold->minimum(),
                 c->widgets().m_sliderEdgeModeLowThreshold->minimum());
        QCOMPARE(c->widgets().m_spinEdgeModeLowThreshold->maximum(),
                 c->widgets().m_sliderEdgeModeLowThreshold->maximum());
        // The pair is driven from both sides, 1 through the spin box and 255 through the slider,
        // and the setting must follow each time.
        c->widgets().m_spinEdgeModeLowThreshold->setValue(1);
        QCOMPARE(c->widgets().m_sliderEdgeModeLowThreshold->value(), 1);
        QCOMPARE(c->settings().edgeModeLowThreshold, 1);
        c->widgets().m_sliderEdgeModeLowThreshold->setValue(255);
        QCOMPARE(c->widgets().m_spinEdgeModeLowThreshold->value(), 255);
        QCOMPARE(c->settings().edgeModeLowThreshold, 255);
    }

    void everyControlHasATooltipAndOneFont()
    {
        TestWindow w = makeTestWindow();
        const QFont font = w.controller->widgets().m_labelColorNumber->font();
        for (QWidget* control : w.window->centralWidget()->findChildren<QWidget*>()) {
            if (qobject_cast<QTabBar*>(control->parentWidget()))
                continue; // the tab bar's own scroll buttons
            // The controls of the window itself, not those of a pop-up such as a combo box's list.
            if (control->window() == w.window.get()
                && (qobject_cast<QAbstractButton*>(control) || qobject_cast<QAbstractSlider*>(control)
                    || qobject_cast<QAbstractSpinBox*>(control))) {
                QVERIFY2(!control->toolTip().isEmpty(),
                         qPrintable(control->objectName() + control->metaObject()->className()));
            }
            // This check stands outside the window condition above, so labels and buttons inside
            // pop-ups must have the common font too.
            if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control))
                QCOMPARE(control->font(), font);
        }
        // Ties the common font to the application's; the loop alone would accept any font shared
        // by all.
        QCOMPARE(w.controller->widgets().m_buttonCheckBoxStackScan->font(), QApplication::font());
    }
};

// Generates main with a QApplication. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(ControlsTest)
#include "app_controls_test.moc"
