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
Q_DECLARE_METATYPE(ControllerStep)
Q_DECLARE_METATYPE(EngineCheck)
Q_DECLARE_METATYPE(std::vector<TraceResult>)

namespace {
// A path of the given segment types (1 starts it); the points do not matter for the counts.
TracePath pathOf(std::initializer_list<int> types)
{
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

TraceResult layerOf(std::initializer_list<TracePath> paths, bool stroked = false)
{
    TraceResult layer;
    layer.paths = paths;
    layer.bStroked = stroked;
    if (stroked)
        layer.fLineWidth = 2.0f;
    return layer;
}

void deliverFromWorker(const std::vector<TraceResult>& results)
{
    std::thread worker([&results] { PostVectorizationNotification(results); });
    worker.join();
}

// Every option away from its default, through the controls.
void changeEveryOption(RootViewController* c)
{
    c->modeButton(kRowColor)->click();
    c->checkBoxTransparency()->click();
    c->checkBoxBackground()->click();
    c->checkBoxAuto()->click();
    c->sliderCutoff()->setValue(90);
    c->sliderSpeckle()->setValue(40);
    c->spinCorners()->setValue(0.5);
    c->spinTolerance()->setValue(1.25);
    c->sliderDetail()->setValue(2);
    c->spinPrecision()->setValue(3);
    c->modeButton(kRowBlackWhite)->click();
}

// The engine holds the options of changeEveryOption.
bool engineHoldsChangedOptions(const TraceImageEngine* e)
{
    return e->m_traceType == kModeBlackWhite && e->m_nBlackWhiteCutoff == 90 && e->m_bKeepTransparency
        && e->m_bRemoveBackground && e->m_nSpeckleLimit == 40 && e->m_dCornerThreshold == 0.5
        && e->m_dCurveTolerance == 1.25 && e->m_nPrecision == 3 && e->m_nDetail == 2;
}

bool engineHoldsDefaults(const TraceImageEngine* e)
{
    return e->m_traceType == kTraceTypeDefault && e->m_nBlackWhiteCutoff == kBlackWhiteCutoff.defaultValue
        && e->m_bKeepTransparency == kKeepTransparencyDefault && e->m_bRemoveBackground == kRemoveBackgroundDefault
        && e->m_nSpeckleLimit == kSpeckleLimit.defaultValue && e->m_dCornerThreshold == kCornerThreshold.defaultValue
        && e->m_dCurveTolerance == kCurveTolerance.defaultValue && e->m_nPrecision == kPrecision.defaultValue
        && e->m_nDetail == kDetail.defaultValue;
}
} // namespace

class OptionsTest : public QObject {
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

