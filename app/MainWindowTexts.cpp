// The texts of the main window's controls in the user's language: titles, tooltips with the ranges
// and defaults of TraceParameters.h (as `convert --help` gives them), and the widths reserved for the
// status texts.
#include "MainWindowWidgets.h"

#include "CIPDFView.h"
#include "EmptyResult.h"
#include "InfoPlist.h"
#include "LayerStrip.h"
#include "OutputFormat.h"
#include "TraceParameters.h"
#include "TracePresets.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <string_view>

namespace {
// A number as the tooltips show it: no trailing zeros.
QString numberText(double value)
{
    // Format 'g' with four significant digits drops trailing zeros: 0.50 gives "0.5" and 100.0
    // gives "100". From 10000 on it switches to an exponent ("1e+04"), so it suits only the small
    // real ranges.
    return QString::number(value, 'g', 4);
}

// The name a preset of tracePresets() has in the menu, in the user's language; a preset without one
// is shown by its word.
QString presetTitle(const char* name)
{
    // The titles are keys for infoPlist, not finished texts, so the table can be static while the
    // language is looked up at each call.
    static const struct {
        const char* name;
        const char* title;
    } titles[] = {{"defaults", "Defaults"}, {"logo", "Logo"},     {"clipart", "Clip art"}, {"photo", "Photo"},
                  {"lineart", "Line art"},  {"sketch", "Sketch"}, {"pixel", "Pixel art"}};
    // The string_view on the left makes this compare characters; two plain char pointers would be
    // compared by address.
    for (const auto& title : titles)
        if (std::string_view(name) == title.name)
            return infoPlist(title.title);
    // This word does not pass through infoPlist, so a preset added without a row in the table
    // shows the same word in every language.
    return QString::fromLatin1(name);
}
} // namespace

// Sets every text from scratch, then hands over to the methods for each group of controls. The
// widgets are used without a null check, so setupUi must have built them first. Nothing is
// accumulated between calls apart from the preset menu's state, which localizeColourTexts resets
// to an unmodified title.
void MainWindowWidgets::localizeTexts()
{
    m_window->setWindowTitle(infoPlist("Quillmark"));
    // The version is read here once; one set on the application later does not reach the label
    // until the texts are set again.
    m_appVersion->setText(QStringLiteral("v") + QCoreApplication::applicationVersion());
    m_labelFile->setText(infoPlist("File:"));
    m_buttonImport->setText(infoPlist("Import an Image"));
    m_buttonExport->setText(infoPlist("Export"));
    m_labelMode->setText(infoPlist("Mode:"));
    // The ids are those buildTopRow gave the buttons. QButtonGroup::button returns null for an
    // unknown id, so each row named here must also be in that method's list.
    m_radioGroup->button(kRowEdge)->setText(infoPlist("Edge"));
    m_radioGroup->button(kRowColor)->setText(infoPlist("Color"));
    m_radioGroup->button(kRowBlackWhite)->setText(infoPlist("Black and White"));
    m_radioGroup->button(kRowLineArt)->setText(infoPlist("Line art"));
    m_radioGroup->button(kRowPixelArt)->setText(infoPlist("Pixel art"));
    // The indices follow the order in which buildStatusRow adds the tabs; reordering them there
    // means changing these lines and the tab tooltips too.
    m_tabView->setTabText(0, infoPlist("Original"));
    m_tabView->setTabText(1, infoPlist("Preview"));
    m_tabView->setTabText(2, infoPlist("Result"));
    m_labelThreshold->setText(infoPlist("Threshold:"));
    m_buttonCheckBoxGray->setText(infoPlist("Gray"));
    m_buttonCheckBoxStackScan->setText(infoPlist("Stack Scan"));
    m_labelColorNumber->setText(infoPlist("Color Number:"));
    // The locale's name only goes to the log; no text here is chosen by it.
    qInfo("%s", qPrintable(QLocale::system().name()));
    m_labelSmoothRadius->setText(infoPlist("Smooth Radius:"));
    m_menuItemAbout->setText(infoPlist("About"));
    m_menuItemHowToUse->setText(infoPlist("How to Use"));
    m_menuItemManual->setText(infoPlist("Manual"));
    m_menuItemQuit->setText(infoPlist("Quit"));
    m_menuFile->setTitle(infoPlist("File"));
    m_menuHelp->setTitle(infoPlist("Help"));
    m_menuItemImport->setText(infoPlist("Import"));
    m_menuItemExport->setText(infoPlist("Export"));
    m_menuRecent->setTitle(infoPlist("Open Recent"));
    m_menuEdit->setTitle(infoPlist("Edit"));
    m_menuItemCopy->setText(infoPlist("Copy"));
    m_menuItemPaste->setText(infoPlist("Paste"));
    m_buttonStop->setText(infoPlist("Stop"));
    m_buttonReset->setText(infoPlist("Reset"));
    localizeOptionTexts();
    localizeColourTexts();
    m_layerStrip->localizeTexts();
    reserveTextWidths();
    localizeToolTips();
}

