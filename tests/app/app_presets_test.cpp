// The window's presets, Pixel art and Palette choice: the preset menu sets every control and the
// engine at once, a control changed afterwards shows the preset as modified, Pixel art and the
// palette reach the engine, are remembered and are returned by Reset.
#include "AppTestSupport.h"
#include "RootViewController.h"
#include "TraceParameters.h"
#include "TracePresets.h"
#include "engine/EngineState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

namespace {
// The index of a preset in the menu.
int presetIndex(const char* name)
{
    // The subtraction gives the position because tracePresetNamed() points into the table that
    // tracePresets() returns: a pointer to the third entry gives 2. The menu lists the presets in
    // the same order, so the position is also the menu index. An unknown name gives -1.
    const TracePreset* preset = tracePresetNamed(name);
    return preset ? static_cast<int>(preset - tracePresets().data()) : -1;
}

// Chooses a preset as a person does: the item, then its activation.
void choose(RootViewController* c, int index)
{
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // the signal is sent by hand. That also covers choosing the current item again: the index does
    // not change then, and activated() is the one thing that tells the window.
    QComboBox* menu = c->widgets().m_comboPreset;
    menu->setCurrentIndex(index);
    emit menu->activated(index);
}

// No activated() is sent here, unlike in choose(): the palette takes effect through the change of
// the index alone. A kind that is not on offer makes findData() return -1, which would clear the
// selection, so callers pass kinds that are in the list.
void choosePalette(RootViewController* c, PaletteKind kind)
{
    QComboBox* choice = c->widgets().m_comboPalette;
    choice->setCurrentIndex(choice->findData(static_cast<int>(kind)));
}
} // namespace

