#include "MainWindowWidgets.h"

#include "CIImageView.h"
#include "CIPDFView.h"
#include "CIRespondMouseView.h"
#include "FlowLayout.h"
#include "InfoPlist.h"
#include "LayerStrip.h"
#include "TraceParameters.h"
#include "TracePresets.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Narrower than this a slider can no longer be set to a chosen value.
constexpr int kSliderMinimumWidth = 100;

// Smaller than this the picture can no longer be looked at, even fitted.
constexpr QSize kContentMinimumSize(320, 240);

// The window's narrowest: the panels wrap onto further rows down to it, and the widest group of
// controls (the mode buttons) still fits; laptops of 1366 × 768 have room to spare.
constexpr int kWindowMinimumWidth = 800;

// Qt takes a widget never shown inside a hidden panel for hidden, and a layout gives it no room: the
// panels of the other modes would then claim less than they need once shown, and the window would
// grow. Widgets not hidden on purpose are shown, so that every panel claims its room from the start.
void showInPanel(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets)
        if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            w->show();
}

// The mode panels' shared place: as high, for a width, as the highest panel is at that width, shown or
// not, so that the rows below stay put and the window keeps its size whichever mode is shown.
class PanelStackLayout : public QStackedLayout {
public:
    using QStackedLayout::QStackedLayout;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        int height = 0;
        for (int i = 0; i < count(); ++i)
            if (const QWidget* panel = itemAt(i)->widget())
                height = std::max(
                    {height, panel->minimumSizeHint().height(),
                     panel->hasHeightForWidth() ? panel->heightForWidth(width) : panel->sizeHint().height()});
        return height;
    }
};

// A slider longer than this sets values no more finely, and moves its value box far from its label.
constexpr int kSliderGroupMaximumWidth = 480;

// Widgets the rows keep together: a label with its slider and value box, or buttons that belong
// together. A slider takes the room the row leaves, up to kSliderGroupMaximumWidth.
QWidget* makeGroup(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* group = new QWidget(parent);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    bool slider = false;
    for (QWidget* w : widgets) {
        slider = slider || qobject_cast<QSlider*>(w);
        row->addWidget(w, qobject_cast<QSlider*>(w) ? 1 : 0);
    }
    if (slider)
        group->setMaximumWidth(kSliderGroupMaximumWidth);
    showInPanel(widgets);
    showInPanel({group});
    return group;
}

// The range has to be set here because makeValueBox copies it from the slider. A new slider stands
// at 0, so a range that begins above 0 moves it to its minimum at once.
QSlider* makeSlider(int minimum, int maximum, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setMinimumWidth(kSliderMinimumWidth);
    // Each change restarts the preview; send it once the slider is let go.
    slider->setTracking(false);
    return slider;
}

// A spin box beside slider that shows its value, also while it is dragged, and sets it when edited.
// The slider alone reports changes onwards.
QSpinBox* makeValueBox(QSlider* slider, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    // The range is copied once: a later setRange on the slider would not reach the box, and the
    // two would then clamp differently.
    box->setRange(slider->minimum(), slider->maximum());
    box->setValue(slider->value());
    // A typed number counts once it is complete, not at every digit.
    box->setKeyboardTracking(false);
    // Carries committed values to the box: a released drag, a key press or a setValue from code,
    // which emits valueChanged even with tracking off.
    QObject::connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
    // With tracking off, sliderMoved is the signal that reports a drag while it goes on. Dragging
    // from 10 to 40 makes the box count along while slider->value() stays 10; letting go then
    // emits valueChanged(40) once.
    QObject::connect(slider, &QSlider::sliderMoved, box, [box](int v) {
        // Without the blocker the box would answer with its own valueChanged, which sets the
        // slider and so commits each step of the drag, defeating setTracking(false).
        const QSignalBlocker quiet(box);
        box->setValue(v);
    });
    // The two connections form a loop that ends by itself, because setValue emits nothing for an
    // unchanged value: typing 25 sets the slider to 25, the slider sets the box to 25, and there
    // it stops.
    QObject::connect(box, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    return box;
}

// A box for a real-number tracing control, with two decimals.
QDoubleSpinBox* makeRealBox(const TraceParameterRealRange& range, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(2);
    box->setRange(range.minimum, range.maximum);
    box->setSingleStep(0.05);
    box->setValue(range.defaultValue);
    box->setKeyboardTracking(false);
    return box;
}
} // namespace