    void controlReachesTheEngineAndRetraces_data()
    {
        QTest::addColumn<ControllerStep>("change");
        QTest::addColumn<EngineCheck>("reached");
        QTest::newRow("Black and White mode")
            << ControllerStep([](RootViewController* c) { c->modeButton(kRowBlackWhite)->click(); })
            << EngineCheck([](const TraceImageEngine* e) { return e->m_traceType == kModeBlackWhite; });
        QTest::newRow("Line art mode") << ControllerStep([](RootViewController* c) {
            c->modeButton(kRowLineArt)->click();
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_traceType == kModeCenterline; });
        QTest::newRow("Auto off gives the slider's cutoff") << ControllerStep([](RootViewController* c) {
            c->modeButton(kRowBlackWhite)->click();
            c->checkBoxAuto()->click();
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_nBlackWhiteCutoff == 128; });
        QTest::newRow("cutoff typed in the spin box") << ControllerStep([](RootViewController* c) {
            c->modeButton(kRowLineArt)->click();
            c->checkBoxAuto()->click();
            c->spinCutoff()->setValue(200);
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_nBlackWhiteCutoff == 200; });
        QTest::newRow("Auto on again gives 0") << ControllerStep([](RootViewController* c) {
            c->modeButton(kRowBlackWhite)->click();
            c->checkBoxAuto()->click();
            c->sliderCutoff()->setValue(30);
            c->checkBoxAuto()->click();
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_nBlackWhiteCutoff == kBlackWhiteCutoffAuto; });
        QTest::newRow("Keep transparency") << ControllerStep([](RootViewController* c) {
            c->modeButton(kRowBlackWhite)->click();
            c->checkBoxTransparency()->click();
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_bKeepTransparency; });
        QTest::newRow("Remove background") << ControllerStep([](RootViewController* c) {
            c->modeButton(kRowColor)->click();
            c->checkBoxBackground()->click();
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_bRemoveBackground; });
        QTest::newRow("speckle slider") << ControllerStep([](RootViewController* c) {
            c->sliderSpeckle()->setValue(1000);
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_nSpeckleLimit == 1000; });
        QTest::newRow("speckle spin box")
            << ControllerStep([](RootViewController* c) { c->spinSpeckle()->setValue(0); })
            << EngineCheck([](const TraceImageEngine* e) { return e->m_nSpeckleLimit == 0; });
        QTest::newRow("corners") << ControllerStep([](RootViewController* c) { c->spinCorners()->setValue(0.0); })
                                 << EngineCheck([](const TraceImageEngine* e) { return e->m_dCornerThreshold == 0.0; });
        QTest::newRow("tolerance") << ControllerStep([](RootViewController* c) {
            c->spinTolerance()->setValue(2.0);
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_dCurveTolerance == 2.0; });
        QTest::newRow("precision slider")
            << ControllerStep([](RootViewController* c) { c->sliderPrecision()->setValue(3); })
            << EngineCheck([](const TraceImageEngine* e) { return e->m_nPrecision == 3 && e->m_nDetail == 1; });
        QTest::newRow("precision spin box")
            << ControllerStep([](RootViewController* c) { c->spinPrecision()->setValue(1); })
            << EngineCheck([](const TraceImageEngine* e) { return e->m_nPrecision == 1; });
        QTest::newRow("detail brings its precision") << ControllerStep([](RootViewController* c) {
            c->modeButton(kRowBlackWhite)->click();
            c->spinDetail()->setValue(2);
        }) << EngineCheck([](const TraceImageEngine* e) {
            return e->m_nDetail == 2 && e->m_nPrecision == kDetailImpliedPrecision;
        });
        QTest::newRow("detail keeps a chosen precision") << ControllerStep([](RootViewController* c) {
            c->modeButton(kRowColor)->click();
            c->sliderPrecision()->setValue(1);
            c->sliderDetail()->setValue(4);
        }) << EngineCheck([](const TraceImageEngine* e) { return e->m_nDetail == 4 && e->m_nPrecision == 1; });
    }
    void controlReachesTheEngineAndRetraces()
    {
        QFETCH(ControllerStep, change);
        QFETCH(EngineCheck, reached);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        c->buttonAdvanced()->click();
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(traceAndWaitForResult(c));
        QList<int> codes;
        connect(c, &RootViewController::processStateShown, this, [&codes](int code) { codes << code; });
        change(c);
        QVERIFY(!c->startVectorTimer().isActive()); // the pending trace start is withdrawn at once
        QVERIFY(reached(c->engine()));
        // As after the existing controls: a new preview, then the trace of it.
        QVERIFY(QTest::qWaitFor([&] { return c->startVectorTimer().isActive(); }, 10000));
        QVERIFY(codes.contains(kStatePreviewBegins));
        QVERIFY(traceAndWaitForResult(c));
        QTRY_VERIFY(codes.contains(kStateTraceEnds));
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
        QTest::newRow("Edge") << int(kRowEdge) << false << true << false << true << true;
        QTest::newRow("Color") << int(kRowColor) << false << true << true << true << true;
        QTest::newRow("Black and White") << int(kRowBlackWhite) << true << true << false << true << true;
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
        c->modeButton(row)->click();
        QVERIFY(c->modeButton(row)->isChecked());
        QCOMPARE(c->sliderCutoff()->isVisibleTo(c), cutoffShown);
        QCOMPARE(c->sliderThreshold()->isVisibleTo(c), row == kRowEdge);
        QCOMPARE(c->checkBoxTransparency()->isEnabled(), transparency);
        QCOMPARE(c->checkBoxBackground()->isEnabled(), background);
        QCOMPARE(c->spinCorners()->isEnabled(), corners);
        QVERIFY(c->spinSpeckle()->isEnabled());
        QVERIFY(c->spinTolerance()->isEnabled());
        QCOMPARE(c->spinDetail()->isEnabled(), detail);
        QCOMPARE(c->sliderDetail()->isEnabled(), detail);
        QVERIFY(c->spinPrecision()->isEnabled());
    }

