#include "MainWindowWidgets.h"

#include "CIImageView.h"
#include "CIPDFView.h"
#include "CIRespondMouseView.h"
#include "InfoPlist.h"
#include "TraceParameters.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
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
// The colour number slider offers the lower part of the range the engine accepts.
constexpr int32_t kColorNumberSliderMaximum = 64;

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

// A number as the tooltips show it: no trailing zeros.
QString numberText(double value)
{
    return QString::number(value, 'g', 4);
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
    column->addWidget(buildContentArea(owner), 1);
    // The counts live in the window's status bar, where the full width is theirs.
    m_resultCountsLabel = new QLabel(m_window);
    m_window->statusBar()->addWidget(m_resultCountsLabel, 1);
    m_detailFitLabel = new QLabel(m_window);
    m_window->statusBar()->addPermanentWidget(m_detailFitLabel);
    buildMenu();
}

void MainWindowWidgets::showSettings(const TraceSettings& settings, int32_t manualCutoff, bool gray)
{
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
                       static_cast<QWidget*>(m_buttonExport), static_cast<QWidget*>(m_labelMode)})
        top->addWidget(w);
    for (int row : {kRowEdge, kRowColor, kRowBlackWhite, kRowLineArt}) {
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
    m_appVersion = new QLabel(owner);
    m_tabView = new QTabBar(owner);
    m_tabView->addTab(QStringLiteral("Original"));
    m_tabView->addTab(QStringLiteral("Preview"));
    m_tabView->addTab(QStringLiteral("Result"));
    // Every tab stays in sight: the row makes room for all three rather than scrolling them.
    m_tabView->setUsesScrollButtons(false);
    m_tabView->setElideMode(Qt::ElideNone);
    status->addWidget(m_tabView);
    status->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(m_buttonFullImage), static_cast<QWidget*>(m_zoomRatioLabel),
                       static_cast<QWidget*>(m_imageInfoLabel), static_cast<QWidget*>(m_processStateLabel),
                       static_cast<QWidget*>(m_progressIndicator), static_cast<QWidget*>(m_buttonStop),
                       static_cast<QWidget*>(m_appVersion)})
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
        = makeSlider(kColorModeColorNumber.minimum, kColorNumberSliderMaximum, m_colorModeSetView);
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
    m_menuItemExport = m_menuFile->addAction(QStringLiteral("Export"));
    m_menuItemExport->setShortcut(QKeySequence::Save);
    m_menuFile->addSeparator();
    m_menuItemQuit = m_menuFile->addAction(QStringLiteral("Quit"));
    m_menuItemQuit->setShortcut(QKeySequence::Quit);
    m_menuHelp = bar->addMenu(QStringLiteral("Help"));
    m_menuItemRate = m_menuHelp->addAction(infoPlist("Rate the app"));
    m_menuItemAbout = m_menuHelp->addAction(QStringLiteral("About"));
}

void MainWindowWidgets::localizeTexts()
{
    m_window->setWindowTitle(infoPlist("Quillmark"));
    m_appVersion->setText(QStringLiteral("v") + QCoreApplication::applicationVersion());
    m_labelFile->setText(infoPlist("File:"));
    m_buttonImport->setText(infoPlist("Import an Image"));
    m_buttonExport->setText(infoPlist("Export"));
    m_labelMode->setText(infoPlist("Mode:"));
    m_radioGroup->button(kRowEdge)->setText(infoPlist("Edge"));
    m_radioGroup->button(kRowColor)->setText(infoPlist("Color"));
    m_radioGroup->button(kRowBlackWhite)->setText(infoPlist("Black and White"));
    m_radioGroup->button(kRowLineArt)->setText(infoPlist("Line art"));
    m_tabView->setTabText(0, infoPlist("Original"));
    m_tabView->setTabText(1, infoPlist("Preview"));
    m_tabView->setTabText(2, infoPlist("Result"));
    m_labelThreshold->setText(infoPlist("Threshold:"));
    m_buttonCheckBoxGray->setText(infoPlist("Gray"));
    m_buttonCheckBoxStackScan->setText(infoPlist("Stack Scan"));
    m_labelColorNumber->setText(infoPlist("Color Number:"));
    qInfo("%s", qPrintable(QLocale::system().name()));
    m_labelSmoothRadius->setText(infoPlist("Smooth Radius:"));
    m_menuItemAbout->setText(infoPlist("About"));
    m_menuItemQuit->setText(infoPlist("Quit"));
    m_menuFile->setTitle(infoPlist("File"));
    m_menuHelp->setTitle(infoPlist("Help"));
    m_menuItemImport->setText(infoPlist("Import"));
    m_menuItemExport->setText(infoPlist("Export"));
    m_buttonStop->setText(infoPlist("Stop"));
    m_buttonReset->setText(infoPlist("Reset"));
    localizeOptionTexts();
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

    m_radioGroup->button(kRowBlackWhite)
        ->setToolTip(infoPlist("Traces the pixels darker than the cutoff as one black layer"));
    m_radioGroup->button(kRowLineArt)
        ->setToolTip(infoPlist("Traces single strokes down the middle of the ink of the picture made black "
                               "and white, each with its width"));
    const QString cutoff = infoPlist("Black and white and line art: a pixel whose grey (0.299 R + 0.587 G + "
                                     "0.114 B, over white) is below the cutoff is black (%1-%2)")
                               .arg(kBlackWhiteCutoffAuto + 1)
                               .arg(kBlackWhiteCutoff.maximum);
    m_labelCutoff->setToolTip(cutoff);
    m_sliderBlackWhiteCutoff->setToolTip(cutoff);
    m_spinBlackWhiteCutoff->setToolTip(cutoff);
    m_buttonCheckBoxCutoffAuto->setToolTip(
        infoPlist("The cutoff chosen from the picture: Otsu's threshold of the grey levels (default on)"));
    m_buttonCheckBoxKeepTransparency->setToolTip(
        infoPlist("Edge: the picture is seen on white, so transparent pixels are not black. Color, black "
                  "and white and line art: pixels with alpha below %1 belong to no layer and take no colour "
                  "of the palette (default off)")
            .arg(kOpaqueAlphaMinimum));
    m_buttonCheckBoxRemoveBackground->setToolTip(
        infoPlist("Color: the bottom layer (the lightest, painted first) is not written (default off)"));
    m_buttonAdvanced->setToolTip(
        infoPlist("Shows or hides the speckle, corner, tolerance, precision and detail controls"));
    const QString speckle = infoPlist("Drops outlines that enclose this many pixels or fewer (%1-%2, default %3)")
                                .arg(kSpeckleLimit.minimum)
                                .arg(kSpeckleLimit.maximum)
                                .arg(kSpeckleLimit.defaultValue);
    m_labelSpeckle->setToolTip(speckle);
    m_sliderSpeckleLimit->setToolTip(speckle);
    m_spinSpeckleLimit->setToolTip(speckle);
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
    for (QWidget* w : {static_cast<QWidget*>(m_labelPrecision), static_cast<QWidget*>(m_sliderPrecision),
                       static_cast<QWidget*>(m_spinPrecision)})
        w->setToolTip(precision);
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
    m_detailFitLabel->setToolTip(infoPlist("Larger enlargements would pass the size limit of an image"));
}