void MainWindowWidgets::setupUi(QMainWindow* window, QWidget* owner)
{
    m_window = window;
    m_window->setCentralWidget(owner);
    m_window->setWindowIcon(QIcon(QStringLiteral(":/Icon.png")));
    auto* column = new QVBoxLayout(owner);
    column->addLayout(buildTopRow(owner));
    column->addLayout(buildOptionsRow(owner));
    column->addWidget(buildAdvancedPanel(owner));
    column->addLayout(buildStatusRow(owner));
    m_layerStrip = new LayerStrip(owner);
    column->addWidget(m_layerStrip);
    column->addWidget(buildContentArea(owner), 1);
    // The counts live in the window's status bar, where the full width is theirs.
    m_resultCountsLabel = new QLabel(m_window);
    m_window->statusBar()->addWidget(m_resultCountsLabel, 1);
    m_detailFitLabel = new QLabel(m_window);
    // A long notice wraps rather than widening the window.
    m_detailFitLabel->setWordWrap(true);
    m_window->statusBar()->addPermanentWidget(m_detailFitLabel);
    buildMenu();
    buildKeys(owner);
    assignMnemonics();
    QObject::connect(m_buttonAdvanced, &QToolButton::toggled, m_window, [this] { holdMinimumSize(); });
}

void MainWindowWidgets::holdMinimumSize()
{
    // The rows' heights at the narrowest width, added up here: a row whose height does not depend on
    // its width reports none for a given width.
    // The groups' layouts take their texts' sizes once their pending requests have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The hidden panels' changes have not reached the place they share, and their controls take their
    // style's sizes only once polished.
    for (QWidget* panel : {m_edgeModeSetView, m_colorModeSetView, m_blackWhiteModeSetView, m_advancedSetView}) {
        for (QWidget* control : panel->findChildren<QWidget*>())
            control->ensurePolished();
        panel->updateGeometry();
    }
    m_modeSetView->updateGeometry();
    QLayout* column = m_window->centralWidget()->layout();
    const QMargins margins = column->contentsMargins();
    const int width = kWindowMinimumWidth - margins.left() - margins.right();
    int height = margins.top() + margins.bottom();
    int rows = 0;
    for (int i = 0; i < column->count(); ++i) {
        const QLayoutItem* item = column->itemAt(i);
        if (item->isEmpty())
            continue;
        height += std::max(item->minimumHeightForWidth(width), item->minimumSize().height());
        ++rows;
    }
    height += std::max(rows - 1, 0) * std::max(column->spacing(), 0);
    const int chrome = m_window->menuBar()->sizeHint().height() + m_window->statusBar()->sizeHint().height();
    m_window->setMinimumSize(kWindowMinimumWidth, height + chrome);
}

void MainWindowWidgets::showSettings(const TraceSettings& settings, int32_t manualCutoff, bool gray, bool fixedPalette)
{
    offerFixedPalette(fixedPalette || settings.palette.kind == PaletteKind::Fixed);
    m_comboPalette->setCurrentIndex(m_comboPalette->findData(static_cast<int>(settings.palette.kind)));
    m_sliderEdgeModeLowThreshold->setValue(settings.edgeModeLowThreshold);
    m_sliderColorModeColorNumber->setValue(settings.colorModeColorNumber);
    m_sliderColorModeSmoothPara->setValue(settings.colorModeSmoothPara);
    m_buttonCheckBoxGray->setChecked(gray);
    m_buttonCheckBoxStackScan->setChecked(settings.scanStack);
    const bool cutoffAuto = settings.blackWhiteCutoff == kBlackWhiteCutoffAuto;
    m_sliderBlackWhiteCutoff->setValue(manualCutoff);
    m_buttonCheckBoxCutoffAuto->setChecked(cutoffAuto);
    enableCutoff(cutoffAuto);
    m_buttonCheckBoxKeepTransparency->setChecked(settings.keepTransparency);
    m_buttonCheckBoxRemoveBackground->setChecked(settings.removeBackground);
    m_sliderSpeckleLimit->setValue(settings.speckleLimit);
    m_spinCornerThreshold->setValue(settings.cornerThreshold);
    m_spinCurveTolerance->setValue(settings.curveTolerance);
    m_sliderPrecision->setValue(settings.precision);
    m_sliderDetail->setValue(settings.detail);
}

