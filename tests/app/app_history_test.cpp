// Undo and redo over the settings: each step a whole settings state (a drag one step, a preset one
// step), restored in every control and in the engine, with the pictures of recent states shown again
// at once without a preview or a trace; and the settings only the trace reads, which trace the
// preview the engine holds again without a new one.
#include "AppTestSupport.h"
#include "CIImageView.h"
#include "RootViewController.h"
#include "SettingsHistory.h"
#include "engine/EngineState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMainWindow>
#include <QSignalSpy>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {
using ControllerStep = std::function<void(RootViewController*)>;

// The values the engine holds, as a settings record.
TraceSettings engineSettings(const TraceImageEngine* e)
{
    TraceSettings s;
    s.traceType = e->m_traceType;
    s.edgeModeLowThreshold = e->m_nEdgeModeLowThreshold;
    s.colorModeSmoothPara = e->m_nColorModeSmoothPara;
    s.colorModeColorNumber = e->m_nColorModeColorNumber;
    s.scanStack = e->m_bScanStack;
    s.blackWhiteCutoff = e->m_nBlackWhiteCutoff;
    s.keepTransparency = e->m_bKeepTransparency;
    s.removeBackground = e->m_bRemoveBackground;
    s.speckleLimit = e->m_nSpeckleLimit;
    s.cornerThreshold = e->m_dCornerThreshold;
    s.curveTolerance = e->m_dCurveTolerance;
    s.precision = e->m_nPrecision;
    s.detail = e->m_nDetail;
    s.palette = e->m_palette;
    return s;
}

// Whether the controls a person sees show state.
bool controlsShow(const RootViewController* c, const SettingsState& state)
{
    const MainWindowWidgets& ui = c->widgets();
    const TraceSettings& s = state.settings;
    return ui.m_sliderEdgeModeLowThreshold->value() == s.edgeModeLowThreshold
        && ui.m_sliderColorModeColorNumber->value() == s.colorModeColorNumber
        && ui.m_sliderColorModeSmoothPara->value() == s.colorModeSmoothPara
        && ui.m_buttonCheckBoxGray->isChecked() == state.gray
        && ui.m_sliderBlackWhiteCutoff->value() == state.manualCutoff
        && ui.m_buttonCheckBoxCutoffAuto->isChecked() == (s.blackWhiteCutoff == kBlackWhiteCutoffAuto)
        && ui.m_sliderSpeckleLimit->value() == s.speckleLimit && ui.m_spinCornerThreshold->value() == s.cornerThreshold
        && ui.m_spinCurveTolerance->value() == s.curveTolerance && ui.m_sliderPrecision->value() == s.precision
        && ui.m_sliderDetail->value() == s.detail && ui.paletteChoice() == s.palette.kind
        && modeButton(c, kRowColor)->isChecked() == (s.traceType == kModeColor || s.traceType == kModeColorGray)
        && modeButton(c, kRowPixelArt)->isChecked() == (s.traceType == kModePixel);
}

// Starts the pending trace (after the preview under way, if one is) and waits until its result has
// been taken over.
bool traceNow(RootViewController* c)
{
    if (!QTest::qWaitFor([c] { return startVectorTimer(c).isActive(); }, 10000))
        return false;
    const auto states = recordStates(c);
    startVectorTimer(c).stop();
    c->startVector();
    return QTest::qWaitFor([&] { return countCode(*states, kStateTraceEnds) > 0; }, 20000);
}

// A slider moved by a person: pressed, dragged over several values, let go.
void drag(QSlider* slider, std::initializer_list<int> positions)
{
    slider->setSliderDown(true);
    for (int position : positions)
        slider->setSliderPosition(position);
    slider->setSliderDown(false);
}

// What the window shows at one step of a session.
struct Seen {
    SettingsState state;
    const std::vector<TraceResult>* result = nullptr;
    qint64 preview = 0;
};

Seen seen(const RootViewController* c)
{
    return {c->settingsState(), &c->deliveredResults(), c->widgets().m_previewImageView->image().cacheKey()};
}

StatePictures picturesOfBytes(int width)
{
    QImage preview(width, 1, QImage::Format_RGBA8888);
    preview.fill(Qt::white);
    return {preview, std::make_shared<std::vector<TraceResult>>()};
}

TraceSettings settingsWithThreshold(int32_t threshold)
{
    TraceSettings s;
    s.edgeModeLowThreshold = threshold;
    return s;
}
} // namespace

class HistoryTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    QString m_shapes;
    QString m_other;

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
        m_other = writeFixture(m_dir, QStringLiteral("other.png"), shapesImage(80, 60));
    }
    void init() { resetSettings(); }

    // Every kind of change is one step; going back restores the controls, the engine and the pictures
    // of each state, with no preview and no trace; going forward again does the same.
    void undoAndRedoRestoreEveryState()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(traceNow(c));
        const std::vector<std::pair<const char*, ControllerStep>> steps = {
            {"threshold dragged",
             [](RootViewController* c) {
                 drag(c->widgets().m_sliderEdgeModeLowThreshold, {20, 50, 90});
             }},
            {"Color mode", [](RootViewController* c) { modeButton(c, kRowColor)->click(); }},
            {"colours typed", [](RootViewController* c) { c->widgets().m_spinColorModeColorNumber->setValue(3); }},
            {"Gray", [](RootViewController* c) { c->widgets().m_buttonCheckBoxGray->click(); }},
            {"speckle, traced again only",
             [](RootViewController* c) { c->widgets().m_sliderSpeckleLimit->setValue(40); }},
            {"preset", [](RootViewController* c) { c->choosePreset(1); }},
            {"Pixel art with its precision", [](RootViewController* c) { modeButton(c, kRowPixelArt)->click(); }},
        };
        QList<Seen> session{seen(c)};
        for (const auto& [name, step] : steps) {
            step(c);
            QVERIFY2(traceNow(c), name);
            session << seen(c);
            QVERIFY2(!(session.back().state == session[session.size() - 2].state), name);
        }
        const auto states = recordStates(c);
        const auto check = [&](int at) {
            const Seen& expected = session[at];
            const char* name = at == 0 ? "start" : steps[static_cast<size_t>(at - 1)].first;
            QVERIFY2(c->settingsState() == expected.state, name);
            QVERIFY2(engineSettings(c->engine()) == expected.state.settings, name);
            QVERIFY2(controlsShow(c, expected.state), name);
            // The kept result is taken over once drawn, and the end state with it.
            QTRY_VERIFY2(&c->deliveredResults() == expected.result, name);
            QCOMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Image vectorization completed."));
            QVERIFY2(c->widgets().m_previewImageView->image().cacheKey() == expected.preview, name);
            QVERIFY2(!startVectorTimer(c).isActive(), name);
        };
        for (int at = static_cast<int>(session.size()) - 2; at >= 0; --at) {
            c->widgets().m_menuItemUndo->trigger();
            check(at);
        }
        QVERIFY(!c->widgets().m_menuItemUndo->isEnabled());
        c->widgets().m_menuItemUndo->trigger();
        check(0);
        for (int at = 1; at < session.size(); ++at) {
            c->widgets().m_menuItemRedo->trigger();
            check(at);
        }
        QVERIFY(!c->widgets().m_menuItemRedo->isEnabled());
        QCoreApplication::processEvents();
        QCOMPARE(countCode(*states, kStatePreviewBegins), 0);
        QCOMPARE(countCode(*states, kStateTraceBegins), 0);
    }

    // A drag, a typed number and the steps of one moment are each one step; a change after an undo
    // drops the steps undone.
    void oneStepPerChange()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        const int start = c->settings().edgeModeLowThreshold;
        drag(c->widgets().m_sliderEdgeModeLowThreshold, {start + 5, start + 10, start + 20});
        QCoreApplication::processEvents();
        QCOMPARE(c->settings().edgeModeLowThreshold, start + 20);
        modeButton(c, kRowPixelArt)->click();
        QCoreApplication::processEvents();
        QCOMPARE(c->settings().precision, kPixelImpliedPrecision);
        c->undoSettings();
        QCOMPARE(c->settings().traceType, int(kModeEdge));
        QCOMPARE(c->settings().precision, kPrecision.defaultValue);
        QCOMPARE(c->settings().edgeModeLowThreshold, start + 20);
        c->undoSettings();
        QCOMPARE(c->settings().edgeModeLowThreshold, start);
        QVERIFY(!c->settingsHistory().canUndo());
        // Without an image the engine holds the values all the same.
        QCOMPARE(c->engine()->m_nEdgeModeLowThreshold, start);
        c->redoSettings();
        QCOMPARE(c->settings().edgeModeLowThreshold, start + 20);
        c->widgets().m_spinColorModeColorNumber->setValue(7);
        QCoreApplication::processEvents();
        QVERIFY(!c->settingsHistory().canRedo());
        c->redoSettings();
        QCOMPARE(c->settings().colorModeColorNumber, 7);
        c->widgets().m_spinColorModeColorNumber->setValue(9);
        // The change not yet recorded is undone first.
        c->undoSettings();
        QCOMPARE(c->settings().colorModeColorNumber, 7);
        QCOMPARE(c->settings().edgeModeLowThreshold, start + 20);
    }

    // The pictures belong to the image: after a new one, going back previews and traces again.
    void anotherImageTracesAgain()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(traceNow(c));
        c->widgets().m_sliderEdgeModeLowThreshold->setValue(90);
        QVERIFY(traceNow(c));
        QVERIFY(importAndWaitForPreview(c, m_other));
        QVERIFY(traceNow(c));
        const auto states = recordStates(c);
        c->undoSettings();
        QVERIFY(traceNow(c));
        QCOMPARE(countCode(*states, kStatePreviewBegins), 1);
        QCOMPARE(c->engine()->m_nEdgeModeLowThreshold, kEdgeModeLowThreshold.defaultValue);
        QCOMPARE(c->traceImageRecord().nWidth, 80);
    }

    // Speckle, corners, tolerance and precision trace the held preview again: no preview runs, the
    // trace does, with the new value.
    void traceOnlySettingsStartNoPreview_data()
    {
        QTest::addColumn<ControllerStep>("change");
        QTest::addColumn<int>("mode");
        QTest::newRow("speckle") << ControllerStep([](RootViewController* c) {
            c->widgets().m_sliderSpeckleLimit->setValue(300);
        }) << int(kRowEdge);
        QTest::newRow("corners") << ControllerStep([](RootViewController* c) {
            c->widgets().m_spinCornerThreshold->setValue(0.0);
        }) << int(kRowColor);
        QTest::newRow("tolerance") << ControllerStep([](RootViewController* c) {
            c->widgets().m_spinCurveTolerance->setValue(0.0);
        }) << int(kRowBlackWhite);
        QTest::newRow("precision") << ControllerStep([](RootViewController* c) {
            c->widgets().m_sliderPrecision->setValue(2);
        }) << int(kRowLineArt);
    }
    void traceOnlySettingsStartNoPreview()
    {
        QFETCH(ControllerStep, change);
        QFETCH(int, mode);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        modeButton(c, mode)->click();
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(traceNow(c));
        const std::vector<TraceResult>* before = &c->deliveredResults();
        const auto states = recordStates(c);
        change(c);
        QVERIFY(startVectorTimer(c).isActive());
        QVERIFY(traceNow(c));
        QCOMPARE(countCode(*states, kStatePreviewBegins), 0);
        QCOMPARE(countCode(*states, kStateTraceBegins), 1);
        QVERIFY(&c->deliveredResults() != before);
        QVERIFY(engineSettings(c->engine()) == c->settings());
        QCOMPARE(c->resultPrecision(), c->settings().precision);
    }

    // A preview stopped, under way or made for other settings is no picture to trace again.
    void traceOnlySettingsPreviewWhenNothingIsHeld_data()
    {
        QTest::addColumn<ControllerStep>("before");
        QTest::newRow("after Stop") << ControllerStep([](RootViewController* c) { c->stopProcessing(); });
        QTest::newRow("while a preview is asked for")
            << ControllerStep([](RootViewController* c) { c->widgets().m_sliderEdgeModeLowThreshold->setValue(77); });
        QTest::newRow("after a kept state came back") << ControllerStep([](RootViewController* c) {
            c->widgets().m_sliderEdgeModeLowThreshold->setValue(77);
            QVERIFY(traceNow(c));
            c->undoSettings();
        });
    }
    void traceOnlySettingsPreviewWhenNothingIsHeld()
    {
        QFETCH(ControllerStep, before);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(traceNow(c));
        before(c);
        const auto states = recordStates(c);
        c->widgets().m_sliderSpeckleLimit->setValue(300);
        QVERIFY(traceNow(c));
        QVERIFY(countCode(*states, kStatePreviewBegins) >= 1);
        QVERIFY(engineSettings(c->engine()) == c->settings());
    }

    // The history itself: steps, the branch dropped, and pictures within the budget, oldest out first.
    void historyStepsAndBudget()
    {
        SettingsHistory history(1000);
        SettingsState a;
        SettingsState b = a;
        b.settings.edgeModeLowThreshold = 10;
        SettingsState c = a;
        c.gray = true;
        history.reset(a);
        QVERIFY(!history.record(a));
        QVERIFY(history.record(b));
        QVERIFY(history.record(c));
        QVERIFY(*history.undo() == b);
        QVERIFY(history.record(a));
        QVERIFY(!history.canRedo());
        QVERIFY(*history.undo() == b);
        QVERIFY(*history.undo() == a);
        QCOMPARE(history.undo(), nullptr);

        // 100 pixels are 400 bytes: two fit, a third pushes the oldest out.
        for (int32_t t : {1, 2, 3})
            history.keepPictures(settingsWithThreshold(t), picturesOfBytes(100));
        QCOMPARE(history.picturesOf(settingsWithThreshold(1)), nullptr);
        QVERIFY(history.picturesOf(settingsWithThreshold(2)));
        QVERIFY(history.picturesOf(settingsWithThreshold(3)));
        QVERIFY(history.pictureBytes() <= 1000);
        // Kept again for the same settings: replaced, not doubled.
        history.keepPictures(settingsWithThreshold(2), picturesOfBytes(100));
        QVERIFY(history.picturesOf(settingsWithThreshold(3)));
        QCOMPARE(history.pictureBytes(), 2 * SettingsHistory::bytesOf(picturesOfBytes(100)));
        // Larger than the whole budget: not kept, and nothing else goes for it.
        history.keepPictures(settingsWithThreshold(4), picturesOfBytes(300));
        QCOMPARE(history.picturesOf(settingsWithThreshold(4)), nullptr);
        QVERIFY(history.picturesOf(settingsWithThreshold(2)));
        history.forgetPictures();
        QCOMPARE(history.picturesOf(settingsWithThreshold(2)), nullptr);
        QCOMPARE(history.pictureBytes(), size_t(0));
    }
};

QTEST_MAIN(HistoryTest)
#include "app_history_test.moc"