// The texts and tooltips of the cutoff, the options row and the Advanced panel; the tooltips give the
// ranges and defaults of TraceParameters.h, as `convert --help` does.
void MainWindowWidgets::localizeOptionTexts()
{
    m_labelCutoff->setText(infoPlist("Cutoff:"));
    m_buttonCheckBoxCutoffAuto->setText(infoPlist("Auto"));
    m_buttonCheckBoxKeepTransparency->setText(infoPlist("Keep transparency"));
    m_buttonCheckBoxRemoveBackground->setText(infoPlist("Remove background"));
    m_buttonAdvanced->setText(infoPlist("Advanced"));
    m_labelSpeckle->setText(infoPlist("Speckle:"));
    m_labelCorners->setText(infoPlist("Corners:"));
    m_labelTolerance->setText(infoPlist("Tolerance:"));

    // The mode buttons' tooltips are spread out: these two are set here, Pixel art's in
    // localizeColourTexts, and those for the edges and the colours in localizeToolTips.
    m_radioGroup->button(kRowBlackWhite)
        ->setToolTip(infoPlist("Traces the pixels darker than the cutoff as one black layer"));
    m_radioGroup->button(kRowLineArt)
        ->setToolTip(infoPlist("Traces single strokes down the middle of the ink of the picture made black "
                               "and white, each with its width"));
    // The range starts one above kBlackWhiteCutoffAuto because that value itself means Auto;
    // buildBlackWhitePanel gives the slider the same limits. By the formula in the text, pure red
    // (255, 0, 0) has a grey of about 76, so a cutoff of 100 makes it black and one of 50 does
    // not.
    const QString cutoff = infoPlist("Black and white and line art: a pixel whose grey (0.299 R + 0.587 G + "
                                     "0.114 B, over white) is below the cutoff is black (%1-%2)")
                               .arg(kBlackWhiteCutoffAuto + 1)
                               .arg(kBlackWhiteCutoff.maximum);
    // Label, slider and box share one text, so the help appears wherever the pointer rests in the
    // group.
    m_labelCutoff->setToolTip(cutoff);
    m_sliderBlackWhiteCutoff->setToolTip(cutoff);
    m_spinBlackWhiteCutoff->setToolTip(cutoff);
    m_buttonCheckBoxCutoffAuto->setToolTip(
        infoPlist("The cutoff chosen from the picture: Otsu's threshold of the grey levels (default on)"));
    // The limit is filled in from the constant, so the translated text need not change with it.
    m_buttonCheckBoxKeepTransparency->setToolTip(
        infoPlist("Edge: the picture is seen on white, so transparent pixels are not black. Color, black "
                  "and white and line art: pixels with alpha below %1 belong to no layer and take no colour "
                  "of the palette (default off)")
            .arg(kOpaqueAlphaMinimum));
    m_buttonCheckBoxRemoveBackground->setToolTip(
        infoPlist("Color: the bottom layer (the lightest, painted first) is not written (default off)"));
    m_buttonAdvanced->setToolTip(
        infoPlist("Shows or hides the speckle, corner, tolerance, precision and detail controls"));
    // Each arg call fills the lowest numbered place still open, so the calls must stay in the
    // order minimum, maximum, default.
    const QString speckle = infoPlist("Drops outlines that enclose this many pixels or fewer (%1-%2, default %3)")
                                .arg(kSpeckleLimit.minimum)
                                .arg(kSpeckleLimit.maximum)
                                .arg(kSpeckleLimit.defaultValue);
    m_labelSpeckle->setToolTip(speckle);
    m_sliderSpeckleLimit->setToolTip(speckle);
    m_spinSpeckleLimit->setToolTip(speckle);
    // The limits are real numbers, so they go through numberText first; this arg overload then
    // fills all three places in one pass.
    const QString corners
        = infoPlist("Corner threshold: higher keeps fewer corners, 0 gives polygons (%1-%2, default %3)")
              .arg(numberText(kCornerThreshold.minimum), numberText(kCornerThreshold.maximum),
                   numberText(kCornerThreshold.defaultValue));
    m_labelCorners->setToolTip(corners);
    m_spinCornerThreshold->setToolTip(corners);
    const QString tolerance
        = infoPlist("Curve tolerance in pixels: higher merges more curves, 0 none (%1-%2, default %3)")
              .arg(numberText(kCurveTolerance.minimum), numberText(kCurveTolerance.maximum),
                   numberText(kCurveTolerance.defaultValue));
    m_labelTolerance->setToolTip(tolerance);
    m_spinCurveTolerance->setToolTip(tolerance);
    m_resultCountsLabel->setToolTip(infoPlist("The size of the vector result"));
    localizePreciseTexts();
}