QLayout* MainWindowWidgets::buildTopRow(QWidget* owner)
{
    auto* top = new FlowLayout;
    m_labelFile = new QLabel(owner);
    m_buttonImport = new QPushButton(owner);
    m_buttonExport = new QPushButton(owner);
    m_labelMode = new QLabel(owner);
    m_radioGroup = new QButtonGroup(owner);
    top->addWidget(makeGroup(owner, {m_labelFile, m_buttonImport, m_buttonExport}));
    top->addWidget(buildPresetMenu(owner));
    QWidget* modes = makeGroup(owner, {m_labelMode});
    for (int row : {kRowEdge, kRowColor, kRowBlackWhite, kRowLineArt, kRowPixelArt}) {
        auto* mode = new QRadioButton(modes);
        m_radioGroup->addButton(mode, row);
        modes->layout()->addWidget(mode);
    }
    m_radioGroup->button(kRowEdge)->setChecked(true);
    top->addWidget(modes);
    m_buttonAdvanced = new QToolButton(owner);
    m_buttonAdvanced->setCheckable(true);
    m_buttonAdvanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_buttonAdvanced->setArrowType(Qt::RightArrow);
    m_buttonReset = new QPushButton(owner);
    top->addWidget(makeGroup(owner, {m_buttonAdvanced, m_buttonReset}));
    return top;
}

QWidget* MainWindowWidgets::buildPresetMenu(QWidget* owner)
{
    m_labelPreset = new QLabel(owner);
    m_comboPreset = new QComboBox(owner);
    // The names are set in the user's language with the other texts.
    for (const TracePreset& preset : tracePresets())
        m_comboPreset->addItem(QString::fromLatin1(preset.name));
    m_comboPreset->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return makeGroup(owner, {m_labelPreset, m_comboPreset});
}

QLayout* MainWindowWidgets::buildStatusRow(QWidget* owner)
{
    auto* status = new FlowLayout;
    m_buttonFullImage = new QPushButton(infoPlist("Fit"), owner);
    m_zoomRatioLabel = new QLabel(owner);
    m_imageInfoLabel = new QLabel(owner);
    m_processStateLabel = new QLabel(owner);
    m_progressIndicator = new QProgressBar(owner);
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setMaximumWidth(120);
    // The row keeps the indicator's place while it is hidden, so that nothing beside it moves.
    // It keeps its own width rather than taking the room the row leaves.
    QSizePolicy keepPlace(QSizePolicy::Preferred, m_progressIndicator->sizePolicy().verticalPolicy());
    keepPlace.setRetainSizeWhenHidden(true);
    m_progressIndicator->setSizePolicy(keepPlace);
    m_progressIndicator->hide();
    m_buttonStop = new QPushButton(owner);
    m_buttonStop->setEnabled(false);
    m_actionStop = new QAction(owner);
    m_actionStop->setShortcut(QKeySequence(Qt::Key_Escape));
    m_actionStop->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(m_actionStop);
    m_buttonResume = new QPushButton(infoPlist("Resume"), owner);
    m_buttonResume->setToolTip(infoPlist("Runs again what Stop stopped"));
    m_buttonResume->setEnabled(false);
    m_appVersion = new QLabel(owner);
    m_tabView = new QTabBar(owner);
    m_tabView->addTab(QStringLiteral("Original"));
    m_tabView->addTab(QStringLiteral("Preview"));
    m_tabView->addTab(QStringLiteral("Result"));
    // Every tab stays in sight: the row makes room for all three rather than scrolling them.
    m_tabView->setUsesScrollButtons(false);
    m_tabView->setElideMode(Qt::ElideNone);
    status->addWidget(m_tabView);
    m_comboResultView = new QComboBox(owner);
    m_comboResultView->addItem(infoPlist("Result"), int(ResultViewStyle::Result));
    m_comboResultView->addItem(infoPlist("Split"), int(ResultViewStyle::Split));
    m_comboResultView->addItem(infoPlist("Outlines"), int(ResultViewStyle::Outlines));
    m_comboResultView->addItem(infoPlist("Outlines over picture"), int(ResultViewStyle::OutlinesOverPicture));
    m_comboResultView->setToolTip(infoPlist("What the Result tab shows: the result, the picture and the result "
                                            "split by a divider, or the outlines with their nodes"));
    status->addWidget(m_comboResultView);
    // The zoom and the image's size take the room the row leaves, which puts them on its right.
    QWidget* view = makeGroup(owner, {m_buttonFullImage, m_zoomRatioLabel, m_imageInfoLabel});
    static_cast<QHBoxLayout*>(view->layout())->insertStretch(0, 1);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    status->addWidget(view);
    status->addWidget(makeGroup(owner, {m_processStateLabel, m_progressIndicator, m_buttonStop, m_buttonResume, m_appVersion}));
    return status;
}

