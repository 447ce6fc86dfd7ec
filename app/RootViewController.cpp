/*
 * Connects the window's controls with the trace engine: changes are kept in m_settings and handed
 * to the engine, whose previews, results and states come back to the main thread as queued calls.
 * The constructor does the wiring, but initData makes the engine half a second later, so handlers
 * must expect a null m_traceImageEngineHandle. A changed parameter withdraws a waiting trace and
 * cancels a running one; a preview that arrives marked for vectorizing starts a one-second timer,
 * and its end starts the next trace. Stop holds that chain until a parameter changes again.
 */
#include "RootViewController.h"

#include "CIImageView.h"
#include "CIPDFView.h"
#include "CIRespondMouseView.h"
#include "DropHighlight.h"
#include "EmptyResult.h"
#include "EngineCallbacks.h"
#include "InfoPlist.h"
#include "LayerStrip.h"
#include "NotificationCenter.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>

namespace {
// Delays in milliseconds for the single-shot timers set up in the constructor. Starting a timer
// that already runs begins its wait again, so the delay counts from the last start.
constexpr int kInitDataDelayMs = 500;
constexpr int kTraceStartDelayMs = 1000;
constexpr int kRatePromptDelayMs = 1000;
constexpr int kStoreSettingsDelayMs = 1000;

} // namespace

// The order of the steps matters. The settings are loaded before the controls are filled from
// them, and the export panel and exporter exist before connectControls connects them and
// updateActions asks the exporter whether it is busy.
RootViewController::RootViewController(QMainWindow* window) : QWidget(window)
{
    qInfo("Initialization code here");
    m_ui.setupUi(window, this);
    loadSettings();
    m_ui.showSettings(m_settings, m_nManualCutoff, m_bGray, !m_fixedColours.empty());
    m_exportPanel = new ExportPanel(window, this);
    // Every control carries its title from the first frame; initData only localizes them again.
    localizeTexts();
    m_resultExporter = new ResultExporter(this);
    m_imageDecoder = new ImageDecoder(
        [this](quint64 generation, const std::shared_ptr<ImageDecoder::Decoded>& decoded) {
            imageDecoded(generation, decoded);
        },
        this);
    // Connected after showSettings has filled the controls, so that setting their first values
    // runs no change handler.
    connectControls();
    new DropHighlight(m_ui.m_respondMouseView);
    connectKeys();
    updateActions();
    showRecentFiles();
    registerObservers();

    m_timerInitData.setObjectName(QStringLiteral("initDataTimer"));
    m_timerStartVector.setObjectName(QStringLiteral("startVectorTimer"));
    m_timerStoreSettings.setObjectName(QStringLiteral("storeSettingsTimer"));
    m_timerAlertRate.setObjectName(QStringLiteral("alertRateTimer"));
    m_timerSettingsStep.setObjectName(QStringLiteral("settingsStepTimer"));
    // With an interval of zero the timer fires when control is back in the event loop. However
    // often it is started within one handler, one recordSettingsStep follows.
    m_timerSettingsStep.setSingleShot(true);
    m_timerSettingsStep.setInterval(0);
    connect(&m_timerSettingsStep, &QTimer::timeout, this, &RootViewController::recordSettingsStep);
    m_timerInitData.setSingleShot(true);
    m_timerInitData.setInterval(kInitDataDelayMs);
    connect(&m_timerInitData, &QTimer::timeout, this, &RootViewController::initData);
    m_timerStartVector.setSingleShot(true);
    m_timerStartVector.setInterval(kTraceStartDelayMs);
    connect(&m_timerStartVector, &QTimer::timeout, this, &RootViewController::startVector);
    m_timerStoreSettings.setSingleShot(true);
    m_timerStoreSettings.setInterval(kStoreSettingsDelayMs);
    connect(&m_timerStoreSettings, &QTimer::timeout, this, &RootViewController::storeSettings);
    m_timerAlertRate.setSingleShot(true);
    m_timerAlertRate.setInterval(kRatePromptDelayMs);
    connect(&m_timerAlertRate, &QTimer::timeout, this, &RootViewController::alertRate);
    m_timerInitData.start();
}

