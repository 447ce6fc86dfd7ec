#include "MainWindowWidgets.h"

#include "CIImageView.h"
#include "CIPDFView.h"
#include "CIRespondMouseView.h"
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
#include <QStatusBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Narrower than this a slider can no longer be set to a chosen value.
constexpr int kSliderMinimumWidth = 100;

// Smaller than this the picture can no longer be looked at, even fitted.
constexpr QSize kContentMinimumSize(320, 240);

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
    box->setRange(slider->minimum(), slider->maximum());
    box->setValue(slider->value());
    // A typed number counts once it is complete, not at every digit.
    box->setKeyboardTracking(false);
    QObject::connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
    QObject::connect(slider, &QSlider::sliderMoved, box, [box](int v) {
        const QSignalBlocker quiet(box);
        box->setValue(v);
    });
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
    m_window->statusBar()->addPermanentWidget(m_detailFitLabel);
    buildMenu();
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
    auto* top = new QHBoxLayout;
    m_labelFile = new QLabel(owner);
    m_buttonImport = new QPushButton(owner);
    m_buttonExport = new QPushButton(owner);
    m_labelMode = new QLabel(owner);
    m_radioGroup = new QButtonGroup(owner);
    for (QWidget* w : {static_cast<QWidget*>(m_labelFile), static_cast<QWidget*>(m_buttonImport),
                       static_cast<QWidget*>(m_buttonExport)})
        top->addWidget(w);
    top->addLayout(buildPresetMenu(owner));
    top->addWidget(m_labelMode);
    for (int row : {kRowEdge, kRowColor, kRowBlackWhite, kRowLineArt, kRowPixelArt}) {
        auto* mode = new QRadioButton(owner);
        m_radioGroup->addButton(mode, row);
        top->addWidget(mode);
    }
    m_radioGroup->button(kRowEdge)->setChecked(true);
    top->addStretch(1);
    m_buttonAdvanced = new QToolButton(owner);
    m_buttonAdvanced->setCheckable(true);
    m_buttonAdvanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_buttonAdvanced->setArrowType(Qt::RightArrow);
    top->addWidget(m_buttonAdvanced);
    m_buttonReset = new QPushButton(owner);
    top->addWidget(m_buttonReset);
    return top;
}

QLayout* MainWindowWidgets::buildPresetMenu(QWidget* owner)
{
    auto* menu = new QHBoxLayout;
    m_labelPreset = new QLabel(owner);
    m_comboPreset = new QComboBox(owner);
    // The names are set in the user's language with the other texts.
    for (const TracePreset& preset : tracePresets())
        m_comboPreset->addItem(QString::fromLatin1(preset.name));
    m_comboPreset->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    menu->addWidget(m_labelPreset);
    menu->addWidget(m_comboPreset);
    return menu;
}

QLayout* MainWindowWidgets::buildStatusRow(QWidget* owner)
{
    auto* status = new QHBoxLayout;
    m_buttonFullImage = new QPushButton(infoPlist("Fit"), owner);
    m_zoomRatioLabel = new QLabel(owner);
    m_imageInfoLabel = new QLabel(owner);
    m_processStateLabel = new QLabel(owner);
    m_progressIndicator = new QProgressBar(owner);
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setMaximumWidth(120);
    // The row keeps the indicator's place while it is hidden, so that nothing beside it moves.
    QSizePolicy keepPlace = m_progressIndicator->sizePolicy();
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
    status->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(m_buttonFullImage), static_cast<QWidget*>(m_zoomRatioLabel),
                       static_cast<QWidget*>(m_imageInfoLabel), static_cast<QWidget*>(m_processStateLabel),
                       static_cast<QWidget*>(m_progressIndicator), static_cast<QWidget*>(m_buttonStop),
                       static_cast<QWidget*>(m_buttonResume), static_cast<QWidget*>(m_appVersion)})
        status->addWidget(w);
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
    m_tabPages->addWidget(m_originalImageView);
    m_tabPages->addWidget(m_previewImageView);
    m_tabPages->addWidget(m_resultPDFView);
    m_respondMouseView = new CIRespondMouseView(content);
    m_respondMouseView->setOutlets(m_originalImageView, m_previewImageView, m_resultPDFView, m_zoomRatioLabel);
    grid->addWidget(m_tabPages, 0, 0);
    grid->addWidget(m_respondMouseView, 0, 0);
    m_respondMouseView->raise();
    return content;
}

