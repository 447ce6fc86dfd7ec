// The window's tracing options: the Black and White and Line art modes with their cutoff, Keep
// transparency, Remove background, the Advanced panel, their Reset and storage, and the result counts.
#include "AppTestSupport.h"
#include "EngineCallbacks.h"
#include "RootViewController.h"
#include "TraceParameters.h"
#include "engine/EngineState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <thread>

using ControllerStep = std::function<void(RootViewController*)>;
using EngineCheck = std::function<bool(const TraceImageEngine*)>;
// QFETCH and addColumn pass values through Qt's metatype system, which knows neither a
// std::function nor a vector of results until it is declared here. The declarations stand at
// global scope, outside the unnamed namespace, because the macro specialises a Qt template.
Q_DECLARE_METATYPE(ControllerStep)
Q_DECLARE_METATYPE(EngineCheck)
Q_DECLARE_METATYPE(std::vector<TraceResult>)

namespace {
// A path of the given segment types (1 starts it); the points do not matter for the counts.
TracePath pathOf(std::initializer_list<int> types)
{
    // Each type makes one curve, so {1, 2, 3} gives a path of three curves: the start and two
    // segments. All curves get the same three points.
    TracePath path;
    for (int type : types) {
        TraceCurve curve;
        curve.nType = type;
        curve.pt1 = {2, 2};
        curve.pt2 = {10, 4};
        curve.pt3 = {12, 12};
        path.curves.push_back(curve);
    }
    return path;
}

// A layer of filled outlines, or of strokes when stroked is true; only a stroked layer is given a
// line width. An empty list gives a layer with no paths, which still counts as a layer.
TraceResult layerOf(std::initializer_list<TracePath> paths, bool stroked = false)
{
    TraceResult layer;
    layer.paths = paths;
    layer.bStroked = stroked;
    if (stroked)
        layer.fLineWidth = 2.0f;
    return layer;
}

// Posts the results from a second thread, as a worker would. The join keeps results alive for the
// lambda, which holds only a reference. On return the posting is done, but the window may not have
// handled it yet, so callers poll for its effect.
void deliverFromWorker(const std::vector<TraceResult>& results)
{
    std::thread worker([&results] { PostVectorizationNotification(results); });
    worker.join();
}

// Every option away from its default, through the controls.
void changeEveryOption(RootViewController* c)
{
    // The boxes are toggled by clicks, so this must start from the default settings: a second call
    // would switch them back. Color comes first because Remove background is enabled in that mode,
    // and a click on a disabled button does nothing.
    modeButton(c, kRowColor)->click();
    c->widgets().m_buttonCheckBoxKeepTransparency->click();
    c->widgets().m_buttonCheckBoxRemoveBackground->click();
    // Auto starts checked, so this click turns it off and the cutoff of 90 set next is the one the
    // engine must hold.
    c->widgets().m_buttonCheckBoxCutoffAuto->click();
    c->widgets().m_sliderBlackWhiteCutoff->setValue(90);
    c->widgets().m_sliderSpeckleLimit->setValue(40);
    c->widgets().m_spinCornerThreshold->setValue(0.5);
    c->widgets().m_spinCurveTolerance->setValue(1.25);
    c->widgets().m_sliderDetail->setValue(2);
    // Set after the detail, because raising the detail can bring a precision of its own; in this
    // order 3 is the final value.
    c->widgets().m_spinPrecision->setValue(3);
    // Leaves the trace type at Black and White. Remove background is disabled in this mode, yet
    // its choice must stay on in the engine.
    modeButton(c, kRowBlackWhite)->click();
}

// The engine holds the options of changeEveryOption.
bool engineHoldsChangedOptions(const TraceImageEngine* e)
{
    // The doubles can be compared exactly: 0.5 and 1.25 have exact binary forms and fit in two
    // decimals. These numbers repeat those of changeEveryOption, so the two functions must change
    // together.
    return e->m_traceType == kModeBlackWhite && e->m_nBlackWhiteCutoff == 90 && e->m_bKeepTransparency
        && e->m_bRemoveBackground && e->m_nSpeckleLimit == 40 && e->m_dCornerThreshold == 0.5
        && e->m_dCurveTolerance == 1.25 && e->m_nPrecision == 3 && e->m_nDetail == 2;
}

bool engineHoldsDefaults(const TraceImageEngine* e)
{
    // Compares with the shared constants rather than with written numbers, so a changed default
    // needs no change here.
    return e->m_traceType == kTraceTypeDefault && e->m_nBlackWhiteCutoff == kBlackWhiteCutoff.defaultValue
        && e->m_bKeepTransparency == kKeepTransparencyDefault && e->m_bRemoveBackground == kRemoveBackgroundDefault
        && e->m_nSpeckleLimit == kSpeckleLimit.defaultValue && e->m_dCornerThreshold == kCornerThreshold.defaultValue
        && e->m_dCurveTolerance == kCurveTolerance.defaultValue && e->m_nPrecision == kPrecision.defaultValue
        && e->m_nDetail == kDetail.defaultValue;
}
} // namespace