RootViewController::~RootViewController()
{
    // Observers go first, so that the states the engine reports while it stops reach no controller.
    NotificationCenter::defaultCenter().removeObserver(this);
    // An active timer means changes not stored yet. It will not fire once the controller is gone,
    // so they are stored here.
    if (m_timerStoreSettings.isActive())
        storeSettings();
    // The engine ends before the image buffer is released below. Keep this order, as the engine's
    // work may read the image until then.
    if (m_traceImageEngineHandle)
        destroyTraceImageEngine(m_traceImageEngineHandle);
    m_traceImageEngineHandle = nullptr;
    m_traceImageBuffer.reset();
    m_traceImage = TraceImage();
}

// The engine's notifications can be posted from its worker threads, so the last three observers
// only copy what they need and queue a call to the main thread, where widgets may be touched. With
// this as the context object, Qt drops calls still queued when the controller is destroyed. A
// dropped file is handled directly, without the queue.
void RootViewController::registerObservers()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("performDragOperation"),
                       [this](const QVariant& url) { performDragOperation(url); });
    center.addObserver(this, QStringLiteral("updatePreview"), [this](const QVariant& info) {
        const QVariantMap map = info.toMap();
        QMetaObject::invokeMethod(
            this, [this, map] { updatePreviewOnMainThread(map); }, Qt::QueuedConnection);
    });
    center.addObserver(this, QStringLiteral("updateVectorization"), [this](const QVariant&) {
        QMetaObject::invokeMethod(
            this, [this] { drawVectorResult(); }, Qt::QueuedConnection);
    });
    center.addObserver(this, QStringLiteral("updateProcessState"), [this](const QVariant& code) {
        const int value = code.toInt();
        QMetaObject::invokeMethod(
            this, [this, value] { updateProcessStateOnMainThread(value); }, Qt::QueuedConnection);
    });
}

void RootViewController::initData()
{
    // Stopping the timer keeps a call made ahead of it from being followed by a second one, and
    // the check below makes a repeated call do nothing once an engine exists.
    m_timerInitData.stop();
    if (m_traceImageEngineHandle)
        return;
    localizeTexts();
    showPresetState();
    m_ui.m_originalImageView->initData();
    m_ui.m_previewImageView->initData();
    m_ui.m_resultPDFView->initData();
    m_ui.m_respondMouseView->initData();

    m_deliveredResults.reset();
    m_traceResults.reset();
    m_traceImageBuffer.reset();
    m_traceImage = TraceImage();
    // The mode of the last run (Edge the first time), whatever was chosen before the engine existed.
    m_settings.traceType = storedTraceType();
    m_ui.showModePanel(rowOfMode(m_settings.traceType));

    m_ui.m_tabView->setCurrentIndex(0);
    updateActions();

    m_traceImageEngineHandle = createTraceImageEngineWith(m_settings, PostPreviewNotification,
                                                          PostVectorizationNotification, PostProcessStateNotification);
    if (!m_traceImageEngineHandle) {
        // On this path initialized is not emitted and a pending import path stays where it is. The
        // parameter handlers go on keeping their values without calling an engine.
        qWarning("The trace engine could not be created: out of memory.");
        return;
    }
    emit initialized();
    offerHowToUse();
    // std::exchange empties the stored path before importBitmap is entered, so the same path
    // cannot be imported from here twice.
    if (!m_pendingImportPath.isEmpty())
        importBitmap(std::exchange(m_pendingImportPath, QString()));
}

QString RootViewController::aboutText()
{
    return infoPlist("Quillmark") + QStringLiteral(" ") + QCoreApplication::applicationVersion()
        + QStringLiteral("\n\n")
        + infoPlist("Turns photos, scans and logos into vector graphics: filled outlines of straight "
                    "segments and curves, exported as PDF, AI, SVG or DXF.")
        + QStringLiteral("\n\n") + infoPlist("Licence: proprietary. All rights reserved.");
}

void RootViewController::localizeTexts()
{
    // A Qt mnemonic is a mark inside the control's text, so mnemonics are assigned after the texts
    // are set; setting a text later would wipe its mark. The minimum size comes last, when the
    // texts are final.
    m_ui.localizeTexts();
    m_exportPanel->localizeTexts();
    m_ui.assignMnemonics();
    m_ui.holdMinimumSize();
}