void MainWindowWidgets::buildSettingsPanels()
{
    auto* containerLayout = new QHBoxLayout(m_modeSetView);
    containerLayout->setContentsMargins(0, 0, 0, 0);

    m_edgeModeSetView = new QWidget(m_modeSetView);
    auto* edgeLayout = new QHBoxLayout(m_edgeModeSetView);
    m_labelThreshold = new QLabel(m_edgeModeSetView);
    m_sliderEdgeModeLowThreshold
        = makeSlider(kEdgeModeLowThreshold.minimum, kEdgeModeLowThreshold.maximum, m_edgeModeSetView);
    m_spinEdgeModeLowThreshold = makeValueBox(m_sliderEdgeModeLowThreshold, m_edgeModeSetView);
    edgeLayout->addWidget(m_labelThreshold);
    edgeLayout->addWidget(m_sliderEdgeModeLowThreshold, 1);
    edgeLayout->addWidget(m_spinEdgeModeLowThreshold);

    m_colorModeSetView = new QWidget(m_modeSetView);
    auto* colorLayout = new QHBoxLayout(m_colorModeSetView);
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
    colorLayout->addWidget(m_labelColorNumber);
    colorLayout->addWidget(m_sliderColorModeColorNumber, 1);
    colorLayout->addWidget(m_spinColorModeColorNumber);
    colorLayout->addWidget(m_labelSmoothRadius);
    colorLayout->addWidget(m_sliderColorModeSmoothPara, 1);
    colorLayout->addWidget(m_spinColorModeSmoothPara);
    colorLayout->addWidget(m_buttonCheckBoxGray);
    colorLayout->addWidget(m_buttonCheckBoxStackScan);
    m_labelPalette = new QLabel(m_colorModeSetView);
    m_comboPalette = new QComboBox(m_colorModeSetView);
    m_comboPalette->addItem(QString(), static_cast<int>(PaletteKind::Octree));
    m_comboPalette->addItem(QString(), static_cast<int>(PaletteKind::Clean));
    colorLayout->addWidget(m_labelPalette);
    colorLayout->addWidget(m_comboPalette);

    m_blackWhiteModeSetView = buildBlackWhitePanel(m_modeSetView);

    // The panels fill the container; only the one of the current mode is shown.
    containerLayout->addWidget(m_edgeModeSetView);
    containerLayout->addWidget(m_colorModeSetView);
    containerLayout->addWidget(m_blackWhiteModeSetView);
    m_colorModeSetView->hide();
    m_blackWhiteModeSetView->hide();
}

QWidget* MainWindowWidgets::buildBlackWhitePanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QHBoxLayout(panel);
    m_labelCutoff = new QLabel(panel);
    // The slider offers the manual cutoffs; the engine's 0 is the Auto check box.
    m_sliderBlackWhiteCutoff = makeSlider(kBlackWhiteCutoffAuto + 1, kBlackWhiteCutoff.maximum, panel);
    m_spinBlackWhiteCutoff = makeValueBox(m_sliderBlackWhiteCutoff, panel);
    m_buttonCheckBoxCutoffAuto = new QCheckBox(panel);
    layout->addWidget(m_labelCutoff);
    layout->addWidget(m_sliderBlackWhiteCutoff, 1);
    layout->addWidget(m_spinBlackWhiteCutoff);
    layout->addWidget(m_buttonCheckBoxCutoffAuto);
    return panel;
}