// The three content views and the overlay share one cell, so they have the same origin and size.
QWidget* MainWindowWidgets::buildContentArea(QWidget* owner)
{
    auto* content = new QWidget(owner);
    content->setMinimumSize(kContentMinimumSize);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    m_tabPages = new QStackedWidget(content);
    m_originalImageView = new CIImageView(m_tabPages);
    m_previewImageView = new CIImageView(m_tabPages);
    m_resultPDFView = new CIPDFView(m_tabPages);
    // Pages are added in the order of the tabs, so a tab's index is also its page's index. The tab
    // bar and the stack are not connected here; whoever handles a tab change has to switch the
    // page.
    m_tabPages->addWidget(m_originalImageView);
    m_tabPages->addWidget(m_previewImageView);
    m_tabPages->addWidget(m_resultPDFView);
    m_respondMouseView = new CIRespondMouseView(content);
    // The overlay needs the views and the zoom label to exist already, so this method has to run
    // after buildStatusRow.
    m_respondMouseView->setOutlets(m_originalImageView, m_previewImageView, m_resultPDFView, m_zoomRatioLabel);
    grid->addWidget(m_tabPages, 0, 0);
    grid->addWidget(m_respondMouseView, 0, 0);
    // Keeps the overlay above the page stack, so that mouse events over the content reach it
    // first. Switching pages reorders widgets inside the stack only and leaves the overlay on top.
    m_respondMouseView->raise();
    return content;
}

void MainWindowWidgets::buildSettingsPanels()
{
    // The panels share one place, as large as the largest needs, so that the window keeps its size
    // whichever mode is shown.
    auto* panels = new PanelStackLayout(m_modeSetView);
    panels->setContentsMargins(0, 0, 0, 0);

    m_edgeModeSetView = new QWidget(m_modeSetView);
    auto* edgeLayout = new FlowLayout(m_edgeModeSetView);
    edgeLayout->setContentsMargins(0, 0, 0, 0);
    m_labelThreshold = new QLabel(m_edgeModeSetView);
    m_sliderEdgeModeLowThreshold
        = makeSlider(kEdgeModeLowThreshold.minimum, kEdgeModeLowThreshold.maximum, m_edgeModeSetView);
    m_spinEdgeModeLowThreshold = makeValueBox(m_sliderEdgeModeLowThreshold, m_edgeModeSetView);
    edgeLayout->addWidget(
        makeGroup(m_edgeModeSetView, {m_labelThreshold, m_sliderEdgeModeLowThreshold, m_spinEdgeModeLowThreshold}));

    m_colorModeSetView = new QWidget(m_modeSetView);
    auto* colorLayout = new FlowLayout(m_colorModeSetView);
    colorLayout->setContentsMargins(0, 0, 0, 0);
    m_labelColorNumber = new QLabel(m_colorModeSetView);
    m_sliderColorModeColorNumber
        = makeSlider(kColorModeColorNumber.minimum, kColorModeColorNumber.maximum, m_colorModeSetView);
    m_labelSmoothRadius = new QLabel(m_colorModeSetView);
    m_sliderColorModeSmoothPara
        = makeSlider(kColorModeSmoothPara.minimum, kColorModeSmoothPara.maximum, m_colorModeSetView);
    m_buttonCheckBoxGray = new QCheckBox(m_colorModeSetView);
    m_buttonCheckBoxStackScan = new QCheckBox(m_colorModeSetView);
    m_spinColorModeColorNumber = makeValueBox(m_sliderColorModeColorNumber, m_colorModeSetView);
    m_spinColorModeSmoothPara = makeValueBox(m_sliderColorModeSmoothPara, m_colorModeSetView);
    m_labelPalette = new QLabel(m_colorModeSetView);
    m_comboPalette = new QComboBox(m_colorModeSetView);
    m_comboPalette->addItem(QString(), static_cast<int>(PaletteKind::Octree));
    m_comboPalette->addItem(QString(), static_cast<int>(PaletteKind::Clean));
    // Its names come later, while the panel may be hidden: it takes their width when they come.
    m_comboPalette->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    colorLayout->addWidget(
        makeGroup(m_colorModeSetView, {m_labelColorNumber, m_sliderColorModeColorNumber, m_spinColorModeColorNumber}));
    colorLayout->addWidget(
        makeGroup(m_colorModeSetView, {m_labelSmoothRadius, m_sliderColorModeSmoothPara, m_spinColorModeSmoothPara}));
    colorLayout->addWidget(makeGroup(m_colorModeSetView, {m_buttonCheckBoxGray, m_buttonCheckBoxStackScan}));
    colorLayout->addWidget(makeGroup(m_colorModeSetView, {m_labelPalette, m_comboPalette}));

    m_blackWhiteModeSetView = buildBlackWhitePanel(m_modeSetView);

    panels->addWidget(m_edgeModeSetView);
    panels->addWidget(m_colorModeSetView);
    panels->addWidget(m_blackWhiteModeSetView);
}