void RootViewController::updateActions()
{
    // Export needs an image and an idle exporter. An image without a trace result yet can be
    // exported (m_traceResults is null), while a finished trace that holds no outlines cannot.
    const bool canExport = m_traceImage.pImage != nullptr && !m_resultExporter->isBusy()
        && (!m_traceResults || hasOutlines(traceResults()));
    m_ui.m_buttonImport->setEnabled(true);
    m_ui.m_menuItemImport->setEnabled(true);
    m_ui.m_buttonExport->setEnabled(canExport);
    m_ui.m_menuItemExport->setEnabled(canExport);
    m_ui.m_menuItemCopy->setEnabled(!traceResults().empty());
    m_ui.m_menuItemPaste->setEnabled(clipboardHasImage());
}

void RootViewController::showBusy()
{
    // A running export shows the indicator but does not enable Stop, because stopProcessing ends
    // engine work and imports, not exports.
    m_ui.m_progressIndicator->setVisible(m_bEngineBusy || m_bImportRunning || m_resultExporter->isBusy());
    m_ui.m_buttonStop->setEnabled(m_bEngineBusy || m_bImportRunning);
    showResumable();
}

void RootViewController::connectControls()
{
    connect(m_ui.m_buttonImport, &QPushButton::clicked, this, &RootViewController::importImage);
    connect(m_ui.m_menuItemImport, &QAction::triggered, this, &RootViewController::importImage);
    connect(m_ui.m_buttonExport, &QPushButton::clicked, this, &RootViewController::exportVector);
    connect(m_ui.m_menuItemExport, &QAction::triggered, this, &RootViewController::exportVector);
    connect(m_exportPanel, &ExportPanel::finished, this, &RootViewController::savePanelDidEnd);
    connect(m_resultExporter, &ResultExporter::finished, this, &RootViewController::exportFinished);
    connect(m_ui.m_menuItemCopy, &QAction::triggered, this, &RootViewController::copyResult);
    connect(m_ui.m_menuItemPaste, &QAction::triggered, this, &RootViewController::pasteImage);
    // Paste depends on what the clipboard holds, which can change in another program, so the
    // actions are checked again at each change.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &RootViewController::updateActions);
    connect(m_ui.m_menuItemQuit, &QAction::triggered, m_ui.m_window, &QWidget::close);
    connect(m_ui.m_menuItemAbout, &QAction::triggered, this,
            [this] { QMessageBox::about(m_ui.m_window, infoPlist("About Quillmark"), aboutText()); });
    connectHelpMenu();
    connect(m_ui.m_buttonFullImage, &QPushButton::clicked, this, &RootViewController::fullImage);
    connect(m_ui.m_buttonStop, &QPushButton::clicked, this, &RootViewController::stopProcessing);
    connect(m_ui.m_buttonReset, &QPushButton::clicked, this, &RootViewController::resetSettings);
    connect(m_ui.m_actionStop, &QAction::triggered, this, &RootViewController::stopProcessing);
    connect(m_ui.m_resultPDFView, &CIPDFView::documentShown, this, &RootViewController::resultDocumentShown);
    connect(m_ui.m_resultPDFView, &CIPDFView::resultDrawn, this, &RootViewController::resultDrawn);
    connectViewControls();
    // Tabs and pages are matched by index alone, so the pages must be stacked in the order of the
    // tabs.
    connect(m_ui.m_tabView, &QTabBar::currentChanged, m_ui.m_tabPages, &QStackedWidget::setCurrentIndex);

    // The controls store their value in the bound property before the action runs.
    connect(m_ui.m_radioGroup, &QButtonGroup::idClicked, this, &RootViewController::matrixAction);
    // clicked is sent when the user presses the box, not when code calls setChecked. The sliders'
    // valueChanged below is sent in both cases, so their handlers rely on the m_bShowingSettings
    // check in changeParameter.
    connect(m_ui.m_buttonCheckBoxGray, &QCheckBox::clicked, this, [this](bool on) {
        setBGray(on);
        checkBoxAction();
    });
    connect(m_ui.m_buttonCheckBoxStackScan, &QCheckBox::clicked, this, [this](bool on) {
        setBScanStack(on);
        checkBoxScanStack();
    });
    connect(m_ui.m_sliderEdgeModeLowThreshold, &QSlider::valueChanged, this, [this](int v) {
        setNEdgeModeLowThreshold(v);
        sliderThresholdValueChanged();
    });
    connect(m_ui.m_sliderColorModeColorNumber, &QSlider::valueChanged, this, [this](int v) {
        setNColorModeColorNumber(v);
        sliderColorNumberValueChanged();
    });
    connect(m_ui.m_sliderColorModeSmoothPara, &QSlider::valueChanged, this, [this](int v) {
        setNColorModeSmoothPara(v);
        sliderSmoothParaValueChanged();
    });

    connectOptionControls();
    // activated reports a choice by the user, even of the entry already shown; currentIndexChanged
    // on the next line also reports changes made by code.
    connect(m_ui.m_comboPreset, &QComboBox::activated, this, &RootViewController::choosePreset);
    connect(m_ui.m_comboPalette, &QComboBox::currentIndexChanged, this, &RootViewController::paletteChoiceChanged);
    connect(m_ui.m_layerStrip, &LayerStrip::swatchClicked, this, &RootViewController::toggleLayer);
    connect(m_ui.m_layerStrip, &LayerStrip::useColoursClicked, this, &RootViewController::useResultColours);
}

