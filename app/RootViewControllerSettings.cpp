// The trace settings kept between runs (QSettings) and their Reset to the defaults.
#include "RootViewController.h"

#include "TraceParameters.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QSettings>
#include <QSlider>

#include <algorithm>

namespace {
const char* const kModeKey = "Mode";
const char* const kThresholdKey = "EdgeModeLowThreshold";
const char* const kColorNumberKey = "ColorModeColorNumber";
const char* const kSmoothKey = "ColorModeSmoothPara";
const char* const kGrayKey = "Gray";
const char* const kScanStackKey = "ScanStack";

// A stored number inside the range the control offers, else the default.
int32_t storedValue(const QSettings& settings, const char* key, const QSlider* control, int32_t defaultValue)
{
    bool ok = false;
    const int value = settings.value(QLatin1String(key), defaultValue).toInt(&ok);
    return ok ? std::clamp(value, control->minimum(), control->maximum()) : defaultValue;
}
} // namespace

int32_t RootViewController::storedTraceType()
{
    const int mode = QSettings().value(QLatin1String(kModeKey), kTraceTypeDefault).toInt();
    return (mode == kModeEdge || mode == kModeColor || mode == kModeColorGray) ? mode : kTraceTypeDefault;
}

void RootViewController::loadSettings()
{
    const QSettings settings;
    m_traceType = storedTraceType();
    m_nEdgeModeLowThreshold
        = storedValue(settings, kThresholdKey, m_ui.m_sliderEdgeModeLowThreshold, kEdgeModeLowThreshold.defaultValue);
    m_nColorModeColorNumber
        = storedValue(settings, kColorNumberKey, m_ui.m_sliderColorModeColorNumber, kColorModeColorNumber.defaultValue);
    m_nColorModeSmoothPara
        = storedValue(settings, kSmoothKey, m_ui.m_sliderColorModeSmoothPara, kColorModeSmoothPara.defaultValue);
    m_bGray = settings.value(QLatin1String(kGrayKey), m_traceType == kModeColorGray).toBool();
    m_bScanStack = settings.value(QLatin1String(kScanStackKey), kScanStackDefault).toBool();
}

void RootViewController::storeSettings() const
{
    QSettings settings;
    settings.setValue(QLatin1String(kModeKey), m_traceType);
    settings.setValue(QLatin1String(kThresholdKey), m_nEdgeModeLowThreshold);
    settings.setValue(QLatin1String(kColorNumberKey), m_nColorModeColorNumber);
    settings.setValue(QLatin1String(kSmoothKey), m_nColorModeSmoothPara);
    settings.setValue(QLatin1String(kGrayKey), m_bGray);
    settings.setValue(QLatin1String(kScanStackKey), m_bScanStack);
    settings.sync();
}

void RootViewController::resetSettings()
{
    // Through the controls, so that the engine and the spin boxes follow as after a person's change.
    m_ui.m_sliderEdgeModeLowThreshold->setValue(kEdgeModeLowThreshold.defaultValue);
    m_ui.m_sliderColorModeColorNumber->setValue(kColorModeColorNumber.defaultValue);
    m_ui.m_sliderColorModeSmoothPara->setValue(kColorModeSmoothPara.defaultValue);
    if (m_bGray != false) {
        m_ui.m_buttonCheckBoxGray->setChecked(false);
        setBGray(false);
    }
    if (m_bScanStack != kScanStackDefault) {
        m_ui.m_buttonCheckBoxStackScan->setChecked(kScanStackDefault);
        setBScanStack(kScanStackDefault);
        checkBoxScanStack();
    }
    const int row = kTraceTypeDefault == kModeEdge ? 0 : 1;
    m_ui.m_radioGroup->button(row)->setChecked(true);
    matrixAction(row);
}