// Drives the option controls of a real window and checks what reaches the engine, the stored
// settings and the result label. Qt Test runs initTestCase once, then init before each test
// function and each data row; a function ending in _data fills the table for the one it is named
// after. The cases build their own windows, and share only the temporary directory, the translator
// and the image fixture.
class OptionsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    // The path of the image written once in initTestCase, which the import steps of several cases
    // read.
    QString m_shapes;

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
    }
    // Options are stored as they are changed, so without this reset the choices of one row would
    // be loaded by the window of the next.
    void init() { resetSettings(); }

    // Each row pairs a step on the controls with a check on the engine. The test also looks the
    // row's name up in its list of trace-only changes, so a renamed row must be renamed there too.
    void controlReachesTheEngineAndRetraces_data()
    {
        QTest::addColumn<ControllerStep>("change");
        QTest::addColumn<EngineCheck>("reached");
        QTest::newRow("Black and White mode")
            << ControllerStep([](RootViewController* c) { modeButton(c, kRowBlackWhite)->click(); })
            << EngineCheck([](const TraceImageEngine* e) { return e->m_traceType == kModeBlackWhite; });
        QTest::newRow("Line art mode") << ControllerStep([](RootViewController* c) {
            modeButton(c, kRowLineArt)->click();
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_traceType == kModeCenterline; });
        // The slider is not moved here: 128 is the manual cutoff of a window with default
        // settings, which takes effect once Auto is off.
        QTest::newRow("Auto off gives the slider's cutoff") << ControllerStep([](RootViewController* c) {
            modeButton(c, kRowBlackWhite)->click();
            c->widgets().m_buttonCheckBoxCutoffAuto->click();
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_nBlackWhiteCutoff == 128; });
        QTest::newRow("cutoff typed in the spin box") << ControllerStep([](RootViewController* c) {
            modeButton(c, kRowLineArt)->click();
            c->widgets().m_buttonCheckBoxCutoffAuto->click();
            c->widgets().m_spinBlackWhiteCutoff->setValue(200);
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_nBlackWhiteCutoff == 200; });
        // The slider is moved to 30 between the two clicks, so the engine has a manual cutoff to
        // drop. The second click must replace it with the Auto value, not leave 30.
        QTest::newRow("Auto on again gives 0") << ControllerStep([](RootViewController* c) {
            modeButton(c, kRowBlackWhite)->click();
            c->widgets().m_buttonCheckBoxCutoffAuto->click();
            c->widgets().m_sliderBlackWhiteCutoff->setValue(30);
            c->widgets().m_buttonCheckBoxCutoffAuto->click();
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_nBlackWhiteCutoff == kBlackWhiteCutoffAuto; });
        QTest::newRow("Keep transparency") << ControllerStep([](RootViewController* c) {
            modeButton(c, kRowBlackWhite)->click();
            c->widgets().m_buttonCheckBoxKeepTransparency->click();
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_bKeepTransparency; });
        // Color is chosen first because the box is disabled in the other modes of the table below,
        // where a click would change nothing.
        QTest::newRow("Remove background") << ControllerStep([](RootViewController* c) {
            modeButton(c, kRowColor)->click();
            c->widgets().m_buttonCheckBoxRemoveBackground->click();
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_bRemoveBackground; });
        QTest::newRow("speckle slider") << ControllerStep([](RootViewController* c) {
            c->widgets().m_sliderSpeckleLimit->setValue(100);
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_nSpeckleLimit == 100; });
        QTest::newRow("speckle spin box")
            << ControllerStep([](RootViewController* c) { c->widgets().m_spinSpeckleLimit->setValue(0); })
            << EngineCheck([](const TraceImageEngine* e) { return e->m_nSpeckleLimit == 0; });
        QTest::newRow("corners") << ControllerStep([](RootViewController* c) {
            c->widgets().m_spinCornerThreshold->setValue(0.0);
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_dCornerThreshold == 0.0; });
        QTest::newRow("tolerance") << ControllerStep([](RootViewController* c) {
            c->widgets().m_spinCurveTolerance->setValue(2.0);
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_dCurveTolerance == 2.0; });
        // The precision must not act back on the detail, which stays at 1.
        QTest::newRow("precision slider")
            << ControllerStep([](RootViewController* c) { c->widgets().m_sliderPrecision->setValue(3); })
            << EngineCheck([](const TraceImageEngine* e) { return e->m_nPrecision == 3 && e->m_nDetail == 1; });
        QTest::newRow("precision spin box")
            << ControllerStep([](RootViewController* c) { c->widgets().m_spinPrecision->setValue(1); })
            << EngineCheck([](const TraceImageEngine* e) { return e->m_nPrecision == 1; });
        // With no precision chosen by hand, a detail of 2 sets the precision to
        // kDetailImpliedPrecision as well.
        QTest::newRow("detail brings its precision") << ControllerStep([](RootViewController* c) {
            modeButton(c, kRowBlackWhite)->click();
            c->widgets().m_spinDetail->setValue(2);
        }) << EngineCheck([](const TraceImageEngine* e) {
            return e->m_nDetail == 2 && e->m_nPrecision == kDetailImpliedPrecision;
        });
        // The order matters: precision 1 is chosen first, so moving the detail to 4 must leave it
        // at 1 instead of bringing the implied one.
        QTest::newRow("detail keeps a chosen precision") << ControllerStep([](RootViewController* c) {
            modeButton(c, kRowColor)->click();
            c->widgets().m_sliderPrecision->setValue(1);
            c->widgets().m_sliderDetail->setValue(4);
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_nDetail == 4 && e->m_nPrecision == 1; });
    }
    void controlReachesTheEngineAndRetraces()
    {
        QFETCH(ControllerStep, change);
        QFETCH(EngineCheck, reached);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        c->widgets().m_buttonAdvanced->click();
        // A full preview and trace come first, so that the change is made to a finished result and
        // has something to retrace.
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(traceAndWaitForResult(c));
        QList<int> codes;
        // Connected only after the first trace, so codes holds just the states that follow the
        // change.
        connect(c, &RootViewController::processStateShown, this, [&codes](int code) { codes << code; });
        // Speckle, corners, tolerance and precision reach only the trace: it starts again from the
        // preview the engine holds, without a new one.
        const QStringList traceOnly = {QStringLiteral("speckle slider"),   QStringLiteral("speckle spin box"),
                                       QStringLiteral("corners"),          QStringLiteral("tolerance"),
                                       QStringLiteral("precision slider"), QStringLiteral("precision spin box")};
        // True for the rows that need a new preview: the modes, the cutoff, Keep transparency,
        // Remove background and the detail.
        const bool previews = !traceOnly.contains(QLatin1String(QTest::currentDataTag()));
        // No event loop runs between the change and the two checks below, so they see what the
        // control did directly, before a preview or trace can run.
        change(c);
        // The pending trace start is withdrawn at once, or started again from the held preview.
        QCOMPARE(startVectorTimer(c).isActive(), !previews);
        QVERIFY(reached(c->engine()));
        // Then the trace, after a new preview where the change needs one.
        QVERIFY(QTest::qWaitFor([&] { return startVectorTimer(c).isActive(); }, 10000));
        QVERIFY(traceAndWaitForResult(c));
        // A trace-only change must not have begun a preview at all, and the other changes must
        // have.
        QCOMPARE(codes.contains(kStatePreviewBegins), previews);
        QTRY_VERIFY(codes.contains(kStateTraceEnds));
        // Checked a second time because the new preview and trace must run with the option and
        // leave it in place.
        QVERIFY(reached(c->engine()));
    }

    void eachModeShowsItsPanelAndOptions_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("cutoffShown");
        QTest::addColumn<bool>("transparency");
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("corners");
        QTest::addColumn<bool>("detail");
        // QTest checks a value's type against its column, so the row constants are cast to the int
        // that the column declares.
        QTest::newRow("Edge") << int(kRowEdge) << false << true << false << true << true;
        QTest::newRow("Color") << int(kRowColor) << false << true << true << true << true;
        QTest::newRow("Black and White") << int(kRowBlackWhite) << true << true << false << true << true;
        // The one row with corners and detail off. It shares the cutoff panel with Black and
        // White.
        QTest::newRow("Line art") << int(kRowLineArt) << true << true << false << false << false;
    }
    void eachModeShowsItsPanelAndOptions()
    {
        QFETCH(int, row);
        QFETCH(bool, cutoffShown);
        QFETCH(bool, transparency);
        QFETCH(bool, background);
        QFETCH(bool, corners);
        QFETCH(bool, detail);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        modeButton(c, row)->click();
        QVERIFY(modeButton(c, row)->isChecked());
        // isVisibleTo asks whether the control would show if the controller did, so the result
        // depends on the mode's panel and not on the state of the window itself.
        QCOMPARE(c->widgets().m_sliderBlackWhiteCutoff->isVisibleTo(c), cutoffShown);
        QCOMPARE(c->widgets().m_sliderEdgeModeLowThreshold->isVisibleTo(c), row == kRowEdge);
        // Options that do not apply to a mode are disabled, not hidden, hence isEnabled from here
        // on.
        QCOMPARE(c->widgets().m_buttonCheckBoxKeepTransparency->isEnabled(), transparency);
        QCOMPARE(c->widgets().m_buttonCheckBoxRemoveBackground->isEnabled(), background);
        QCOMPARE(c->widgets().m_spinCornerThreshold->isEnabled(), corners);
        // Speckle, tolerance and precision have no column in the table because they must be
        // enabled in each of its modes.
        QVERIFY(c->widgets().m_spinSpeckleLimit->isEnabled());
        QVERIFY(c->widgets().m_spinCurveTolerance->isEnabled());
        QCOMPARE(c->widgets().m_spinDetail->isEnabled(), detail);
        QCOMPARE(c->widgets().m_sliderDetail->isEnabled(), detail);
        QVERIFY(c->widgets().m_spinPrecision->isEnabled());
    }

    void autoDisablesTheCutoffAndAdvancedOpens()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(c->widgets().m_buttonCheckBoxCutoffAuto->isChecked());
        QVERIFY(!c->widgets().m_sliderBlackWhiteCutoff->isEnabled());
        QVERIFY(!c->widgets().m_spinBlackWhiteCutoff->isEnabled());
        // The range starts at 1 because 0 is the engine's value for Auto; a slider that reached 0
        // would switch Auto on without its box.
        QCOMPARE(c->widgets().m_sliderBlackWhiteCutoff->minimum(), 1);
        QCOMPARE(c->widgets().m_sliderBlackWhiteCutoff->maximum(), 255);
        c->widgets().m_buttonCheckBoxCutoffAuto->click();
        QVERIFY(c->widgets().m_sliderBlackWhiteCutoff->isEnabled());
        // Turning Auto off must store the slider's own value at once, without the slider being
        // moved.
        QCOMPARE(c->settings().blackWhiteCutoff, c->widgets().m_sliderBlackWhiteCutoff->value());

        QVERIFY(!c->widgets().m_advancedSetView->isVisibleTo(c));
        c->widgets().m_buttonAdvanced->click();
        QVERIFY(c->widgets().m_advancedSetView->isVisibleTo(c));
        // Two decimals are needed to show and enter a limit such as 1.34.
        QCOMPARE(c->widgets().m_spinCornerThreshold->decimals(), 2);
        QCOMPARE(c->widgets().m_spinCornerThreshold->maximum(), kCornerThreshold.maximum);
        QCOMPARE(c->widgets().m_spinCurveTolerance->maximum(), kCurveTolerance.maximum);
        QCOMPARE(c->widgets().m_spinSpeckleLimit->maximum(), kSpeckleLimit.maximum);
        // The tooltips are compared with written numbers, so a changed range or default, or
        // another wording of this part, must be followed here.
        QVERIFY(c->widgets().m_spinSpeckleLimit->toolTip().contains(QStringLiteral("0-1000, default 2")));
        QVERIFY(c->widgets().m_spinCornerThreshold->toolTip().contains(QStringLiteral("0-1.34, default 1")));
        QVERIFY(c->widgets().m_spinCurveTolerance->toolTip().contains(QStringLiteral("0-2, default 0.2")));
        c->widgets().m_buttonAdvanced->click();
        QVERIFY(!c->widgets().m_advancedSetView->isVisibleTo(c));
    }

    void resetReturnsEveryOptionToItsDefault()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        // An image is needed for the last check: without one, Reset would have nothing to trace
        // again.
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        changeEveryOption(c);
        // Makes sure that the options really left their defaults; otherwise the checks after Reset
        // could pass with a button that does nothing.
        QVERIFY(engineHoldsChangedOptions(c->engine()));
        c->widgets().m_buttonReset->click();
        QVERIFY(engineHoldsDefaults(c->engine()));
        QVERIFY(c->widgets().m_buttonCheckBoxCutoffAuto->isChecked());
        QVERIFY(!c->widgets().m_sliderBlackWhiteCutoff->isEnabled());
        QVERIFY(!c->widgets().m_buttonCheckBoxKeepTransparency->isChecked());
        QVERIFY(!c->widgets().m_buttonCheckBoxRemoveBackground->isChecked());
        QCOMPARE(c->widgets().m_spinSpeckleLimit->value(), kSpeckleLimit.defaultValue);
        QCOMPARE(c->widgets().m_spinCornerThreshold->value(), kCornerThreshold.defaultValue);
        QCOMPARE(c->widgets().m_spinCurveTolerance->value(), kCurveTolerance.defaultValue);
        QCOMPARE(c->widgets().m_spinPrecision->value(), kPrecision.defaultValue);
        QCOMPARE(c->widgets().m_spinDetail->value(), kDetail.defaultValue);
        QVERIFY(modeButton(c, kRowEdge)->isChecked());
        // Reset must write the defaults to the store too, not only show them. An absent key would
        // read as 0 or false, so BlackWhiteCutoffAuto reading true shows that it is stored.
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("SpeckleLimit")).toInt(), kSpeckleLimit.defaultValue);
        QCOMPARE(settings.value(QStringLiteral("CurveTolerance")).toDouble(), kCurveTolerance.defaultValue);
        QVERIFY(settings.value(QStringLiteral("BlackWhiteCutoffAuto")).toBool());
        QCOMPARE(settings.value(QStringLiteral("Precision")).toInt(), kPrecision.defaultValue);
        QCOMPARE(settings.value(QStringLiteral("Detail")).toInt(), kDetail.defaultValue);
        // Reset retraces by itself: the trace timer must start again with no further click, once
        // the new preview is ready.
        QVERIFY(QTest::qWaitFor([&] { return startVectorTimer(c).isActive(); }, 20000));
    }

    void optionsAreRememberedBetweenRuns()
    {
        {
            // The block ends the first window before the second is made, as closing and reopening
            // the program would. What the second window holds can then come only from the stored
            // settings.
            TestWindow w = makeTestWindow();
            changeEveryOption(w.controller);
        }
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        // The engine is checked as well as the controls, since a restored control that did not
        // pass its value on would trace with the default.
        QVERIFY(engineHoldsChangedOptions(c->engine()));
        QVERIFY(modeButton(c, kRowBlackWhite)->isChecked());
        QVERIFY(!c->widgets().m_buttonCheckBoxCutoffAuto->isChecked());
        QVERIFY(c->widgets().m_sliderBlackWhiteCutoff->isEnabled());
        QCOMPARE(c->widgets().m_spinBlackWhiteCutoff->value(), 90);
        QVERIFY(c->widgets().m_buttonCheckBoxKeepTransparency->isChecked());
        QVERIFY(c->widgets().m_buttonCheckBoxRemoveBackground->isChecked());
        QCOMPARE(c->widgets().m_spinSpeckleLimit->value(), 40);
        QCOMPARE(c->widgets().m_spinCornerThreshold->value(), 0.5);
        QCOMPARE(c->widgets().m_spinCurveTolerance->value(), 1.25);
        QCOMPARE(c->widgets().m_spinPrecision->value(), 3);
        QCOMPARE(c->widgets().m_spinDetail->value(), 2);
    }

    // Kept apart from the case above, which ends in Black and White and so stores only that trace
    // type.
    void lineArtIsRemembered()
    {
        {
            TestWindow w = makeTestWindow();
            modeButton(w.controller, kRowLineArt)->click();
        }
        TestWindow w = makeTestWindow();
        QCOMPARE(w.controller->settings().traceType, int(kModeCenterline));
        QVERIFY(modeButton(w.controller, kRowLineArt)->isChecked());
        QCOMPARE(w.controller->engine()->m_traceType, int(kModeCenterline));
    }

    void storedOptionsOutsideTheRangesAreRefused()
    {
        QSettings settings;
        // The values are written before the window is made, because it loads its options when it
        // starts. Each is out of range in its own way: too small, too large or not a number.
        settings.setValue(QStringLiteral("BlackWhiteCutoff"), 0);
        settings.setValue(QStringLiteral("SpeckleLimit"), 5000);
        settings.setValue(QStringLiteral("CornerThreshold"), QStringLiteral("nan"));
        settings.setValue(QStringLiteral("CurveTolerance"), -3.0);
        settings.setValue(QStringLiteral("Precision"), 9);
        settings.setValue(QStringLiteral("Detail"), -2);
        settings.sync();
        TestWindow w = makeTestWindow();
        // A stored manual cutoff of 0 is raised to 1, the lowest of the slider, so that it cannot
        // be taken for Auto.
        QCOMPARE(w.controller->manualCutoff(), 1);
        // A number outside its range goes to the nearest limit: 5000 becomes the maximum, and the
        // tolerance of -3 below becomes the minimum.
        QCOMPARE(w.controller->settings().speckleLimit, kSpeckleLimit.maximum);
        // NaN lies on neither side of a range, so there is no nearest limit and the default is
        // used instead.
        QCOMPARE(w.controller->settings().cornerThreshold, kCornerThreshold.defaultValue);
        QCOMPARE(w.controller->settings().curveTolerance, kCurveTolerance.minimum);
        // The engine must get the corrected value too, not the one read from the store.
        QCOMPARE(w.controller->engine()->m_dCurveTolerance, kCurveTolerance.minimum);
        QCOMPARE(w.controller->widgets().m_spinPrecision->value(), kPrecision.maximum);
        QCOMPARE(w.controller->engine()->m_nPrecision, kPrecision.maximum);
        QCOMPARE(w.controller->engine()->m_nDetail, kDetail.minimum);
    }

    void countsOfTheResultShown_data()
    {
        QTest::addColumn<std::vector<TraceResult>>("results");
        QTest::addColumn<QString>("text");
        // Shows the singular of each word; the next row shows the plurals.
        QTest::newRow("one of each") << std::vector<TraceResult>{layerOf({pathOf({1, 2})})}
                                     << QStringLiteral("1 layer, 1 outline, 1 segment");
        // The paths have 3, 1 and 2 segments once their start points are left out, 6 in all. The
        // middle layer has no path but still counts, which gives 3 layers and 2 + 0 + 1 = 3
        // outlines.
        QTest::newRow("start points are not segments")
            << std::vector<TraceResult>{layerOf({pathOf({1, 2, 3, 2}), pathOf({1, 3})}), layerOf({}),
                                        layerOf({pathOf({1, 2, 2})})}
            << QStringLiteral("3 layers, 3 outlines, 6 segments");
        // A stroked result is counted in strokes, without its layers: 2 paths, with 2 + 1 = 3
        // segments.
        QTest::newRow("strokes") << std::vector<TraceResult>{layerOf({pathOf({1, 2, 3}), pathOf({1, 2})}, true)}
                                 << QStringLiteral("2 strokes, 3 segments");
    }
    void countsOfTheResultShown()
    {
        QFETCH(std::vector<TraceResult>, results);
        QFETCH(QString, text);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        // Stops the trace that the preview has scheduled; its real result would otherwise replace
        // the counts of the delivered one.
        startVectorTimer(c).stop();
        deliverFromWorker(results);
        QTRY_COMPARE(c->widgets().m_resultCountsLabel->text(), text);
        // An empty result has no counts, and neither has a new image.
        deliverFromWorker(results);
        QTRY_COMPARE(c->widgets().m_resultCountsLabel->text(), text);
        // An empty vector, unlike a vector with an empty layer, means no result, so the label is
        // cleared.
        deliverFromWorker({});
        QTRY_VERIFY(c->widgets().m_resultCountsLabel->text().isEmpty());
        // Fills the label again, so that finding it empty after the import shows that the new
        // image cleared it and not the empty result before.
        deliverFromWorker(results);
        QTRY_COMPARE(c->widgets().m_resultCountsLabel->text(), text);
        QVERIFY(importAndWait(c, writeFixture(m_dir, QStringLiteral("next.png"), shapesImage(30, 20))));
        QVERIFY(c->widgets().m_resultCountsLabel->text().isEmpty());
    }

    void countsOfRealTraces_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("pattern");
        // How many outlines and segments a real trace gives is left open; the anchors fix the
        // whole wording, and the single layer is required.
        QTest::newRow("Black and White: one layer")
            << int(kRowBlackWhite) << QStringLiteral("^1 layer, \\d+ outlines?, \\d+ segments?$");
        QTest::newRow("Line art: strokes") << int(kRowLineArt) << QStringLiteral("^\\d+ strokes?, \\d+ segments?$");
    }
    void countsOfRealTraces()
    {
        QFETCH(int, row);
        QFETCH(QString, pattern);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        // The mode is chosen before the import, so the first preview and trace already run in it.
        modeButton(c, row)->click();
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(traceAndWaitForResult(c));
        QVERIFY2(QRegularExpression(pattern).match(c->widgets().m_resultCountsLabel->text()).hasMatch(),
                 qPrintable(c->widgets().m_resultCountsLabel->text()));
    }
};

// QTEST_MAIN supplies main with a QApplication, which the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(OptionsTest)
#include "app_options_test.moc"