// These signals fire for changes made by code as well, such as setValue on the precision slider in
// matrixAction. Each handler writes m_settings first and then runs its action, so the value is
// kept even when the action returns early.
void RootViewController::connectOptionControls()
{
    connect(m_ui.m_sliderBlackWhiteCutoff, &QSlider::valueChanged, this, [this](int v) {
        // The slider's value is remembered even while Auto is on, but it enters m_settings only
        // when Auto is off. With Auto on, a move to 120 leaves blackWhiteCutoff at
        // kBlackWhiteCutoffAuto; clearing the box then sets it to 120.
        m_nManualCutoff = v;
        if (m_settings.blackWhiteCutoff != kBlackWhiteCutoffAuto)
            m_settings.blackWhiteCutoff = v;
        sliderCutoffValueChanged();
    });
    connect(m_ui.m_buttonCheckBoxCutoffAuto, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.blackWhiteCutoff = on ? kBlackWhiteCutoffAuto : m_nManualCutoff;
        checkBoxCutoffAuto();
    });
    connect(m_ui.m_buttonCheckBoxKeepTransparency, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.keepTransparency = on;
        checkBoxKeepTransparency();
    });
    connect(m_ui.m_buttonCheckBoxRemoveBackground, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.removeBackground = on;
        checkBoxRemoveBackground();
    });
    connect(m_ui.m_sliderSpeckleLimit, &QSlider::valueChanged, this, [this](int v) {
        m_settings.speckleLimit = v;
        sliderSpeckleValueChanged();
    });
    connect(m_ui.m_spinCornerThreshold, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        m_settings.cornerThreshold = v;
        spinCornersValueChanged();
    });
    connect(m_ui.m_spinCurveTolerance, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        m_settings.curveTolerance = v;
        spinToleranceValueChanged();
    });
    connect(m_ui.m_sliderPrecision, &QSlider::valueChanged, this, [this](int v) {
        m_settings.precision = v;
        sliderPrecisionValueChanged();
    });
    connect(m_ui.m_sliderDetail, &QSlider::valueChanged, this, [this](int v) {
        m_settings.detail = v;
        sliderDetailValueChanged();
    });
}

// Every parameter action: withdraw the pending trace start, stop the trace, then hand the engine the
// new value. Actions that arrive before initData created the engine only keep their value.
void RootViewController::changeParameter(bool fromSlider, void (*setter)(TraceImageEngineHandle, int32_t),
                                         int32_t value)
{
    changeParameter(fromSlider, [setter, value](TraceImageEngineHandle handle) { setter(handle, value); });
}