    void autoDisablesTheCutoffAndAdvancedOpens()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(c->checkBoxAuto()->isChecked());
        QVERIFY(!c->sliderCutoff()->isEnabled());
        QVERIFY(!c->spinCutoff()->isEnabled());
        QCOMPARE(c->sliderCutoff()->minimum(), 1);
        QCOMPARE(c->sliderCutoff()->maximum(), 255);
        c->checkBoxAuto()->click();
        QVERIFY(c->sliderCutoff()->isEnabled());
        QCOMPARE(c->blackWhiteCutoff(), c->sliderCutoff()->value());

        QVERIFY(!c->advancedPanel()->isVisibleTo(c));
        c->buttonAdvanced()->click();
        QVERIFY(c->advancedPanel()->isVisibleTo(c));
        QCOMPARE(c->spinCorners()->decimals(), 2);
        QCOMPARE(c->spinCorners()->maximum(), kCornerThreshold.maximum);
        QCOMPARE(c->spinTolerance()->maximum(), kCurveTolerance.maximum);
        QCOMPARE(c->spinSpeckle()->maximum(), kSpeckleLimit.maximum);
        QVERIFY(c->spinSpeckle()->toolTip().contains(QStringLiteral("0-1000, default 2")));
        QVERIFY(c->spinCorners()->toolTip().contains(QStringLiteral("0-1.34, default 1")));
        QVERIFY(c->spinTolerance()->toolTip().contains(QStringLiteral("0-2, default 0.2")));
        c->buttonAdvanced()->click();
        QVERIFY(!c->advancedPanel()->isVisibleTo(c));
    }

