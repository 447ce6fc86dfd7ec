// The window's controls, their layout and their connections to the controller's actions.
#include "RootViewController.h"

#include "CIImageView.h"
#include "CIPDFView.h"
#include "CIRespondMouseView.h"
#include "InfoPlist.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// The colour number slider offers the lower part of the range the engine accepts.
constexpr int32_t kColorNumberSliderMaximum = 64;

// The range is set before the value because QSlider clamps a value to its current range, which
// starts as 0 to 99. Callers connect valueChanged only later, so neither call here reaches a
// setter.
QSlider* makeSlider(int minimum, int maximum, int value, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    // Each change restarts the preview; send it once the slider is let go.
    slider->setTracking(false);
    return slider;
}
}

// The order of the steps carries the dependencies: the status row creates the zoom label that
// buildContentArea hands to the overlay, and connectControls dereferences widgets and actions made
// by every builder before it, so it has to come after them all. While the builders run nothing is
// connected to the controller's actions, so initial values can be set without starting any work.
void RootViewController::buildWindow()
{
    // The main window takes ownership of this controller here and deletes it along with itself.
    m_window->setCentralWidget(this);
    m_window->setWindowIcon(QIcon(QStringLiteral(":/Icon.png")));
    auto* column = new QVBoxLayout(this);
    column->addLayout(buildTopRow());
    column->addLayout(buildStatusRow());
    // Stretch 1 gives the content area all the spare height; the two rows above keep their natural
    // height.
    column->addWidget(buildContentArea(), 1);

    // This panel is a child of the controller but belongs to none of its layouts. Without the
    // explicit hide it would appear with its parent, lying over the top left corner.
    m_accessoryView = new QWidget(this);
    m_accessoryView->hide();
    auto* accessory = new QHBoxLayout(m_accessoryView);
    accessory->setContentsMargins(0, 0, 0, 0);
    m_labelFormat = new QLabel(m_accessoryView);
    m_encodingPopUp = new QComboBox(m_accessoryView);
    accessory->addWidget(m_labelFormat);
    accessory->addWidget(m_encodingPopUp, 1);

    buildMenu();
    connectControls();
    // The button and the menu action hold separate enabled states, so whoever enables export has
    // to change both.
    m_buttonExport->setEnabled(false);
    m_menuItemExport->setEnabled(false);
}

// The returned layout has no parent until buildWindow adds it to the column, whereas the widgets
// already belong to the controller.
QLayout* RootViewController::buildTopRow()
{
    auto* top = new QHBoxLayout;
    m_labelFile = new QLabel(this);
    m_buttonImport = new QPushButton(this);
    m_buttonExport = new QPushButton(this);
    m_labelMode = new QLabel(this);
    auto* edge = new QRadioButton(this);
    auto* color = new QRadioButton(this);
    m_radioGroup = new QButtonGroup(this);
    // The ids are explicit because idClicked passes them on: 0 for edge, 1 for colour. Without
    // them QButtonGroup would assign negative ids of its own.
    m_radioGroup->addButton(edge, 0);
    m_radioGroup->addButton(color, 1);
    edge->setChecked(true);
    // The casts give the braced list a single element type; a range-for cannot deduce one from
    // different pointer types.
    for (QWidget* w : {static_cast<QWidget*>(m_labelFile), static_cast<QWidget*>(m_buttonImport),
                       static_cast<QWidget*>(m_buttonExport), static_cast<QWidget*>(m_labelMode),
                       static_cast<QWidget*>(edge), static_cast<QWidget*>(color)})
        top->addWidget(w);
    m_modeSetView = new QWidget(this);
    // The panels are built inside m_modeSetView, so that container must exist first.
    buildSettingsPanels();
    top->addWidget(m_modeSetView, 1);
    return top;
}

QLayout* RootViewController::buildStatusRow()
{
    auto* status = new QHBoxLayout;
    m_buttonFullImage = new QPushButton(infoPlist("Fit"), this);
    m_zoomRatioLabel = new QLabel(this);
    m_imageInfoLabel = new QLabel(this);
    m_processStateLabel = new QLabel(this);
    m_progressIndicator = new QProgressBar(this);
    // Equal minimum and maximum turn the bar into a busy indicator that shows activity without a
    // percentage.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setMaximumWidth(120);
    m_progressIndicator->hide();
    m_appVersion = new QLabel(this);
    m_tabView = new QTabBar(this);
    // The tab order must match the page order in buildContentArea, because the tab index is used
    // directly as the page index: 0 original, 1 preview, 2 result. Both sides start at index 0, so
    // they agree before the first click.
    m_tabView->addTab(QStringLiteral("Original"));
    m_tabView->addTab(QStringLiteral("Preview"));
    m_tabView->addTab(QStringLiteral("Result"));
    status->addWidget(m_tabView);
    status->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(m_buttonFullImage), static_cast<QWidget*>(m_zoomRatioLabel),
                       static_cast<QWidget*>(m_imageInfoLabel), static_cast<QWidget*>(m_processStateLabel),
                       static_cast<QWidget*>(m_progressIndicator), static_cast<QWidget*>(m_appVersion)})
        status->addWidget(w);
    return status;
}

// The three content views and the overlay share one cell, so they have the same origin and size.
QWidget* RootViewController::buildContentArea()
{
    auto* content = new QWidget(this);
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
    // Widgets in the same grid cell overlap, and the topmost one is offered mouse events first, so
    // the overlay has to stay above the pages.
    m_respondMouseView->raise();
    return content;
}

