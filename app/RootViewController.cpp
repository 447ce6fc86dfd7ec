#include "RootViewController.h"

#include "CGContextAPI.h"
#include "CIImageView.h"
#include "CIPDFView.h"
#include "CIRespondMouseView.h"
#include "EngineCallbacks.h"
#include "InfoPlist.h"
#include "NotificationCenter.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>

namespace {
constexpr int kInitDataDelayMs = 500;
constexpr int kTraceStartDelayMs = 1000;
constexpr int kRatePromptDelayMs = 1000;

}

RootViewController::RootViewController(QMainWindow* window) : QWidget(window), m_window(window)
{
    qInfo("Initialization code here");
    buildWindow();
    registerObservers();

    m_timerInitData.setSingleShot(true);
    m_timerInitData.setInterval(kInitDataDelayMs);
    connect(&m_timerInitData, &QTimer::timeout, this, &RootViewController::initData);
    m_timerStartVector.setSingleShot(true);
    m_timerStartVector.setInterval(kTraceStartDelayMs);
    connect(&m_timerStartVector, &QTimer::timeout, this, &RootViewController::startVector);
    m_timerAlertRate.setSingleShot(true);
    m_timerAlertRate.setInterval(kRatePromptDelayMs);
    connect(&m_timerAlertRate, &QTimer::timeout, this, &RootViewController::alertRate);
    m_timerInitData.start();
}

RootViewController::~RootViewController()
{
    // Observers go first, so that the states the engine reports while it stops reach no controller.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_traceImageEngineHandle)
        destroyTraceImageEngine(m_traceImageEngineHandle);
    m_traceImageEngineHandle = nullptr;
    m_traceImageBuffer.reset();
    m_traceImage = TraceImage();
}

void RootViewController::registerObservers()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("performDragOperation"),
                       [this](const QVariant& url) { performDragOperation(url); });
    center.addObserver(this, QStringLiteral("updatePreview"), [this](const QVariant& info) {
        const QVariantMap map = info.toMap();
        QMetaObject::invokeMethod(this, [this, map] { updatePreviewOnMainThread(map); }, Qt::QueuedConnection);
    });
    center.addObserver(this, QStringLiteral("updateVectorization"), [this](const QVariant&) {
        QMetaObject::invokeMethod(this, [this] { drawVectorResult(); }, Qt::QueuedConnection);
    });
    center.addObserver(this, QStringLiteral("updateProcessState"), [this](const QVariant& code) {
        const int value = code.toInt();
        QMetaObject::invokeMethod(this, [this, value] { updateProcessStateOnMainThread(value); },
                                  Qt::QueuedConnection);
    });
}

void RootViewController::initData()
{
    m_timerInitData.stop();
    if (m_traceImageEngineHandle)
        return;
    localizeTexts();
    m_originalImageView->initData();
    m_previewImageView->initData();
    m_resultPDFView->initData();
    m_respondMouseView->initData();

    m_traceResults.clear();
    m_traceImageBuffer.reset();
    m_traceImage = TraceImage();
    m_traceType = kModeEdge;
    m_radioGroup->button(0)->setChecked(true);
    showModePanel(true);

    m_tabView->setCurrentIndex(0);
    m_buttonExport->setEnabled(false);
    m_menuItemExport->setEnabled(false);

    m_traceImageEngineHandle = createTraceImageEngine(
        m_traceType, m_nEdgeModeLowThreshold, m_nColorModeSmoothPara, m_nColorModeColorNumber, m_bScanStack,
        PostPreviewNotification, PostVectorizationNotification, PostProcessStateNotification);
    if (!m_traceImageEngineHandle) {
        qWarning("The trace engine could not be created: out of memory.");
        return;
    }
    emit initialized();
    if (!QSettings().value(QStringLiteral("HowToUse"), false).toBool())
        alertHowToUse();
    if (!m_pendingImportPath.isEmpty())
        importBitmap(std::exchange(m_pendingImportPath, QString()));
}

void RootViewController::localizeTexts()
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
    applyLocaleFontRule(QLocale::system().name());
    m_labelSmoothRadius->setText(infoPlist("Smooth Radius:"));
    m_labelFormat->setText(infoPlist("Format:"));
    m_menuItemAbout->setText(infoPlist("About"));
    m_menuItemQuit->setText(infoPlist("Quit"));
    m_menuFile->setTitle(infoPlist("File"));
    m_menuItemImport->setText(infoPlist("Import"));
    m_menuItemExport->setText(infoPlist("Export"));
}