    void resetReturnsEveryOptionToItsDefault()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        changeEveryOption(c);
        QVERIFY(engineHoldsChangedOptions(c->engine()));
        c->buttonReset()->click();
        QVERIFY(engineHoldsDefaults(c->engine()));
        QVERIFY(c->checkBoxAuto()->isChecked());
        QVERIFY(!c->sliderCutoff()->isEnabled());
        QVERIFY(!c->checkBoxTransparency()->isChecked());
        QVERIFY(!c->checkBoxBackground()->isChecked());
        QCOMPARE(c->spinSpeckle()->value(), kSpeckleLimit.defaultValue);
        QCOMPARE(c->spinCorners()->value(), kCornerThreshold.defaultValue);
        QCOMPARE(c->spinTolerance()->value(), kCurveTolerance.defaultValue);
        QCOMPARE(c->spinPrecision()->value(), kPrecision.defaultValue);
        QCOMPARE(c->spinDetail()->value(), kDetail.defaultValue);
        QVERIFY(c->modeButton(kRowEdge)->isChecked());
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("SpeckleLimit")).toInt(), kSpeckleLimit.defaultValue);
        QCOMPARE(settings.value(QStringLiteral("CurveTolerance")).toDouble(), kCurveTolerance.defaultValue);
        QVERIFY(settings.value(QStringLiteral("BlackWhiteCutoffAuto")).toBool());
        QCOMPARE(settings.value(QStringLiteral("Precision")).toInt(), kPrecision.defaultValue);
        QCOMPARE(settings.value(QStringLiteral("Detail")).toInt(), kDetail.defaultValue);
        QVERIFY(QTest::qWaitFor([&] { return c->startVectorTimer().isActive(); }, 20000));
    }

    void optionsAreRememberedBetweenRuns()
    {
        {
            TestWindow w = makeTestWindow();
            changeEveryOption(w.controller);
        }
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(engineHoldsChangedOptions(c->engine()));
        QVERIFY(c->modeButton(kRowBlackWhite)->isChecked());
        QVERIFY(!c->checkBoxAuto()->isChecked());
        QVERIFY(c->sliderCutoff()->isEnabled());
        QCOMPARE(c->spinCutoff()->value(), 90);
        QVERIFY(c->checkBoxTransparency()->isChecked());
        QVERIFY(c->checkBoxBackground()->isChecked());
        QCOMPARE(c->spinSpeckle()->value(), 40);
        QCOMPARE(c->spinCorners()->value(), 0.5);
        QCOMPARE(c->spinTolerance()->value(), 1.25);
        QCOMPARE(c->spinPrecision()->value(), 3);
        QCOMPARE(c->spinDetail()->value(), 2);
    }

    void lineArtIsRemembered()
    {
        {
            TestWindow w = makeTestWindow();
            w.controller->modeButton(kRowLineArt)->click();
        }
        TestWindow w = makeTestWindow();
        QCOMPARE(w.controller->traceType(), int(kModeCenterline));
        QVERIFY(w.controller->modeButton(kRowLineArt)->isChecked());
        QCOMPARE(w.controller->engine()->m_traceType, int(kModeCenterline));
    }

    void storedOptionsOutsideTheRangesAreRefused()
    {
        QSettings settings;
        settings.setValue(QStringLiteral("BlackWhiteCutoff"), 0);
        settings.setValue(QStringLiteral("SpeckleLimit"), 5000);
        settings.setValue(QStringLiteral("CornerThreshold"), QStringLiteral("nan"));
        settings.setValue(QStringLiteral("CurveTolerance"), -3.0);
        settings.setValue(QStringLiteral("Precision"), 9);
        settings.setValue(QStringLiteral("Detail"), -2);
        settings.sync();
        TestWindow w = makeTestWindow();
        QCOMPARE(w.controller->manualCutoff(), 1);
        QCOMPARE(w.controller->settings().speckleLimit, kSpeckleLimit.maximum);
        QCOMPARE(w.controller->settings().cornerThreshold, kCornerThreshold.defaultValue);
        QCOMPARE(w.controller->settings().curveTolerance, kCurveTolerance.minimum);
        QCOMPARE(w.controller->engine()->m_dCurveTolerance, kCurveTolerance.minimum);
        QCOMPARE(w.controller->spinPrecision()->value(), kPrecision.maximum);
        QCOMPARE(w.controller->engine()->m_nPrecision, kPrecision.maximum);
        QCOMPARE(w.controller->engine()->m_nDetail, kDetail.minimum);
    }

    void countsOfTheResultShown_data()
    {
        QTest::addColumn<std::vector<TraceResult>>("results");
        QTest::addColumn<QString>("text");
        QTest::newRow("one of each") << std::vector<TraceResult>{layerOf({pathOf({1, 2})})}
                                     << QStringLiteral("1 layer, 1 outline, 1 segment");
        QTest::newRow("start points are not segments")
            << std::vector<TraceResult>{layerOf({pathOf({1, 2, 3, 2}), pathOf({1, 3})}), layerOf({}),
                                        layerOf({pathOf({1, 2, 2})})}
            << QStringLiteral("3 layers, 3 outlines, 6 segments");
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
        c->startVectorTimer().stop();
        deliverFromWorker(results);
        QTRY_COMPARE(c->resultCountsLabel()->text(), text);
        // An empty result has no counts, and neither has a new image.
        deliverFromWorker(results);
        QTRY_COMPARE(c->resultCountsLabel()->text(), text);
        deliverFromWorker({});
        QTRY_VERIFY(c->resultCountsLabel()->text().isEmpty());
        deliverFromWorker(results);
        QTRY_COMPARE(c->resultCountsLabel()->text(), text);
        QVERIFY(importAndWait(c, writeFixture(m_dir, QStringLiteral("next.png"), shapesImage(30, 20))));
        QVERIFY(c->resultCountsLabel()->text().isEmpty());
    }

    void countsOfRealTraces_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("pattern");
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
        c->modeButton(row)->click();
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        QVERIFY(traceAndWaitForResult(c));
        QVERIFY2(QRegularExpression(pattern).match(c->resultCountsLabel()->text()).hasMatch(),
                 qPrintable(c->resultCountsLabel()->text()));
    }
};

QTEST_MAIN(OptionsTest)
#include "app_options_test.moc"