void RootViewController::changeParameter(bool fromSlider, const std::function<void(TraceImageEngineHandle)>& apply)
{
    // While this flag is set, a control's change signal must not cancel a trace or record a
    // settings step.
    if (m_bShowingSettings)
        return;
    showPresetState();
    if (fromSlider)
        followWorkTo(1);
    scheduleSettingsStep();
    // Closes both ways in which an earlier request could still start a trace: the running delay
    // and the wait for a preview's end. Clearing m_bTraceHeld lifts the hold left by Stop, so the
    // next preview may start a trace again.
    m_timerStartVector.stop();
    m_bTraceHeld = false;
    m_bTraceAfterPreview = false;
    if (!m_traceImageEngineHandle)
        return;
    // Restarted at each change, so dragging a slider leads to one store, a second after its last
    // move.
    m_timerStoreSettings.start();
    m_bPreviewHeld = false;
    // The running trace is cancelled before apply, so the new value is not set underneath it.
    cancelTraceImage(m_traceImageEngineHandle);
    // A named object, so that it lives until the function returns and spans the call of apply; an
    // unnamed temporary would be destroyed at the end of this line.
    EngineRunRenewal renewal;
    apply(m_traceImageEngineHandle);
}

// Both colour modes share one row, so the way back from row to mode in matrixAction also needs
// m_bGray. An unknown mode, such as an unexpected stored value, falls to the Edge row.
int RootViewController::rowOfMode(int32_t mode)
{
    switch (mode) {
    case kModeColor:
    case kModeColorGray:
        return kRowColor;
    case kModeBlackWhite:
        return kRowBlackWhite;
    case kModeCenterline:
        return kRowLineArt;
    case kModePixel:
        return kRowPixelArt;
    default:
        return kRowEdge;
    }
}

// An unknown row keeps the current mode, but the panel is still shown again and the engine still
// gets the mode.
void RootViewController::matrixAction(int selectedRow)
{
    switch (selectedRow) {
    case kRowEdge:
        m_settings.traceType = kModeEdge;
        break;
    case kRowColor:
        m_settings.traceType = m_bGray ? kModeColorGray : kModeColor;
        break;
    case kRowBlackWhite:
        m_settings.traceType = kModeBlackWhite;
        break;
    case kRowLineArt:
        m_settings.traceType = kModeCenterline;
        break;
    case kRowPixelArt:
        m_settings.traceType = kModePixel;
        break;
    default:
        break;
    }
    m_ui.showModePanel(rowOfMode(m_settings.traceType));
    // Pixel edges are whole numbers; one digit writes them as compact path data, as the command line
    // does for -m pixel without --precision. The precision control reports its change.
    if (m_settings.traceType == kModePixel && m_settings.precision == 0)
        m_ui.m_sliderPrecision->setValue(kPixelImpliedPrecision);
    // setValue above runs the precision handler before it returns, so m_settings already holds the
    // new precision when the mode is sent. A precision other than 0 stays as it was chosen.
    changeParameter(false, setTraceType, m_settings.traceType);
    showDetailFit();
}

void RootViewController::checkBoxAction()
{
    // Gray is not a switch of its own in the engine: it picks one of two trace types, so the box
    // sends a mode change.
    m_settings.traceType = m_bGray ? kModeColorGray : kModeColor;
    changeParameter(false, setTraceType, m_settings.traceType);
}

void RootViewController::checkBoxScanStack()
{
    // The engine takes a bool here, so the flag travels as 0 or 1 through the integer overload.
    // The lambda must capture nothing, or it could not become the plain function pointer that
    // overload expects.
    changeParameter(
        false, [](TraceImageEngineHandle h, int32_t v) { setScanStack(h, v != 0); }, m_settings.scanStack ? 1 : 0);
}

void RootViewController::sliderThresholdValueChanged()
{
    changeParameter(true, setEdgeModeLowThreshold, m_settings.edgeModeLowThreshold);
}

void RootViewController::sliderColorNumberValueChanged()
{
    changeParameter(true, setColorModeColorNumber, m_settings.colorModeColorNumber);
}

void RootViewController::sliderSmoothParaValueChanged()
{
    changeParameter(true, setColorModeSmoothPara, m_settings.colorModeSmoothPara);
}

void RootViewController::sliderCutoffValueChanged()
{
    // Sends the stored cutoff rather than the slider's position: while Auto is on, the engine gets
    // kBlackWhiteCutoffAuto again.
    changeParameter(true, setBlackWhiteCutoff, m_settings.blackWhiteCutoff);
}

void RootViewController::checkBoxCutoffAuto()
{
    m_ui.enableCutoff(m_settings.blackWhiteCutoff == kBlackWhiteCutoffAuto);
    changeParameter(false, setBlackWhiteCutoff, m_settings.blackWhiteCutoff);
}