void RootViewController::applyLocaleFontRule(const QString& localeIdentifier)
{
    qInfo("%s", qPrintable(localeIdentifier));
    QFont font = QApplication::font();
    if (localeIdentifier == QLatin1String("ru_CN")) {
        font.setPointSize(10);
        m_buttonCheckBoxStackScan->setFont(font);
        m_labelColorNumber->setFont(font);
    } else if (localeIdentifier == QLatin1String("it_CN")) {
        font.setPointSize(12);
        m_buttonCheckBoxStackScan->setFont(font);
    } else {
        font.setPointSize(13);
        m_buttonCheckBoxStackScan->setFont(font);
        m_labelColorNumber->setFont(font);
    }
}

void RootViewController::showModePanel(bool edge)
{
    m_edgeModeSetView->setVisible(edge);
    m_colorModeSetView->setVisible(!edge);
}

// Every parameter action: withdraw the pending trace start, stop the trace, then hand the engine the
// new value. Actions that arrive before initData created the engine only keep their value.
void RootViewController::changeParameter(bool fromSlider, void (*setter)(TraceImageEngineHandle, int32_t),
                                         int32_t value)
{
    if (fromSlider)
        m_tabView->setCurrentIndex(1);
    m_timerStartVector.stop();
    if (!m_traceImageEngineHandle)
        return;
    cancelTraceImage(m_traceImageEngineHandle);
    EngineRunRenewal renewal;
    setter(m_traceImageEngineHandle, value);
}

void RootViewController::matrixAction(int selectedRow)
{
    if (selectedRow == 0) {
        m_traceType = kModeEdge;
        showModePanel(true);
    } else if (selectedRow == 1) {
        m_traceType = m_bGray ? kModeColorGray : kModeColor;
        showModePanel(false);
    }
    changeParameter(false, setTraceType, m_traceType);
}

void RootViewController::checkBoxAction()
{
    m_traceType = m_bGray ? kModeColorGray : kModeColor;
    changeParameter(false, setTraceType, m_traceType);
}

void RootViewController::checkBoxScanStack()
{
    changeParameter(false, [](TraceImageEngineHandle h, int32_t v) { setScanStack(h, v != 0); }, m_bScanStack ? 1 : 0);
}

void RootViewController::sliderThresholdValueChanged()
{
    changeParameter(true, setEdgeModeLowThreshold, m_nEdgeModeLowThreshold);
}

void RootViewController::sliderColorNumberValueChanged()
{
    changeParameter(true, setColorModeColorNumber, m_nColorModeColorNumber);
}

void RootViewController::sliderSmoothParaValueChanged()
{
    changeParameter(true, setColorModeSmoothPara, m_nColorModeSmoothPara);
}

void RootViewController::fullImage()
{
    zoomFullImage();
}

void RootViewController::zoomFullImage()
{
    m_respondMouseView->zoomFullImage();
}

void RootViewController::startVector()
{
    if (m_traceImageEngineHandle)
        startTraceImage(m_traceImageEngineHandle);
}

void RootViewController::updatePreviewOnMainThread(const QVariantMap& info)
{
    // A preview of an earlier image or parameter set arrives late: showing it, or tracing from it,
    // would put the old picture over the new one.
    if (info.value(QStringLiteral("run")).toULongLong() != currentEngineRun())
        return;
    const int width = info.value(QStringLiteral("width")).toInt();
    const int height = info.value(QStringLiteral("height")).toInt();
    QByteArray data = info.value(QStringLiteral("data")).toByteArray();
    if (width < 1 || height < 1 || data.size() != qsizetype(width) * height * 4)
        return;
    const QImage surface = MyCreateBitmapContext(width, height, reinterpret_cast<unsigned char*>(data.data()), 1);
    if (surface.isNull())
        return;
    const QImage image = surface.copy();
    m_previewImageView->setImage(image);
    m_previewImageView->update();
    m_tabView->setCurrentIndex(1);
    m_resultPDFView->setImage(image);
    if (info.value(QStringLiteral("bVector")).toBool())
        m_timerStartVector.start();
}

void RootViewController::updateProcessStateOnMainThread(int code)
{
    switch (code) {
    case kStateWaitFinished:
        m_processStateLabel->setText(QString());
        break;
    case kStatePreviewBegins:
        m_processStateLabel->setText(infoPlist("Preprocessing..."));
        break;
    case kStatePreviewEnds:
        m_processStateLabel->setText(infoPlist("Preprocess completed."));
        break;
    case kStateTraceBegins:
        m_processStateLabel->setText(infoPlist("Vectorizing..."));
        break;
    case kStateTraceEnds:
        m_processStateLabel->setText(infoPlist("Image vectorization completed."));
        break;
    default:
        return;
    }
    const bool busy = code == kStatePreviewBegins || code == kStateTraceBegins;
    m_progressIndicator->setVisible(busy);
    emit processStateShown(code);
}