// The controls start from the controller's current member values, which therefore have to be set
// before the window is built.
void RootViewController::buildSettingsPanels()
{
    auto* containerLayout = new QHBoxLayout(m_modeSetView);
    containerLayout->setContentsMargins(0, 0, 0, 0);

    m_edgeModeSetView = new QWidget(m_modeSetView);
    auto* edgeLayout = new QHBoxLayout(m_edgeModeSetView);
    m_labelThreshold = new QLabel(m_edgeModeSetView);
    m_sliderEdgeModeLowThreshold = makeSlider(kEdgeModeLowThreshold.minimum, kEdgeModeLowThreshold.maximum, m_nEdgeModeLowThreshold, m_edgeModeSetView);
    edgeLayout->addWidget(m_labelThreshold);
    edgeLayout->addWidget(m_sliderEdgeModeLowThreshold, 1);

    m_colorModeSetView = new QWidget(m_modeSetView);
    auto* colorLayout = new QHBoxLayout(m_colorModeSetView);
    m_labelColorNumber = new QLabel(m_colorModeSetView);
    // The upper end is the slider's own limit, not the engine's. If the member held 100, the
    // slider would stand at 64 while the member kept 100 until the slider is moved.
    m_sliderColorModeColorNumber = makeSlider(kColorModeColorNumber.minimum, kColorNumberSliderMaximum, m_nColorModeColorNumber, m_colorModeSetView);
    m_labelSmoothRadius = new QLabel(m_colorModeSetView);
    m_sliderColorModeSmoothPara = makeSlider(kColorModeSmoothPara.minimum, kColorModeSmoothPara.maximum, m_nColorModeSmoothPara, m_colorModeSetView);
    m_buttonCheckBoxGray = new QCheckBox(m_colorModeSetView);
    m_buttonCheckBoxGray->setChecked(m_bGray);
    m_buttonCheckBoxStackScan = new QCheckBox(m_colorModeSetView);
    m_buttonCheckBoxStackScan->setChecked(m_bScanStack);
    colorLayout->addWidget(m_labelColorNumber);
    colorLayout->addWidget(m_sliderColorModeColorNumber, 1);
    colorLayout->addWidget(m_labelSmoothRadius);
    colorLayout->addWidget(m_sliderColorModeSmoothPara, 1);
    colorLayout->addWidget(m_buttonCheckBoxGray);
    colorLayout->addWidget(m_buttonCheckBoxStackScan);

    // Both panels fill the container; only the one of the current mode is shown.
    containerLayout->addWidget(m_edgeModeSetView);
    containerLayout->addWidget(m_colorModeSetView);
    // Matches the edge radio button that buildTopRow checks; changing the initial mode means
    // changing both places.
    m_colorModeSetView->hide();
}

// Creates the actions only; connectControls gives them their effect. The shortcuts are Qt's
// standard keys, which resolve to each platform's own convention.
void RootViewController::buildMenu()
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

// Button and menu item for the same task share one slot, so both routes behave alike. The
// controller is the context object of the lambdas, which ends their connections when it is
// destroyed.
void RootViewController::connectControls()
{
    connect(m_buttonImport, &QPushButton::clicked, this, &RootViewController::importImage);
    connect(m_menuItemImport, &QAction::triggered, this, &RootViewController::importImage);
    connect(m_buttonExport, &QPushButton::clicked, this, &RootViewController::exportVector);
    connect(m_menuItemExport, &QAction::triggered, this, &RootViewController::exportVector);
    // Quitting closes the window, so it passes through the same close event as the window's own
    // close button.
    connect(m_menuItemQuit, &QAction::triggered, m_window, &QWidget::close);
    // Title and version are read when the box opens, so text set after this connection still shows
    // up.
    connect(m_menuItemAbout, &QAction::triggered, this, [this] {
        QMessageBox::about(m_window, m_window->windowTitle(),
                           m_window->windowTitle() + QLatin1Char(' ') + m_appVersion->text());
    });
    connect(m_menuItemRate, &QAction::triggered, this, &RootViewController::rateApp);
    connect(m_buttonFullImage, &QPushButton::clicked, this, &RootViewController::fullImage);
    // Unlike currentIndexChanged, activated fires only for a choice by the user, even of the same
    // entry, so filling the list from code does not run the action.
    connect(m_encodingPopUp, &QComboBox::activated, this, &RootViewController::pressPopUpButton);
    // currentChanged also fires when code selects a tab, so setting the tab is enough to switch
    // the page.
    connect(m_tabView, &QTabBar::currentChanged, m_tabPages, &QStackedWidget::setCurrentIndex);

    // The controls store their value in the bound property before the action runs.
    connect(m_radioGroup, &QButtonGroup::idClicked, this, &RootViewController::matrixAction);
    // clicked is not emitted by setChecked, so updating the box from code neither writes the
    // property nor runs the action.
    connect(m_buttonCheckBoxGray, &QCheckBox::clicked, this, [this](bool on) {
        setBGray(on);
        checkBoxAction();
    });
    connect(m_buttonCheckBoxStackScan, &QCheckBox::clicked, this, [this](bool on) {
        setBScanStack(on);
        checkBoxScanStack();
    });
    // valueChanged, in contrast to clicked, also fires when code moves the slider to a different
    // value, so such a call stores the value and runs the action too.
    connect(m_sliderEdgeModeLowThreshold, &QSlider::valueChanged, this, [this](int v) {
        setNEdgeModeLowThreshold(v);
        sliderThresholdValueChanged();
    });
    connect(m_sliderColorModeColorNumber, &QSlider::valueChanged, this, [this](int v) {
        setNColorModeColorNumber(v);
        sliderColorNumberValueChanged();
    });
    connect(m_sliderColorModeSmoothPara, &QSlider::valueChanged, this, [this](int v) {
        setNColorModeSmoothPara(v);
        sliderSmoothParaValueChanged();
    });
}