// The tests drive the window through its controls and then compare three views of the same choice:
// the control, the window's settings and the engine. Tests about remembering make a second window,
// or store settings before the first.
class PresetsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    QString m_shapes;

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        // The picture is written once for the whole run; presetRestartsThePreviewOnce() is the
        // test that imports it.
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
    }
    // This runs before each test function and each data row. Windows remember their preset, mode
    // and palette, so a test would otherwise start from what the one before it left behind.
    void init() { resetSettings(); }

    void presetSetsEveryControlAndTheEngine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // The first string is the key that tracePresetNamed() looks up, the second the English
        // text expected in the menu. A preset added to the table needs a row here to be covered.
        for (const auto& [name, title] :
             std::initializer_list<std::pair<const char*, const char*>>{{"logo", "Logo"},
                                                                        {"clipart", "Clip art"},
                                                                        {"photo", "Photo"},
                                                                        {"lineart", "Line art"},
                                                                        {"sketch", "Sketch"},
                                                                        {"pixel", "Pixel art"},
                                                                        {"defaults", "Defaults"}})
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(title);
    }
    void presetSetsEveryControlAndTheEngine()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        // One menu item for each preset is what allows a table position to be used as a menu
        // index.
        QCOMPARE(c->widgets().m_comboPreset->count(), static_cast<int>(tracePresets().size()));
        // Start from settings no preset has.
        modeButton(c, kRowColor)->click();
        c->widgets().m_spinSpeckleLimit->setValue(17);
        // The temporary byte array lives until the end of the statement, so the pointer stays
        // valid for the whole lookup.
        const int index = presetIndex(name.toLatin1().constData());
        // This has to stop the test before the next line, where -1 cast to size_t would index far
        // beyond the table.
        QVERIFY(index >= 0);
        const TraceSettings& preset = tracePresets()[static_cast<size_t>(index)].settings;
        choose(c, index);

        // The settings are compared as a whole, the controls and the engine field by field below.
        // A preset that reached the settings but left a control or the engine at its old value is
        // found there.
        QVERIFY(c->settings() == preset);
        QCOMPARE(c->widgets().m_comboPreset->currentText(), title);
        QVERIFY(!c->presetModified());
        const MainWindowWidgets& ui = c->widgets();
        QCOMPARE(ui.m_spinColorModeColorNumber->value(), preset.colorModeColorNumber);
        QCOMPARE(ui.m_spinColorModeSmoothPara->value(), preset.colorModeSmoothPara);
        QCOMPARE(ui.m_spinEdgeModeLowThreshold->value(), preset.edgeModeLowThreshold);
        QCOMPARE(ui.m_buttonCheckBoxStackScan->isChecked(), preset.scanStack);
        QCOMPARE(ui.m_buttonCheckBoxKeepTransparency->isChecked(), preset.keepTransparency);
        QCOMPARE(ui.m_spinSpeckleLimit->value(), preset.speckleLimit);
        QCOMPARE(ui.m_spinCornerThreshold->value(), preset.cornerThreshold);
        QCOMPARE(ui.m_spinCurveTolerance->value(), preset.curveTolerance);
        QCOMPARE(ui.m_spinPrecision->value(), preset.precision);
        QCOMPARE(ui.m_spinDetail->value(), preset.detail);
        QCOMPARE(ui.paletteChoice(), preset.palette.kind);
        // The trace type is turned into the row of its mode button. A type not named in the chain
        // falls through to Colour, so a new mode with a preset needs its own branch here.
        const int row = preset.traceType == kModeEdge ? kRowEdge
            : preset.traceType == kModeBlackWhite     ? kRowBlackWhite
            : preset.traceType == kModeCenterline     ? kRowLineArt
            : preset.traceType == kModePixel          ? kRowPixelArt
                                                      : kRowColor;
        QVERIFY(modeButton(c, row)->isChecked());

        // The engine keeps its own copy of the values, and a trace uses those. They must already
        // match although no picture has been imported.
        const TraceImageEngine* engine = c->engine();
        QCOMPARE(engine->m_traceType, preset.traceType);
        QCOMPARE(engine->m_nColorModeColorNumber, preset.colorModeColorNumber);
        QCOMPARE(engine->m_nSpeckleLimit, preset.speckleLimit);
        QCOMPARE(engine->m_dCurveTolerance, preset.curveTolerance);
        QCOMPARE(engine->m_nPrecision, preset.precision);
        QCOMPARE(engine->m_nDetail, preset.detail);
        QVERIFY(engine->m_palette == preset.palette);
    }

    // With an image, the preset restarts the preview once, and the trace follows as after any change.
    void presetRestartsThePreviewOnce()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        // The first preview has started the timer that leads to a trace. Stopped here, it can be
        // active below only because the preset's preview started it again.
        startVectorTimer(c).stop();
        // Recording begins after the first preview has ended, so its codes are not counted.
        auto states = recordStates(c);
        choose(c, presetIndex("logo"));
        QVERIFY(QTest::qWaitFor([&] { return startVectorTimer(c).isActive(); }, 20000));
        // A preset changes many controls at once. If each of them restarted the preview by itself,
        // more than one beginning would be recorded.
        QCOMPARE(countCode(*states, kStatePreviewBegins), 1);
        QCOMPARE(countCode(*states, kStatePreviewEnds), 1);
        QVERIFY(traceAndWaitForResult(c));
        QVERIFY(!c->traceResults().empty());
    }

    void controlTouchedAfterAPresetShowsItModified_data()
    {
        // The number selects the case in the test's switch, so a new row needs a case with the
        // same number.
        QTest::addColumn<int>("control");
        QTest::newRow("speckle") << 0;
        QTest::newRow("colour number") << 1;
        QTest::newRow("palette") << 2;
        QTest::newRow("mode") << 3;
        QTest::newRow("stack scan") << 4;
    }
    void controlTouchedAfterAPresetShowsItModified()
    {
        QFETCH(int, control);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        const MainWindowWidgets& ui = c->widgets();
        choose(c, presetIndex("logo"));
        QCOMPARE(ui.m_comboPreset->currentText(), QStringLiteral("Logo"));
        // Each case must leave a value that differs from the one in the logo preset, or nothing
        // changes and the preset rightly stays unmodified. Adding 1 to the speckle limit does so
        // unless the limit is at its maximum, where the spin box would clamp it; the fixed
        // choices, such as 3 colours, depend on the preset having others.
        switch (control) {
        case 0:
            ui.m_spinSpeckleLimit->setValue(ui.m_spinSpeckleLimit->value() + 1);
            break;
        case 1:
            ui.m_spinColorModeColorNumber->setValue(3);
            break;
        case 2:
            choosePalette(c, PaletteKind::Octree);
            break;
        case 3:
            modeButton(c, kRowEdge)->click();
            break;
        case 4:
            ui.m_buttonCheckBoxStackScan->click();
            break;
        }
        QVERIFY(c->presetModified());
        // The mark is part of the item's own text, so the name of the current item changes while
        // its index stays the same.
        QCOMPARE(ui.m_comboPreset->currentText(), QStringLiteral("Logo (modified)"));
        // The other items keep their names; choosing the preset again undoes the change.
        QCOMPARE(ui.m_comboPreset->itemText(presetIndex("photo")), QStringLiteral("Photo"));
        // Logo is still the current item, so this second choice reaches the window through
        // activated() alone.
        choose(c, presetIndex("logo"));
        QCOMPARE(ui.m_comboPreset->currentText(), QStringLiteral("Logo"));
        QVERIFY(c->settings() == tracePresetNamed("logo")->settings);
    }

    // The preset and its state are kept for the next start; Reset returns to the defaults.
    void presetIsRememberedAndResetReturnsToDefaults()
    {
        {
            // The first window is gone at the end of this block. What the second one shows can
            // then come only from the stored settings.
            TestWindow w = makeTestWindow();
            choose(w.controller, presetIndex("photo"));
            w.controller->widgets().m_spinSpeckleLimit->setValue(3);
        }
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QCOMPARE(c->presetIndex(), presetIndex("photo"));
        // The preset and the changed speckle limit are both restored, and the mark follows from
        // the difference between them.
        QCOMPARE(c->widgets().m_comboPreset->currentText(), QStringLiteral("Photo (modified)"));
        QCOMPARE(c->settings().speckleLimit, 3);
        QCOMPARE(c->settings().palette.kind, PaletteKind::Octree);
        c->widgets().m_buttonReset->click();
        // Settings made without arguments are the defaults, and they equal the preset named
        // defaults, so after Reset the menu shows that preset without a mark.
        QVERIFY(c->settings() == TraceSettings{});
        QCOMPARE(c->widgets().m_comboPreset->currentText(), QStringLiteral("Defaults"));
        // The preset is stored by name and not by position, so the order of the table can change
        // without altering what a stored choice means.
        QCOMPARE(QSettings().value(QStringLiteral("Preset")).toString(), QStringLiteral("defaults"));
    }

    void pixelArtReachesTheEngineAndSharesTheColourPanel()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        const MainWindowWidgets& ui = c->widgets();
        QCOMPARE(modeButton(c, kRowPixelArt)->text(), QStringLiteral("Pixel art"));
        QVERIFY(!modeButton(c, kRowPixelArt)->toolTip().isEmpty());
        // The count is set before the mode changes, so finding 5 in the engine afterwards shows
        // that the switch keeps it.
        ui.m_spinColorModeColorNumber->setValue(5);
        modeButton(c, kRowPixelArt)->click();
        QCOMPARE(c->settings().traceType, kModePixel);
        QCOMPARE(c->engine()->m_traceType, kModePixel);
        // The Colour panel's colour count acts; smoothing, Gray, transparency and detail do not.
        QVERIFY(ui.m_colorModeSetView->isVisibleTo(w.window.get()));
        QVERIFY(ui.m_spinColorModeColorNumber->isEnabled());
        QCOMPARE(c->engine()->m_nColorModeColorNumber, 5);
        for (QWidget* off :
             {static_cast<QWidget*>(ui.m_sliderColorModeSmoothPara),
              static_cast<QWidget*>(ui.m_spinColorModeSmoothPara), static_cast<QWidget*>(ui.m_buttonCheckBoxGray),
              static_cast<QWidget*>(ui.m_buttonCheckBoxKeepTransparency), static_cast<QWidget*>(ui.m_spinDetail)})
            QVERIFY2(!off->isEnabled(), off->metaObject()->className());
        // Whole-number precision becomes the precision pixel edges are written with.
        QCOMPARE(ui.m_spinPrecision->value(), kPixelImpliedPrecision);
        QCOMPARE(c->engine()->m_nPrecision, kPixelImpliedPrecision);
        // Back in Colour mode every control acts again.
        modeButton(c, kRowColor)->click();
        QVERIFY(ui.m_spinColorModeSmoothPara->isEnabled() && ui.m_buttonCheckBoxGray->isEnabled());
    }

    void pixelArtKeepsAChosenPrecisionAndIsRemembered()
    {
        {
            TestWindow w = makeTestWindow();
            // The precision has to be chosen before the mode, because the switch to Pixel art is
            // what would replace a whole-number precision.
            w.controller->widgets().m_spinPrecision->setValue(3);
            modeButton(w.controller, kRowPixelArt)->click();
            QCOMPARE(w.controller->settings().precision, 3);
        }
        // The first window has closed, so the mode can only come from the settings; the button and
        // the engine must agree with it without a click.
        TestWindow w = makeTestWindow();
        QCOMPARE(w.controller->settings().traceType, kModePixel);
        QVERIFY(modeButton(w.controller, kRowPixelArt)->isChecked());
        QCOMPARE(w.controller->engine()->m_traceType, kModePixel);
    }

    // The choice reaches the engine; Fixed is offered only once a fixed palette exists.
    void paletteChoiceReachesTheEngine()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QComboBox* choice = c->widgets().m_comboPalette;
        // With no stored colours the list holds Octree and Clean. Looking for Fixed by its data
        // gives -1, which shows that it is left out of the list and not merely disabled.
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->currentText(), QStringLiteral("Smoothed picture"));
        QCOMPARE(choice->findData(static_cast<int>(PaletteKind::Fixed)), -1);
        modeButton(c, kRowColor)->click();
        choosePalette(c, PaletteKind::Clean);
        QCOMPARE(c->settings().palette.kind, PaletteKind::Clean);
        QCOMPARE(c->engine()->m_palette.kind, PaletteKind::Clean);
        QVERIFY(c->presetModified());
        choosePalette(c, PaletteKind::Octree);
        // Equality with a default PaletteSettings shows that going back to Octree leaves nothing
        // of the Clean choice in the engine.
        QVERIFY(c->engine()->m_palette == PaletteSettings{});
    }

    void storedPaletteIsReadBackOrRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("colours");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("items");
        // The columns are the stored kind, the stored colours, the kind expected and the number of
        // items offered. The kinds are 0 for Octree, 1 for Clean and 2 for Fixed. A readable
        // colour list adds the third item whatever kind is chosen.
        QTest::newRow("clean") << 1 << QString() << 1 << 2;
        QTest::newRow("fixed with colours") << 2 << QStringLiteral("#102030,#ffeedd") << 2 << 3;
        QTest::newRow("fixed without colours") << 2 << QString() << 0 << 2;
        // One unreadable colour refuses the whole list: the good first colour is not kept, the
        // kind falls back to 0 and two items remain.
        QTest::newRow("fixed with a bad colour") << 2 << QStringLiteral("#102030,#zz0000") << 0 << 2;
        QTest::newRow("colours kept, octree chosen") << 0 << QStringLiteral("#102030") << 0 << 3;
        // Kind and colours are judged separately. The unknown 9 becomes Octree, while the readable
        // colour still puts Fixed on offer, hence 3 items.
        QTest::newRow("unknown kind") << 9 << QStringLiteral("#102030") << 0 << 3;
    }
    void storedPaletteIsReadBackOrRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, colours);
        QFETCH(int, expected);
        QFETCH(int, items);
        // The entries are written before the window is made, because it reads them on creation.
        QSettings settings;
        settings.setValue(QStringLiteral("Palette"), kind);
        settings.setValue(QStringLiteral("FixedPalette"), colours);
        settings.sync();
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QCOMPARE(static_cast<int>(c->settings().palette.kind), expected);
        QCOMPARE(static_cast<int>(c->engine()->m_palette.kind), expected);
        QCOMPARE(static_cast<int>(c->widgets().paletteChoice()), expected);
        QCOMPARE(c->widgets().m_comboPalette->count(), items);
        // Of the rows, "fixed with colours" is the one that gets here. Its text #102030,#ffeedd
        // must become the two colours below, in the same order.
        if (expected == static_cast<int>(PaletteKind::Fixed)) {
            const std::vector<PaletteColour> fixed{{0x10, 0x20, 0x30}, {0xff, 0xee, 0xdd}};
            QVERIFY(c->settings().palette.colours == fixed);
            QVERIFY(c->engine()->m_palette.colours == fixed);
            // Reset chooses the octree's palette and keeps the fixed one on offer.
            c->resetSettings();
            QCOMPARE(c->settings().palette.kind, PaletteKind::Octree);
            // The colours on offer are kept apart from the palette in use, so they remain after
            // the settings have gone back to Octree.
            QVERIFY(c->fixedColours() == fixed);
            QCOMPARE(c->widgets().m_comboPalette->count(), 3);
            QCOMPARE(QSettings().value(QStringLiteral("FixedPalette")).toString(), QStringLiteral("#102030,#ffeedd"));
        }
    }

    void germanTexts()
    {
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(":/i18n/quillmark_de.qm")));
        // Qt asks the translator installed last first, so German wins over one installed earlier.
        // It must be in place before the window is made, which sets its texts on creation.
        qApp->installTranslator(&german);
        TestWindow w = makeTestWindow();
        const MainWindowWidgets& ui = w.controller->widgets();
        QCOMPARE(modeButton(w.controller, kRowPixelArt)->text(), QStringLiteral("Pixelgrafik"));
        QCOMPARE(ui.m_comboPreset->itemText(presetIndex("logo")), QStringLiteral("Logo"));
        QCOMPARE(ui.m_comboPreset->itemText(presetIndex("photo")), QStringLiteral("Foto"));
        QCOMPARE(ui.m_comboPalette->itemText(1), QStringLiteral("Sauber"));
        choose(w.controller, presetIndex("photo"));
        // The value 1 has to differ from the photo preset's speckle limit, or no mark would be
        // shown. The mark itself must be translated along with the name.
        ui.m_spinSpeckleLimit->setValue(1);
        QCOMPARE(ui.m_comboPreset->currentText(), QStringLiteral("Foto (geändert)"));
        QCOMPARE(ui.m_comboPreset->itemData(presetIndex("photo"), Qt::ToolTipRole).toString(),
                 QStringLiteral("16 Farben des Fotos, kleine Flecken verworfen"));
        // Later tests expect English texts. If a check above fails and returns early, the
        // destructor of QTranslator removes it too.
        qApp->removeTranslator(&german);
    }

    // Every preset has its description as its tooltip, in English without a translation.
    void presetsHaveTheirDescriptionsAsTooltips()
    {
        TestWindow w = makeTestWindow();
        // Item and preset are matched by position, the same order that presetIndex() relies on.
        for (size_t i = 0; i < tracePresets().size(); ++i)
            QCOMPARE(w.controller->widgets().m_comboPreset->itemData(static_cast<int>(i), Qt::ToolTipRole).toString(),
                     QString::fromLatin1(tracePresets()[i].description));
    }
};

QTEST_MAIN(PresetsTest)
#include "app_presets_test.moc"
