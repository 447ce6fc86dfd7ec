// The trace settings kept between runs (QSettings) and their Reset to the defaults.
#include "RootViewController.h"

#include "TraceParameters.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {
const char* const kModeKey = "Mode";
const char* const kThresholdKey = "EdgeModeLowThreshold";
const char* const kColorNumberKey = "ColorModeColorNumber";
const char* const kSmoothKey = "ColorModeSmoothPara";
const char* const kGrayKey = "Gray";
const char* const kScanStackKey = "ScanStack";
const char* const kCutoffKey = "BlackWhiteCutoff";
const char* const kCutoffAutoKey = "BlackWhiteCutoffAuto";
const char* const kKeepTransparencyKey = "KeepTransparency";
const char* const kRemoveBackgroundKey = "RemoveBackground";
const char* const kSpeckleKey = "SpeckleLimit";
const char* const kCornersKey = "CornerThreshold";
const char* const kToleranceKey = "CurveTolerance";
const char* const kPrecisionKey = "Precision";
const char* const kDetailKey = "Detail";

// The cutoff the slider offers until one is chosen: mid-grey.
constexpr int32_t kManualCutoffDefault = 128;

// A stored number inside the range the control offers, else the default.
int32_t storedValue(const QSettings& settings, const char* key, const QSlider* control, int32_t defaultValue)
{
    bool ok = false;
    const int value = settings.value(QLatin1String(key), defaultValue).toInt(&ok);
    return ok ? std::clamp(value, control->minimum(), control->maximum()) : defaultValue;
}

double storedReal(const QSettings& settings, const char* key, const QDoubleSpinBox* control, double defaultValue)
{
    bool ok = false;
    const double value = settings.value(QLatin1String(key), defaultValue).toDouble(&ok);
    return ok && std::isfinite(value) ? std::clamp(value, control->minimum(), control->maximum()) : defaultValue;
}
} // namespace

int32_t RootViewController::storedTraceType()
{
    const int mode = QSettings().value(QLatin1String(kModeKey), kTraceTypeDefault).toInt();
    const bool known = mode == kModeEdge || mode == kModeColor || mode == kModeColorGray || mode == kModeBlackWhite
        || mode == kModeCenterline;
    return known ? mode : kTraceTypeDefault;
}

void RootViewController::loadSettings()
{
    const QSettings settings;
    const TraceSettings defaults;
    m_settings.traceType = storedTraceType();
    m_settings.edgeModeLowThreshold
        = storedValue(settings, kThresholdKey, m_ui.m_sliderEdgeModeLowThreshold, defaults.edgeModeLowThreshold);
    m_settings.colorModeColorNumber
        = storedValue(settings, kColorNumberKey, m_ui.m_sliderColorModeColorNumber, defaults.colorModeColorNumber);
    m_settings.colorModeSmoothPara
        = storedValue(settings, kSmoothKey, m_ui.m_sliderColorModeSmoothPara, defaults.colorModeSmoothPara);
    m_bGray = settings.value(QLatin1String(kGrayKey), m_settings.traceType == kModeColorGray).toBool();
    m_settings.scanStack = settings.value(QLatin1String(kScanStackKey), defaults.scanStack).toBool();

    m_nManualCutoff = storedValue(settings, kCutoffKey, m_ui.m_sliderBlackWhiteCutoff, kManualCutoffDefault);
    const bool cutoffAuto
        = settings.value(QLatin1String(kCutoffAutoKey), defaults.blackWhiteCutoff == kBlackWhiteCutoffAuto).toBool();
    m_settings.blackWhiteCutoff = cutoffAuto ? kBlackWhiteCutoffAuto : m_nManualCutoff;
    m_settings.keepTransparency
        = settings.value(QLatin1String(kKeepTransparencyKey), defaults.keepTransparency).toBool();
    m_settings.removeBackground
        = settings.value(QLatin1String(kRemoveBackgroundKey), defaults.removeBackground).toBool();
    m_settings.speckleLimit = storedValue(settings, kSpeckleKey, m_ui.m_sliderSpeckleLimit, defaults.speckleLimit);
    m_settings.cornerThreshold
        = storedReal(settings, kCornersKey, m_ui.m_spinCornerThreshold, defaults.cornerThreshold);
    m_settings.curveTolerance = storedReal(settings, kToleranceKey, m_ui.m_spinCurveTolerance, defaults.curveTolerance);
    m_settings.precision = storedValue(settings, kPrecisionKey, m_ui.m_sliderPrecision, defaults.precision);
    m_settings.detail = storedValue(settings, kDetailKey, m_ui.m_sliderDetail, defaults.detail);
    if (m_settings.detail > kDetail.minimum && m_settings.precision == 0)
        m_settings.precision = kDetailImpliedPrecision;
}