// The Advanced panel's precision and detail, with the ranges and defaults of TraceParameters.h and
// what each costs, as `convert --help` gives them.
void MainWindowWidgets::localizePreciseTexts()
{
    m_labelPrecision->setText(infoPlist("Precision:"));
    m_labelDetail->setText(infoPlist("Detail:"));
    const QString precision
        = infoPlist("Digits after the decimal point of every coordinate written: from 1 on thin lines keep their "
                    "width and shapes their place, and the files grow a little (%1-%2, default %3)")
              .arg(kPrecision.minimum)
              .arg(kPrecision.maximum)
              .arg(kPrecision.defaultValue);
    // The casts are needed because a braced list in a range-for must have elements of one type,
    // and these are three different widget classes.
    for (QWidget* w : {static_cast<QWidget*>(m_labelPrecision), static_cast<QWidget*>(m_sliderPrecision),
                       static_cast<QWidget*>(m_spinPrecision)})
        w->setToolTip(precision);
    // The enlargement applies to both width and height: detail 3 means 3 × 3 = 9 times the pixels,
    // hence the warning about time and memory. The fourth place takes the precision that a detail
    // above 1 implies.
    const QString detail
        = infoPlist("Every mode but line art: traces the picture enlarged this many times, so that edges fall "
                    "where its anti-aliasing puts them; time and memory grow with the square of the detail "
                    "(%1-%2, default %3). Above 1 it brings precision %4 when that is 0")
              .arg(kDetail.minimum)
              .arg(kDetail.maximum)
              .arg(kDetail.defaultValue)
              .arg(kDetailImpliedPrecision);
    for (QWidget* w : {static_cast<QWidget*>(m_labelDetail), static_cast<QWidget*>(m_sliderDetail),
                       static_cast<QWidget*>(m_spinDetail)})
        w->setToolTip(detail);
    // Only the tooltip is fixed; showDetailFit writes or clears the label's text according to the
    // detail that fits.
    m_detailFitLabel->setToolTip(infoPlist("Larger enlargements would pass the size limit of an image"));
}

// The status labels are as wide as their longest text, so that nothing beside them moves when their
// text changes.
void MainWindowWidgets::reserveTextWidths()
{
    // Measures with the label's own font, so a font changed afterwards needs a new call.
    const auto widest = [](QLabel* label, const QStringList& texts) {
        int width = 0;
        for (const QString& text : texts)
            width = std::max(width, label->fontMetrics().horizontalAdvance(text));
        // This is a minimum, not a fixed width: a text missing from the list can still widen the
        // label and move its neighbours.
        label->setMinimumWidth(width);
    };
    // A new status text has to be added here to keep the row still. emptyResultText() supplies its
    // text whole, without a lookup here.
    widest(m_processStateLabel,
           {infoPlist("Preprocessing..."), infoPlist("Preprocess completed."), infoPlist("Vectorizing..."),
            infoPlist("Image vectorization completed."), emptyResultText(), infoPlist("Stopped."),
            infoPlist("Exporting..."), infoPlist("Export completed.")});
    // Stands for the widest ratio to make room for; shorter ones such as 100% fit inside it.
    widest(m_zoomRatioLabel, {QStringLiteral("10000%")});
}