void RootViewController::checkBoxKeepTransparency()
{
    // The flag is copied into the lambda, so the function handed on does not depend on m_settings
    // or on this object.
    changeParameter(false,
                    [on = m_settings.keepTransparency](TraceImageEngineHandle h) { setKeepTransparency(h, on); });
}

void RootViewController::checkBoxRemoveBackground()
{
    changeParameter(false,
                    [on = m_settings.removeBackground](TraceImageEngineHandle h) { setRemoveBackground(h, on); });
}

void RootViewController::sliderSpeckleValueChanged()
{
    changeTraceSetting([v = m_settings.speckleLimit](TraceImageEngineHandle h) { setSpeckleLimit(h, v); });
}

void RootViewController::spinCornersValueChanged()
{
    changeTraceSetting([v = m_settings.cornerThreshold](TraceImageEngineHandle h) { setCornerThreshold(h, v); });
}

void RootViewController::spinToleranceValueChanged()
{
    changeTraceSetting([v = m_settings.curveTolerance](TraceImageEngineHandle h) { setCurveTolerance(h, v); });
}

void RootViewController::sliderPrecisionValueChanged()
{
    changeTraceSetting([v = m_settings.precision](TraceImageEngineHandle h) { setPrecision(h, v); });
}

void RootViewController::sliderDetailValueChanged()
{
    // Whole numbers would undo what the enlargement finds; the precision control reports its change.
    if (m_settings.detail > kDetail.minimum && m_settings.precision == 0)
        m_ui.m_sliderPrecision->setValue(kDetailImpliedPrecision);
    // Passes false although the control is a slider, so followWorkTo is not called for a change of
    // detail.
    changeParameter(false, setDetail, m_settings.detail);
    showDetailFit();
}

void RootViewController::showDetailFit()
{
    // Line art traces at detail 1 whatever the image.
    const bool tracesInDetail = detailActsIn(m_settings.traceType);
    // Without an image, or in a mode where detail has no effect, the control's own maximum is
    // passed, so no image size limits the detail shown.
    const int32_t largest = m_traceImage.pImage && tracesInDetail
        ? largestDetailFor(m_traceImage.nWidth, m_traceImage.nHeight)
        : kDetail.maximum;
    m_ui.showDetailFit(m_settings.detail, largest);
}

void RootViewController::fullImage()
{
    zoomFullImage();
}

void RootViewController::zoomFullImage()
{
    m_ui.m_respondMouseView->zoomFullImage();
}

// Reached in two ways: from the delay timer, and from updateProcessStateOnMainThread when a
// preview ends that a trace was waiting for.
void RootViewController::startVector()
{
    if (!m_traceImageEngineHandle)
        return;
    // The engine's preview stores its picture after delivering it; a trace started before it ended
    // would read a buffer being replaced.
    m_bTraceAfterPreview = m_bPreviewRunning;
    if (m_bTraceAfterPreview)
        return;
    // The controls can move while the trace runs, so the settings and the preview picture it
    // starts from are kept before it begins. Copying the QImage shares its pixels and costs
    // little.
    m_nTracePrecision = m_settings.precision;
    m_tracedSettings = m_settings;
    m_tracedPreview = m_ui.m_previewImageView->image();
    startTraceImage(m_traceImageEngineHandle);
}

void RootViewController::stopProcessing()
{
    // Asked first, because the lines below stop the timer and clear the flags that tell what was
    // going on.
    const StoppedWork stopped = workToStop();
    m_timerStartVector.stop();
    m_bTraceAfterPreview = false;
    if (!m_traceImageEngineHandle)
        return;
    if (m_bImportRunning) {
        // Marked before the decoder is told to stop, so that the decoder's answer finds the mark
        // already set.
        m_bImportStopped = true;
        m_imageDecoder->stop();
    }
    // A preview that still arrives is shown, but it starts no trace while this is set. The next
    // parameter change clears it in changeParameter.
    m_bTraceHeld = true;
    // A preview may have begun that has not said so yet: what the engine holds is no longer known whole.
    m_bPreviewHeld = false;
    cancelTraceImage(m_traceImageEngineHandle);
    cancelPreview(m_traceImageEngineHandle);
    rememberStoppedWork(stopped);
    // The stopped workers have posted all their states by now; this text follows them.
    QMetaObject::invokeMethod(
        this, [this] { m_ui.m_processStateLabel->setText(infoPlist("Stopped.")); }, Qt::QueuedConnection);
}

