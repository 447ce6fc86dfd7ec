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
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The colour number slider offers the lower part of the range the engine accepts.
constexpr int32_t kColorNumberSliderMaximum = 64;

// Narrower than this a slider can no longer be set to a chosen value.
constexpr int kSliderMinimumWidth = 100;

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
} // namespace

void MainWindowWidgets::setupUi(QMainWindow* window, QWidget* owner)
{
    m_window = window;
    m_window->setCentralWidget(owner);
    m_window->setWindowIcon(QIcon(QStringLiteral(":/Icon.png")));
    auto* column = new QVBoxLayout(owner);
    column->addLayout(buildTopRow(owner));
    column->addLayout(buildStatusRow(owner));
    column->addWidget(buildContentArea(owner), 1);
    buildMenu();
}

void MainWindowWidgets::showParameters(int32_t threshold, int32_t colorNumber, int32_t smoothPara, bool gray,
                                       bool scanStack)
{
    m_sliderEdgeModeLowThreshold->setValue(threshold);
    m_sliderColorModeColorNumber->setValue(colorNumber);
    m_sliderColorModeSmoothPara->setValue(smoothPara);
    m_buttonCheckBoxGray->setChecked(gray);
    m_buttonCheckBoxStackScan->setChecked(scanStack);
}

QLayout* MainWindowWidgets::buildTopRow(QWidget* owner)
{
    auto* top = new QHBoxLayout;
    m_labelFile = new QLabel(owner);
    m_buttonImport = new QPushButton(owner);
    m_buttonExport = new QPushButton(owner);
    m_labelMode = new QLabel(owner);
    auto* edge = new QRadioButton(owner);
    auto* color = new QRadioButton(owner);
    m_radioGroup = new QButtonGroup(owner);
    m_radioGroup->addButton(edge, 0);
    m_radioGroup->addButton(color, 1);
    edge->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(m_labelFile), static_cast<QWidget*>(m_buttonImport),
                       static_cast<QWidget*>(m_buttonExport), static_cast<QWidget*>(m_labelMode),
                       static_cast<QWidget*>(edge), static_cast<QWidget*>(color)})
        top->addWidget(w);
    m_modeSetView = new QWidget(owner);
    buildSettingsPanels();
    top->addWidget(m_modeSetView, 1);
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

    // Both panels fill the container; only the one of the current mode is shown.
    containerLayout->addWidget(m_edgeModeSetView);
    containerLayout->addWidget(m_colorModeSetView);
    m_colorModeSetView->hide();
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
    if (QAbstractButton* edge = m_radioGroup->button(0))
        edge->setText(infoPlist("Edge"));
    if (QAbstractButton* color = m_radioGroup->button(1))
        color->setText(infoPlist("Color"));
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
    m_menuItemImport->setText(infoPlist("Import"));
    m_menuItemExport->setText(infoPlist("Export"));
    m_buttonStop->setText(infoPlist("Stop"));
    m_buttonReset->setText(infoPlist("Reset"));
    reserveTextWidths();
    localizeToolTips();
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
            infoPlist("Stopped.")});
    widest(m_zoomRatioLabel, {QStringLiteral("10000%")});
}

void MainWindowWidgets::localizeToolTips()
{
    m_buttonStop->setToolTip(infoPlist("Stops the preview or the vectorization under way (Esc)"));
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

void MainWindowWidgets::showModePanel(bool edge)
{
    m_edgeModeSetView->setVisible(edge);
    m_colorModeSetView->setVisible(!edge);
}