// Covers the controls whose tooltips the option and colour methods leave out. It sets no visible
// text, so it does not affect the widths reserved before it.
void MainWindowWidgets::localizeToolTips()
{
    m_buttonStop->setToolTip(infoPlist("Stops the reading, the preview or the vectorization under way (Esc)"));
    m_buttonImport->setToolTip(infoPlist("Opens an image to vectorize; you can also drop one on the window"));
    // Built from exportFormats(), so a format added there appears here by itself; names "svg" and
    // "pdf" would read "SVG, PDF".
    QStringList formats;
    for (const ExportFormat& format : exportFormats())
        formats << QString::fromLatin1(format.name).toUpper();
    m_buttonExport->setToolTip(infoPlist("Saves the vector result as %1").arg(formats.join(QStringLiteral(", "))));
    // A missing id gives null and the tooltip is skipped, unlike the lookups by row name, which
    // rely on the button being there.
    if (QAbstractButton* edge = m_radioGroup->button(0))
        edge->setToolTip(infoPlist("Traces the edges of the picture as black shapes"));
    if (QAbstractButton* color = m_radioGroup->button(1))
        color->setToolTip(infoPlist("Reduces the picture to a few colours and traces one layer per colour"));
    // The limits are written into the text, while the slider takes its own from
    // kEdgeModeLowThreshold; a change of that range must be made here and in the translations too.
    const QString threshold = infoPlist("Edge detection threshold (1-255): lower finds more and fainter edges");
    m_labelThreshold->setToolTip(threshold);
    m_sliderEdgeModeLowThreshold->setToolTip(threshold);
    m_spinEdgeModeLowThreshold->setToolTip(threshold);
    const QString colors = infoPlist("Number of colours of the result (%1-%2)")
                               .arg(kColorModeColorNumber.minimum)
                               .arg(kColorModeColorNumber.maximum);
    m_labelColorNumber->setToolTip(colors);
    m_sliderColorModeColorNumber->setToolTip(colors);
    m_spinColorModeColorNumber->setToolTip(colors);
    // As with the edge threshold, these limits are part of the text and must follow
    // kColorModeSmoothPara by hand.
    const QString smooth
        = infoPlist("Smoothing before the colours are chosen (1-30): higher gives fewer small patches");
    m_labelSmoothRadius->setToolTip(smooth);
    m_sliderColorModeSmoothPara->setToolTip(smooth);
    m_spinColorModeSmoothPara->setToolTip(smooth);
    m_buttonCheckBoxGray->setToolTip(infoPlist("Turns the picture grey before the colours are chosen"));
    m_buttonCheckBoxStackScan->setToolTip(
        infoPlist("Each colour layer also covers the darker colours, so that no gaps show between layers"));
    m_buttonFullImage->setToolTip(infoPlist("Fits the whole picture into the window"));
    m_buttonReset->setToolTip(infoPlist("Returns the mode and every setting to its default"));
    m_tabView->setTabToolTip(0, infoPlist("The imported image"));
    m_tabView->setTabToolTip(1, infoPlist("The picture that is vectorized"));
    m_tabView->setTabToolTip(2, infoPlist("The vector result"));
}