void RootViewController::storeSettings() const
{
    QSettings settings;
    settings.setValue(QLatin1String(kModeKey), m_settings.traceType);
    settings.setValue(QLatin1String(kThresholdKey), m_settings.edgeModeLowThreshold);
    settings.setValue(QLatin1String(kColorNumberKey), m_settings.colorModeColorNumber);
    settings.setValue(QLatin1String(kSmoothKey), m_settings.colorModeSmoothPara);
    settings.setValue(QLatin1String(kGrayKey), m_bGray);
    settings.setValue(QLatin1String(kScanStackKey), m_settings.scanStack);
    settings.setValue(QLatin1String(kCutoffKey), m_nManualCutoff);
    settings.setValue(QLatin1String(kCutoffAutoKey), m_settings.blackWhiteCutoff == kBlackWhiteCutoffAuto);
    settings.setValue(QLatin1String(kKeepTransparencyKey), m_settings.keepTransparency);
    settings.setValue(QLatin1String(kRemoveBackgroundKey), m_settings.removeBackground);
    settings.setValue(QLatin1String(kSpeckleKey), m_settings.speckleLimit);
    settings.setValue(QLatin1String(kCornersKey), m_settings.cornerThreshold);
    settings.setValue(QLatin1String(kToleranceKey), m_settings.curveTolerance);
    settings.setValue(QLatin1String(kPrecisionKey), m_settings.precision);
    settings.setValue(QLatin1String(kDetailKey), m_settings.detail);
    settings.sync();
}

void RootViewController::resetSettings()
{
    // Through the controls, so that the engine and the spin boxes follow as after a person's change.
    const TraceSettings defaults;
    m_ui.m_sliderEdgeModeLowThreshold->setValue(defaults.edgeModeLowThreshold);
    m_ui.m_sliderColorModeColorNumber->setValue(defaults.colorModeColorNumber);
    m_ui.m_sliderColorModeSmoothPara->setValue(defaults.colorModeSmoothPara);
    if (m_bGray != false) {
        m_ui.m_buttonCheckBoxGray->setChecked(false);
        setBGray(false);
    }
    if (m_settings.scanStack != defaults.scanStack) {
        m_ui.m_buttonCheckBoxStackScan->setChecked(defaults.scanStack);
        setBScanStack(defaults.scanStack);
        checkBoxScanStack();
    }
    // The options' controls report their own changes.
    m_ui.m_sliderBlackWhiteCutoff->setValue(kManualCutoffDefault);
    m_ui.m_buttonCheckBoxCutoffAuto->setChecked(defaults.blackWhiteCutoff == kBlackWhiteCutoffAuto);
    m_ui.m_buttonCheckBoxKeepTransparency->setChecked(defaults.keepTransparency);
    m_ui.m_buttonCheckBoxRemoveBackground->setChecked(defaults.removeBackground);
    m_ui.m_sliderSpeckleLimit->setValue(defaults.speckleLimit);
    m_ui.m_spinCornerThreshold->setValue(defaults.cornerThreshold);
    m_ui.m_spinCurveTolerance->setValue(defaults.curveTolerance);
    // Detail first: lowered to 1 it raises no precision.
    m_ui.m_sliderDetail->setValue(defaults.detail);
    m_ui.m_sliderPrecision->setValue(defaults.precision);
    matrixAction(rowOfMode(defaults.traceType));
    // Reset is one deliberate step, not a slider's run of steps: it is stored at once.
    m_timerStoreSettings.stop();
    storeSettings();
}