QWidget* MainWindowWidgets::buildBlackWhitePanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* layout = new FlowLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_labelCutoff = new QLabel(panel);
    // The slider offers the manual cutoffs; the engine's 0 is the Auto check box.
    m_sliderBlackWhiteCutoff = makeSlider(kBlackWhiteCutoffAuto + 1, kBlackWhiteCutoff.maximum, panel);
    m_spinBlackWhiteCutoff = makeValueBox(m_sliderBlackWhiteCutoff, panel);
    m_buttonCheckBoxCutoffAuto = new QCheckBox(panel);
    layout->addWidget(makeGroup(panel, {m_labelCutoff, m_sliderBlackWhiteCutoff, m_spinBlackWhiteCutoff}));
    layout->addWidget(makeGroup(panel, {m_buttonCheckBoxCutoffAuto}));
    return panel;
}

// The settings panel of the mode, then the options that act in several modes.
QLayout* MainWindowWidgets::buildOptionsRow(QWidget* owner)
{
    auto* row = new FlowLayout;
    m_modeSetView = new QWidget(owner);
    buildSettingsPanels();
    row->addWidget(m_modeSetView);
    m_buttonCheckBoxKeepTransparency = new QCheckBox(owner);
    m_buttonCheckBoxRemoveBackground = new QCheckBox(owner);
    row->addWidget(makeGroup(owner, {m_buttonCheckBoxKeepTransparency, m_buttonCheckBoxRemoveBackground}));
    return row;
}