// The settings panel of the mode, then the options that act in several modes.
QLayout* MainWindowWidgets::buildOptionsRow(QWidget* owner)
{
    auto* row = new QHBoxLayout;
    m_modeSetView = new QWidget(owner);
    buildSettingsPanels();
    row->addWidget(m_modeSetView, 1);
    m_buttonCheckBoxKeepTransparency = new QCheckBox(owner);
    m_buttonCheckBoxRemoveBackground = new QCheckBox(owner);
    row->addWidget(m_buttonCheckBoxKeepTransparency);
    row->addWidget(m_buttonCheckBoxRemoveBackground);
    return row;
}

// A row under the options that the Advanced button opens and closes.
QWidget* MainWindowWidgets::buildAdvancedPanel(QWidget* owner)
{
    m_advancedSetView = new QWidget(owner);
    auto* advanced = new QHBoxLayout(m_advancedSetView);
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
    advanced->addWidget(m_labelSpeckle);
    advanced->addWidget(m_sliderSpeckleLimit, 1);
    for (QWidget* w : {static_cast<QWidget*>(m_spinSpeckleLimit), static_cast<QWidget*>(m_labelCorners),
                       static_cast<QWidget*>(m_spinCornerThreshold), static_cast<QWidget*>(m_labelTolerance),
                       static_cast<QWidget*>(m_spinCurveTolerance), static_cast<QWidget*>(m_labelPrecision),
                       static_cast<QWidget*>(m_sliderPrecision), static_cast<QWidget*>(m_spinPrecision),
                       static_cast<QWidget*>(m_labelDetail), static_cast<QWidget*>(m_sliderDetail),
                       static_cast<QWidget*>(m_spinDetail)})
        advanced->addWidget(w);
    advanced->addStretch(1);
    m_advancedSetView->hide();
    QObject::connect(m_buttonAdvanced, &QToolButton::toggled, m_advancedSetView, [this](bool open) {
        m_advancedSetView->setVisible(open);
        m_buttonAdvanced->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    return m_advancedSetView;
}

void MainWindowWidgets::buildMenu()
{
    QMenuBar* bar = m_window->menuBar();
    m_menuFile = bar->addMenu(QStringLiteral("File"));
    m_menuItemImport = m_menuFile->addAction(QStringLiteral("Import"));
    m_menuItemImport->setShortcut(QKeySequence::Open);
    m_menuRecent = m_menuFile->addMenu(QStringLiteral("Open Recent"));
    m_menuItemExport = m_menuFile->addAction(QStringLiteral("Export"));
    m_menuItemExport->setShortcut(QKeySequence::Save);
    m_menuFile->addSeparator();
    m_menuItemQuit = m_menuFile->addAction(QStringLiteral("Quit"));
    m_menuItemQuit->setShortcut(QKeySequence::Quit);
    m_menuEdit = bar->addMenu(QStringLiteral("Edit"));
    m_menuItemCopy = m_menuEdit->addAction(QStringLiteral("Copy"));
    m_menuItemCopy->setShortcut(QKeySequence::Copy);
    m_menuItemPaste = m_menuEdit->addAction(QStringLiteral("Paste"));
    m_menuItemPaste->setShortcut(QKeySequence::Paste);
    m_menuHelp = bar->addMenu(QStringLiteral("Help"));
    m_menuItemRate = m_menuHelp->addAction(infoPlist("Rate the app"));
    m_menuItemAbout = m_menuHelp->addAction(QStringLiteral("About"));
}

void MainWindowWidgets::showModePanel(int row)
{
    if (QAbstractButton* mode = m_radioGroup->button(row))
        mode->setChecked(true);
    const bool colourPanel = row == kRowColor || row == kRowPixelArt;
    m_edgeModeSetView->setVisible(row == kRowEdge);
    m_colorModeSetView->setVisible(colourPanel);
    m_blackWhiteModeSetView->setVisible(row == kRowBlackWhite || row == kRowLineArt);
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
