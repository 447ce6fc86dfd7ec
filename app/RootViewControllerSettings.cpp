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
// Settings travel between QSettings and the controller's fields under these keys, which loading
// and storing share, so a renamed key loses the value already stored. loadSettings limits numbers
// to the ranges of the sliders and spin boxes, so those must exist with their ranges set before it
// runs. It fills only the fields and leaves the controls as they are. resetSettings goes the other
// way, through the controls, and then stores the fields.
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

// The cutoff the slider offers until one is chosen: mid-grey.
constexpr int32_t kManualCutoffDefault = 128;

// A stored number inside the range the control offers, else the default.
int32_t storedValue(const QSettings& settings, const char* key, const QSlider* control, int32_t defaultValue)
{
    bool ok = false;
    const int value = settings.value(QLatin1String(key), defaultValue).toInt(&ok);
    // A number out of range moves to the nearest end instead of falling back to the default: on a
    // slider from 0 to 255, a stored 300 loads as 255. Only a value that is no whole number at all
    // gives the default.
    return ok ? std::clamp(value, control->minimum(), control->maximum()) : defaultValue;
}

double storedReal(const QSettings& settings, const char* key, const QDoubleSpinBox* control, double defaultValue)
{
    bool ok = false;
    const double value = settings.value(QLatin1String(key), defaultValue).toDouble(&ok);
    // The text "nan" converts successfully, and clamp would let it through because every
    // comparison with it is false. The finite test turns it, and infinity, into the default.
    return ok && std::isfinite(value) ? std::clamp(value, control->minimum(), control->maximum()) : defaultValue;
}

// The options at their defaults; the manual cutoff is the one the slider offers first.
TraceOptionValues defaultOptions()
{
    TraceOptionValues options;
    options.cutoff = kManualCutoffDefault;
    // The engine's single cutoff value is split in two here: when its default is the automatic
    // one, Auto is on and the slider waits at 128 for the moment Auto is switched off.
    options.cutoffAuto = kBlackWhiteCutoff.defaultValue == kBlackWhiteCutoffAuto;
    options.keepTransparency = kKeepTransparencyDefault;
    options.removeBackground = kRemoveBackgroundDefault;
    options.speckleLimit = kSpeckleLimit.defaultValue;
    options.cornerThreshold = kCornerThreshold.defaultValue;
    options.curveTolerance = kCurveTolerance.defaultValue;
    return options;
}
} // namespace

// Modes are compared one by one instead of clamped, since a number near a known mode need not be a
// mode. A new mode must be added to this list too, or a stored choice of it comes back as the
// default at the next start.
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
    // The mode is read first because the default for Gray below depends on it.
    m_traceType = storedTraceType();
    m_nEdgeModeLowThreshold
        = storedValue(settings, kThresholdKey, m_ui.m_sliderEdgeModeLowThreshold, kEdgeModeLowThreshold.defaultValue);
    m_nColorModeColorNumber
        = storedValue(settings, kColorNumberKey, m_ui.m_sliderColorModeColorNumber, kColorModeColorNumber.defaultValue);
    m_nColorModeSmoothPara
        = storedValue(settings, kSmoothKey, m_ui.m_sliderColorModeSmoothPara, kColorModeSmoothPara.defaultValue);
    // With no Gray stored, it starts on exactly when the loaded mode is kModeColorGray.
    m_bGray = settings.value(QLatin1String(kGrayKey), m_traceType == kModeColorGray).toBool();
    m_bScanStack = settings.value(QLatin1String(kScanStackKey), kScanStackDefault).toBool();

    const TraceOptionValues defaults = defaultOptions();
    // The manual cutoff is loaded even while Auto is on, so switching Auto off brings back the
    // earlier choice.
    m_options.cutoff = storedValue(settings, kCutoffKey, m_ui.m_sliderBlackWhiteCutoff, defaults.cutoff);
    m_options.cutoffAuto = settings.value(QLatin1String(kCutoffAutoKey), defaults.cutoffAuto).toBool();
    m_options.keepTransparency
        = settings.value(QLatin1String(kKeepTransparencyKey), defaults.keepTransparency).toBool();
    m_options.removeBackground
        = settings.value(QLatin1String(kRemoveBackgroundKey), defaults.removeBackground).toBool();
    m_options.speckleLimit = storedValue(settings, kSpeckleKey, m_ui.m_sliderSpeckleLimit, defaults.speckleLimit);
    m_options.cornerThreshold = storedReal(settings, kCornersKey, m_ui.m_spinCornerThreshold, defaults.cornerThreshold);
    m_options.curveTolerance = storedReal(settings, kToleranceKey, m_ui.m_spinCurveTolerance, defaults.curveTolerance);
}