// The Pixel art button, the preset menu with each preset's description and the Palette choice.
void MainWindowWidgets::localizeColourTexts()
{
    // The tooltip matches showModePanel, which disables smoothing, grey, tolerance and Keep
    // transparency in this row.
    m_radioGroup->button(kRowPixelArt)
        ->setToolTip(infoPlist("Pixel art: each colour its own layer, outlined along the pixel edges, without "
                               "smoothing or curves; transparency is always kept"));
    m_labelPreset->setText(infoPlist("Preset:"));
    const QString preset = infoPlist("Sets every control for a kind of picture; a control changed afterwards "
                                     "shows the preset as modified");
    m_labelPreset->setToolTip(preset);
    m_comboPreset->setToolTip(preset);
    const std::vector<TracePreset>& presets = tracePresets();
    // Item i belongs to preset i because buildPresetMenu adds them in list order; sorting the menu
    // would attach the wrong descriptions. Both bounds are checked, so neither side is read past
    // its end.
    for (int i = 0; i < m_comboPreset->count() && i < static_cast<int>(presets.size()); ++i)
        m_comboPreset->setItemData(i, infoPlist(presets[static_cast<size_t>(i)].description), Qt::ToolTipRole);
    // As wide as its longest text, modified, from the start: a preset shown as modified later does
    // not widen the row.
    const int current = m_comboPreset->currentIndex();
    int widest = 0;
    // The width is found by really showing each item as modified and asking for the size hint,
    // which under AdjustToContents follows the longest item. One item carries the mark at a time,
    // just as in use.
    for (int i = 0; i < m_comboPreset->count(); ++i) {
        showPreset(i, true);
        widest = std::max(widest, m_comboPreset->sizeHint().width());
    }
    m_comboPreset->setMinimumWidth(widest);
    // Puts back the item that was current before the measuring, with its plain title. A modified
    // mark shown before the call is therefore gone, and the caller has to set it again through
    // showPreset.
    showPreset(current, false);

    m_labelPalette->setText(infoPlist("Palette:"));
    const QString palette = infoPlist("Where the colours come from: the smoothed picture's, the regions' own "
                                      "without the blends along their edges, or the fixed colours");
    m_labelPalette->setToolTip(palette);
    m_comboPalette->setToolTip(palette);
    localizePaletteItems();
}

// Also called by offerFixedPalette, which adds the Fixed item with an empty text and relies on
// this method to name it.
void MainWindowWidgets::localizePaletteItems()
{
    const struct {
        PaletteKind kind;
        const char* text;
        const char* tip;
    } kinds[] = {
        {PaletteKind::Octree, "Smoothed picture", "The colours of the smoothed picture, blends included (default)"},
        {PaletteKind::Clean, "Clean",
         "The colours of the regions, not of the blends along their edges: a one-colour logo stays one fill"},
        {PaletteKind::Fixed, "Fixed", "Exactly the fixed colours: each pixel takes the nearest of them"},
    };
    for (const auto& kind : kinds) {
        // Items are found by the kind stored in them, not by position, because the Fixed item
        // comes and goes. While it is not offered, findData gives -1 and its row is passed over.
        const int item = m_comboPalette->findData(static_cast<int>(kind.kind));
        if (item < 0)
            continue;
        m_comboPalette->setItemText(item, infoPlist(kind.text));
        // The tooltip has its own role, so the palette kind stored as the item's data, which
        // paletteChoice reads, stays untouched.
        m_comboPalette->setItemData(item, infoPlist(kind.tip), Qt::ToolTipRole);
    }
}

// Makes index the current preset and marks it as modified if asked. All titles are rewritten, so a
// mark left on another item disappears: moving from "Logo (modified)" to an unmodified Photo
// leaves both plain.
void MainWindowWidgets::showPreset(int index, bool modified)
{
    const std::vector<TracePreset>& presets = tracePresets();
    for (int i = 0; i < m_comboPreset->count() && i < static_cast<int>(presets.size()); ++i) {
        // The title comes from the preset and not from the item's present text, so repeated calls
        // cannot pile up marks.
        const QString title = presetTitle(presets[static_cast<size_t>(i)].name);
        // The whole phrase is looked up with a place for the title, which lets a translation put
        // the title where its grammar wants it.
        m_comboPreset->setItemText(i, i == index && modified ? infoPlist("%1 (modified)").arg(title) : title);
    }
    // If the index changes, this emits currentIndexChanged, though not activated, which Qt keeps
    // for choices made by the user.
    m_comboPreset->setCurrentIndex(index);
}