// The status labels are as wide as their longest text, so that nothing beside them moves when their
// text changes.
void MainWindowWidgets::reserveTextWidths()
{
    const auto widest = [](QLabel* label, const QStringList& texts) {
        int width = 0;
        for (const QString& text : texts)
            width = std::max(width, label->fontMetrics().horizontalAdvance(text));
        label->setMinimumWidth(width);
    };
    widest(m_processStateLabel,
           {infoPlist("Preprocessing..."), infoPlist("Preprocess completed."), infoPlist("Vectorizing..."),
            infoPlist("Image vectorization completed."), infoPlist("Nothing to trace with these settings."),
            infoPlist("Stopped."), infoPlist("Exporting..."), infoPlist("Export completed.")});
    widest(m_zoomRatioLabel, {QStringLiteral("10000%")});
}

void MainWindowWidgets::localizeToolTips()
{
    m_buttonStop->setToolTip(infoPlist("Stops the reading, the preview or the vectorization under way (Esc)"));
    m_buttonImport->setToolTip(infoPlist("Opens an image to vectorize; you can also drop one on the window"));
    m_buttonExport->setToolTip(infoPlist("Saves the vector result as PDF, AI, SVG or DXF"));
    if (QAbstractButton* edge = m_radioGroup->button(0))
        edge->setToolTip(infoPlist("Traces the edges of the picture as black shapes"));
    if (QAbstractButton* color = m_radioGroup->button(1))
        color->setToolTip(infoPlist("Reduces the picture to a few colours and traces one layer per colour"));
    const QString threshold = infoPlist("Edge detection threshold (1-255): lower finds more and fainter edges");
    m_labelThreshold->setToolTip(threshold);
    m_sliderEdgeModeLowThreshold->setToolTip(threshold);
    m_spinEdgeModeLowThreshold->setToolTip(threshold);
    const QString colors = infoPlist("Number of colours of the result (1-64)");
    m_labelColorNumber->setToolTip(colors);
    m_sliderColorModeColorNumber->setToolTip(colors);
    m_spinColorModeColorNumber->setToolTip(colors);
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

void MainWindowWidgets::showModePanel(int row)
{
    if (QAbstractButton* mode = m_radioGroup->button(row))
        mode->setChecked(true);
    m_edgeModeSetView->setVisible(row == kRowEdge);
    m_colorModeSetView->setVisible(row == kRowColor);
    m_blackWhiteModeSetView->setVisible(row == kRowBlackWhite || row == kRowLineArt);
    // Where the engine would ignore them: only the Colour modes have a background layer, and strokes
    // have no corners. Keep transparency acts in every mode.
    m_buttonCheckBoxRemoveBackground->setEnabled(row == kRowColor);
    m_spinCornerThreshold->setEnabled(row != kRowLineArt);
    m_labelCorners->setEnabled(row != kRowLineArt);
    // Line art strokes the picture itself, at detail 1.
    const bool detailActs = row != kRowLineArt;
    for (QWidget* w : {static_cast<QWidget*>(m_labelDetail), static_cast<QWidget*>(m_sliderDetail),
                       static_cast<QWidget*>(m_spinDetail)})
        w->setEnabled(detailActs);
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