// Writes the fields, not the controls, so a change must have reached its field before this is
// called.
void RootViewController::storeSettings() const
{
    QSettings settings;
    settings.setValue(QLatin1String(kModeKey), m_traceType);
    settings.setValue(QLatin1String(kThresholdKey), m_nEdgeModeLowThreshold);
    settings.setValue(QLatin1String(kColorNumberKey), m_nColorModeColorNumber);
    settings.setValue(QLatin1String(kSmoothKey), m_nColorModeSmoothPara);
    settings.setValue(QLatin1String(kGrayKey), m_bGray);
    settings.setValue(QLatin1String(kScanStackKey), m_bScanStack);
    // The manual cutoff and Auto are stored separately. Storing blackWhiteCutoff() instead would
    // write 0 while Auto is on and lose the manual value.
    settings.setValue(QLatin1String(kCutoffKey), m_options.cutoff);
    settings.setValue(QLatin1String(kCutoffAutoKey), m_options.cutoffAuto);
    settings.setValue(QLatin1String(kKeepTransparencyKey), m_options.keepTransparency);
    settings.setValue(QLatin1String(kRemoveBackgroundKey), m_options.removeBackground);
    settings.setValue(QLatin1String(kSpeckleKey), m_options.speckleLimit);
    settings.setValue(QLatin1String(kCornersKey), m_options.cornerThreshold);
    settings.setValue(QLatin1String(kToleranceKey), m_options.curveTolerance);
    settings.sync();
}

void RootViewController::resetSettings()
{
    // Through the controls, so that the engine and the spin boxes follow as after a person's change.
    m_ui.m_sliderEdgeModeLowThreshold->setValue(kEdgeModeLowThreshold.defaultValue);
    // setValue signals only a real change, so a slider already at its default causes no engine
    // call.
    m_ui.m_sliderColorModeColorNumber->setValue(kColorModeColorNumber.defaultValue);
    m_ui.m_sliderColorModeSmoothPara->setValue(kColorModeSmoothPara.defaultValue);
    // setChecked alone is not relied on to update this field, so box and field are set together.
    if (m_bGray != false) {
        m_ui.m_buttonCheckBoxGray->setChecked(false);
        setBGray(false);
    }
    if (m_bScanStack != kScanStackDefault) {
        m_ui.m_buttonCheckBoxStackScan->setChecked(kScanStackDefault);
        setBScanStack(kScanStackDefault);
        // The action reads the field, so setBScanStack must come before it; otherwise the engine
        // would be given the old value.
        checkBoxScanStack();
    }
    // The options' controls report their own changes.
    const TraceOptionValues defaults = defaultOptions();
    m_ui.m_sliderBlackWhiteCutoff->setValue(defaults.cutoff);
    m_ui.m_buttonCheckBoxCutoffAuto->setChecked(defaults.cutoffAuto);
    m_ui.m_buttonCheckBoxKeepTransparency->setChecked(defaults.keepTransparency);
    m_ui.m_buttonCheckBoxRemoveBackground->setChecked(defaults.removeBackground);
    m_ui.m_sliderSpeckleLimit->setValue(defaults.speckleLimit);
    m_ui.m_spinCornerThreshold->setValue(defaults.cornerThreshold);
    m_ui.m_spinCurveTolerance->setValue(defaults.curveTolerance);
    // matrixAction takes a row of the mode buttons, not a mode, hence the conversion. It comes
    // after the values, so the default mode is selected with the other defaults already in place.
    matrixAction(rowOfMode(kTraceTypeDefault));
    // Reset is one deliberate step, not a slider's run of steps: it is stored at once.
    m_timerStoreSettings.stop();
    // The changes above may have started the timer; with it stopped, the same values are not
    // written a second time.
    storeSettings();
}