// A row under the options that the Advanced button opens and closes.
QWidget* MainWindowWidgets::buildAdvancedPanel(QWidget* owner)
{
    m_advancedSetView = new QWidget(owner);
    auto* advanced = new FlowLayout(m_advancedSetView);
    advanced->setContentsMargins(0, 0, 0, 0);
    m_labelSpeckle = new QLabel(m_advancedSetView);
    m_sliderSpeckleLimit = makeSlider(kSpeckleLimit.minimum, kSpeckleLimit.maximum, m_advancedSetView);
    m_spinSpeckleLimit = makeValueBox(m_sliderSpeckleLimit, m_advancedSetView);
    m_labelCorners = new QLabel(m_advancedSetView);
    m_spinCornerThreshold = makeRealBox(kCornerThreshold, m_advancedSetView);
    m_labelTolerance = new QLabel(m_advancedSetView);
    m_spinCurveTolerance = makeRealBox(kCurveTolerance, m_advancedSetView);
    m_labelPrecision = new QLabel(m_advancedSetView);
    m_sliderPrecision = makeSlider(kPrecision.minimum, kPrecision.maximum, m_advancedSetView);
    m_spinPrecision = makeValueBox(m_sliderPrecision, m_advancedSetView);
    m_labelDetail = new QLabel(m_advancedSetView);
    m_sliderDetail = makeSlider(kDetail.minimum, kDetail.maximum, m_advancedSetView);
    m_spinDetail = makeValueBox(m_sliderDetail, m_advancedSetView);
    QWidget* const parent = m_advancedSetView;
    advanced->addWidget(makeGroup(parent, {m_labelSpeckle, m_sliderSpeckleLimit, m_spinSpeckleLimit}));
    advanced->addWidget(makeGroup(parent, {m_labelCorners, m_spinCornerThreshold}));
    advanced->addWidget(makeGroup(parent, {m_labelTolerance, m_spinCurveTolerance}));
    advanced->addWidget(makeGroup(parent, {m_labelPrecision, m_sliderPrecision, m_spinPrecision}));
    advanced->addWidget(makeGroup(parent, {m_labelDetail, m_sliderDetail, m_spinDetail}));
    m_advancedSetView->hide();
    QObject::connect(m_buttonAdvanced, &QToolButton::toggled, m_advancedSetView, [this](bool open) {
        m_advancedSetView->setVisible(open);
        m_buttonAdvanced->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    return m_advancedSetView;
}

void MainWindowWidgets::showModePanel(int row)
{
    if (QAbstractButton* mode = m_radioGroup->button(row))
        mode->setChecked(true);
    const bool colourPanel = row == kRowColor || row == kRowPixelArt;
    QWidget* panel = colourPanel ? m_colorModeSetView : row == kRowEdge ? m_edgeModeSetView : m_blackWhiteModeSetView;
    static_cast<QStackedLayout*>(m_modeSetView->layout())->setCurrentWidget(panel);
    // Where the engine would ignore them: only the Colour modes have a background layer, and strokes
    // have no corners. Pixel art keeps every pixel as it is: no smoothing, no grey, no curves, no
    // specks dropped, transparency always kept.
    const bool pixelArt = row == kRowPixelArt;
    for (QWidget* w : {static_cast<QWidget*>(m_labelSmoothRadius), static_cast<QWidget*>(m_sliderColorModeSmoothPara),
                       static_cast<QWidget*>(m_spinColorModeSmoothPara), static_cast<QWidget*>(m_buttonCheckBoxGray),
                       static_cast<QWidget*>(m_buttonCheckBoxKeepTransparency), static_cast<QWidget*>(m_labelSpeckle),
                       static_cast<QWidget*>(m_sliderSpeckleLimit), static_cast<QWidget*>(m_spinSpeckleLimit),
                       static_cast<QWidget*>(m_labelTolerance), static_cast<QWidget*>(m_spinCurveTolerance)})
        w->setEnabled(!pixelArt);
    m_buttonCheckBoxRemoveBackground->setEnabled(colourPanel);
    m_spinCornerThreshold->setEnabled(row != kRowLineArt && !pixelArt);
    m_labelCorners->setEnabled(row != kRowLineArt && !pixelArt);
    // Line art strokes the picture itself, at detail 1; Pixel art's outlines are the pixel edges.
    const bool detailActs = row != kRowLineArt && !pixelArt;
    for (QWidget* w : {static_cast<QWidget*>(m_labelDetail), static_cast<QWidget*>(m_sliderDetail),
                       static_cast<QWidget*>(m_spinDetail)})
        w->setEnabled(detailActs);
}

void MainWindowWidgets::offerFixedPalette(bool offered)
{
    const int fixed = m_comboPalette->findData(static_cast<int>(PaletteKind::Fixed));
    if (offered && fixed < 0) {
        m_comboPalette->addItem(QString(), static_cast<int>(PaletteKind::Fixed));
        localizePaletteItems();
    } else if (!offered && fixed >= 0)
        m_comboPalette->removeItem(fixed);
}

PaletteKind MainWindowWidgets::paletteChoice() const
{
    return static_cast<PaletteKind>(m_comboPalette->currentData().toInt());
}

// The slider and the box keep their value while disabled, so switching Auto off brings back the
// last manual cutoff.
void MainWindowWidgets::enableCutoff(bool cutoffAuto)
{
    m_sliderBlackWhiteCutoff->setEnabled(!cutoffAuto);
    m_spinBlackWhiteCutoff->setEnabled(!cutoffAuto);
}

void MainWindowWidgets::showDetailFit(int32_t detail, int32_t largest)
{
    if (largest >= detail || largest < kDetail.minimum) {
        m_detailFitLabel->clear();
        return;
    }
    m_detailFitLabel->setText(
        infoPlist("This image is too large for detail %1: it is traced at detail %2, the largest that fits.")
            .arg(detail)
            .arg(largest));
}