void RootViewController::updatePreviewOnMainThread(const QVariantMap& info)
{
    // A preview of an earlier image or parameter set arrives late: showing it, or tracing from it,
    // would put the old picture over the new one.
    if (info.value(QStringLiteral("run")).toULongLong() != currentEngineRun())
        return;
    const int width = info.value(QStringLiteral("width")).toInt();
    const int height = info.value(QStringLiteral("height")).toInt();
    const QByteArray data = info.value(QStringLiteral("data")).toByteArray();
    // QImage trusts the size it is given and would read past the end of a shorter array. At four
    // bytes a pixel, 200 × 100 needs exactly 80000 bytes. The product is taken in qsizetype, since
    // a large image could overflow int.
    if (width < 1 || height < 1 || data.size() != qsizetype(width) * height * 4)
        return;
    // The bytes are already a private copy made on the worker: the picture reads them in place and
    // keeps them alive, rather than copying a large preview again on the main thread.
    auto* owner = new QByteArray(data);
    // Copying a QByteArray shares its bytes, and constData does not detach them, so no pixels are
    // copied. The cleanup function deletes owner when the last QImage sharing this data is gone,
    // which may be long after this call, once the views have let go of theirs.
    const QImage image(
        reinterpret_cast<const uchar*>(owner->constData()), width, height, qsizetype(width) * 4,
        QImage::Format_RGBA8888_Premultiplied, [](void* bytes) { delete static_cast<QByteArray*>(bytes); }, owner);
    if (image.isNull())
        return;
    m_ui.m_previewImageView->setImage(image);
    m_ui.m_previewImageView->update();
    followWorkTo(1);
    m_ui.m_resultPDFView->setImage(image);
    showChosenCutoff();
    // A preview without this mark is for showing only: it is not recorded as held by the engine
    // and starts no trace.
    if (!info.value(QStringLiteral("bVector")).toBool())
        return;
    // The run check above has passed, so the current settings are recorded as the ones this
    // preview belongs to. The trace follows after the timer's delay, and a change made meanwhile
    // withdraws it, so a quick series of changes does not start a trace for each one.
    m_bPreviewHeld = true;
    m_previewSettings = m_settings;
    if (!m_bTraceHeld)
        m_timerStartVector.start();
}

void RootViewController::updateProcessStateOnMainThread(int code)
{
    // When this returns true the state is not shown now: the label, the busy flag and
    // processStateShown are all left alone.
    if (holdTraceEndForDrawing(code))
        return;
    switch (code) {
    case kStateWaitFinished:
        m_ui.m_processStateLabel->setText(QString());
        break;
    case kStatePreviewBegins:
        m_bPreviewRunning = true;
        m_bPreviewHeld = false;
        m_ui.m_processStateLabel->setText(infoPlist("Preprocessing..."));
        break;
    case kStatePreviewEnds:
        m_bPreviewRunning = false;
        m_ui.m_processStateLabel->setText(infoPlist("Preprocess completed."));
        break;
    case kStateTraceBegins:
        // Cleared at the start, so that an empty result of the previous trace does not decide the
        // text at the end of this one.
        m_bNothingTraced = false;
        m_ui.m_processStateLabel->setText(infoPlist("Vectorizing..."));
        break;
    case kStateTraceEnds:
        m_ui.m_processStateLabel->setText(m_bNothingTraced ? emptyResultText()
                                                           : infoPlist("Image vectorization completed."));
        break;
    default:
        // An unknown code leaves the busy flag as it is and is not announced.
        return;
    }
    // Work counts as busy from a begin state to the next other state handled above. The delay
    // between a preview's end and the trace's start therefore counts as idle.
    m_bEngineBusy = code == kStatePreviewBegins || code == kStateTraceBegins;
    showBusy();
    emit processStateShown(code);
    // Completes what startVector put off. If the delay ran out during a preview, startVector only
    // set m_bTraceAfterPreview and returned; now m_bPreviewRunning is false, so this second call
    // clears the mark and starts the trace.
    if (code == kStatePreviewEnds && m_bTraceAfterPreview)
        startVector();
}
