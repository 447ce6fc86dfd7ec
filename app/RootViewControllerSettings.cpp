// The trace settings kept between runs (QSettings), the presets that set them all at once, the
// Palette choice, and Reset to the defaults.
#include "RootViewController.h"

#include "PaletteText.h"
#include "TraceParameters.h"
#include "TracePresets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {
// The loading and storing code meet through these strings: change one, and a value already stored
// under the old key is no longer found.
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
const char* const kPaletteKey = "Palette";
const char* const kFixedPaletteKey = "FixedPalette";
const char* const kPresetKey = "Preset";

// The cutoff the slider offers until one is chosen: mid-grey.
constexpr int32_t kManualCutoffDefault = 128;

// tracePresets() lists "defaults", the values at start-up, first.
constexpr int kDefaultsPreset = 0;

// A stored number inside the range the control offers, else the default.
int32_t storedValue(const QSettings& settings, const char* key, const QSlider* control, int32_t defaultValue)
{
    bool ok = false;
    const int value = settings.value(QLatin1String(key), defaultValue).toInt(&ok);
    // ok is false for text that is no number. With a slider from 0 to 255, a stored 300 becomes
    // 255.
    return ok ? std::clamp(value, control->minimum(), control->maximum()) : defaultValue;
}

double storedReal(const QSettings& settings, const char* key, const QDoubleSpinBox* control, double defaultValue)
{
    bool ok = false;
    const double value = settings.value(QLatin1String(key), defaultValue).toDouble(&ok);
    // "nan" converts with ok true, and std::clamp would hand it back unchanged, as comparisons
    // with it are false. It gives the default here, and so does an infinity, which would otherwise
    // end at a limit.
    return ok && std::isfinite(value) ? std::clamp(value, control->minimum(), control->maximum()) : defaultValue;
}
// The fixed colours as the parser reads them back: "#rrggbb" values separated by commas.
QString paletteText(const std::vector<PaletteColour>& colours)
{
    QStringList values;
    // Two hexadecimal digits per channel, padded with a zero: red 255, green 128 and blue 0 give
    // "#ff8000".
    for (const PaletteColour& colour : colours)
        values << QStringLiteral("#%1%2%3")
                      .arg(colour.red, 2, 16, QLatin1Char('0'))
                      .arg(colour.green, 2, 16, QLatin1Char('0'))
                      .arg(colour.blue, 2, 16, QLatin1Char('0'));
    return values.join(QLatin1Char(','));
}
} // namespace

int32_t RootViewController::storedTraceType()
{
    const int mode = QSettings().value(QLatin1String(kModeKey), kTraceTypeDefault).toInt();
    // A stored number counts only if it is one of the modes named here, so a new mode has to join
    // this list or it falls back to the default at the next start.
    const bool known = mode == kModeEdge || mode == kModeColor || mode == kModeColorGray || mode == kModeBlackWhite
        || mode == kModeCenterline || mode == kModePixel;
    return known ? mode : kTraceTypeDefault;
}

// The controls need their ranges before this runs, since storedValue() and storedReal() clamp to
// them. Only members are filled: the controls are not set and the engine is not told.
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
    // Without a stored Gray choice the trace type decides, so traceType has to be read before
    // this.
    m_bGray = settings.value(QLatin1String(kGrayKey), m_settings.traceType == kModeColorGray).toBool();
    m_settings.scanStack = settings.value(QLatin1String(kScanStackKey), defaults.scanStack).toBool();

    // The slider's number is kept even while the cutoff is automatic: with 90 stored and the auto
    // flag set, m_nManualCutoff is 90 and blackWhiteCutoff is kBlackWhiteCutoffAuto.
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
    // Detail above its minimum is not left paired with precision 0. Both must be loaded by now, so
    // that a pair stored that way is caught too.
    if (m_settings.detail > kDetail.minimum && m_settings.precision == 0)
        m_settings.precision = kDetailImpliedPrecision;
    loadPaletteAndPreset();
}

void RootViewController::loadPaletteAndPreset()
{
    const QSettings settings;
    std::string problem;
    // The colours are read before the kind because a stored Fixed counts only when there is at
    // least one colour. Text that fails to parse leaves none, whatever the parser wrote before it
    // gave up.
    const std::string fixed = settings.value(QLatin1String(kFixedPaletteKey)).toString().toStdString();
    if (!parsePaletteColours(fixed, m_fixedColours, problem))
        m_fixedColours.clear();
    const int kind = settings.value(QLatin1String(kPaletteKey), static_cast<int>(PaletteKind::Octree)).toInt();
    if (kind == static_cast<int>(PaletteKind::Clean))
        m_settings.palette = {PaletteKind::Clean, {}};
    else if (kind == static_cast<int>(PaletteKind::Fixed) && !m_fixedColours.empty())
        m_settings.palette = {PaletteKind::Fixed, m_fixedColours};
    const TracePreset* preset = tracePresetNamed(settings.value(QLatin1String(kPresetKey)).toString().toStdString());
    // The subtraction turns the pointer into an index, which holds only while tracePresetNamed()
    // points into the vector that tracePresets() returns. An unknown name gives null and so the
    // defaults.
    m_nPresetIndex = preset ? static_cast<int>(preset - tracePresets().data()) : kDefaultsPreset;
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
    // The slider's number, not blackWhiteCutoff, which may hold kBlackWhiteCutoffAuto; the flag
    // stored next tells the two cases apart on loading.
    settings.setValue(QLatin1String(kCutoffKey), m_nManualCutoff);
    settings.setValue(QLatin1String(kCutoffAutoKey), m_settings.blackWhiteCutoff == kBlackWhiteCutoffAuto);
    settings.setValue(QLatin1String(kKeepTransparencyKey), m_settings.keepTransparency);
    settings.setValue(QLatin1String(kRemoveBackgroundKey), m_settings.removeBackground);
    settings.setValue(QLatin1String(kSpeckleKey), m_settings.speckleLimit);
    settings.setValue(QLatin1String(kCornersKey), m_settings.cornerThreshold);
    settings.setValue(QLatin1String(kToleranceKey), m_settings.curveTolerance);
    settings.setValue(QLatin1String(kPrecisionKey), m_settings.precision);
    settings.setValue(QLatin1String(kDetailKey), m_settings.detail);
    settings.setValue(QLatin1String(kPaletteKey), static_cast<int>(m_settings.palette.kind));
    settings.setValue(QLatin1String(kFixedPaletteKey), paletteText(m_fixedColours));
    // Stored by name, so the choice does not depend on the preset's place in the list.
    settings.setValue(QLatin1String(kPresetKey),
                      QString::fromLatin1(tracePresets()[static_cast<size_t>(m_nPresetIndex)].name));
    settings.sync();
}

void RootViewController::resetSettings()
{
    choosePreset(kDefaultsPreset);
    // Reset is one deliberate step, not a slider's run of steps: it is stored at once.
    m_timerStoreSettings.stop();
    storeSettings();
}

void RootViewController::choosePreset(int index)
{
    const std::vector<TracePreset>& presets = tracePresets();
    // An index outside the list changes nothing, which keeps m_nPresetIndex fit for the unchecked
    // lookups in storeSettings() and presetModified().
    if (index < 0 || index >= static_cast<int>(presets.size()))
        return;
    m_nPresetIndex = index;
    applySettings(presets[static_cast<size_t>(index)].settings);
}

void RootViewController::applySettings(const TraceSettings& settings)
{
    // Settings with another kind of palette leave the fixed colours alone, so they can still be
    // chosen afterwards. This comes before showInControls(), which tells the controls whether
    // there are such colours.
    if (settings.palette.kind == PaletteKind::Fixed)
        m_fixedColours = settings.palette.colours;
    // An automatic cutoff has no number for the slider, which is then put at 128; a cutoff of 90
    // is shown as 90.
    showInControls(
        settings, settings.blackWhiteCutoff == kBlackWhiteCutoffAuto ? kManualCutoffDefault : settings.blackWhiteCutoff,
        settings.traceType == kModeColorGray);
    // The lambda reads m_settings when it runs, so showInControls() has to store the new values
    // first.
    changeParameter(false, [this](TraceImageEngineHandle h) { applyTraceSettings(h, m_settings); });
}

void RootViewController::showInControls(const TraceSettings& settings, int32_t manualCutoff, bool gray)
{
    // The settings passed in must not be m_settings itself: the second assignment below would then
    // restore nothing.
    m_settings = settings;
    m_bShowingSettings = true;
    m_ui.showSettings(settings, manualCutoff, gray, !m_fixedColours.empty());
    m_bShowingSettings = false;
    // The controls' actions, kept from the engine, may have stored their values on the way.
    m_settings = settings;
    m_nManualCutoff = manualCutoff;
    m_bGray = gray;
    m_ui.showModePanel(rowOfMode(settings.traceType));
    showDetailFit();
}

bool RootViewController::presetModified() const
{
    // Compares values, not whether anything was touched: a slider moved away and back counts as
    // unmodified. m_nManualCutoff and m_bGray are not compared.
    return !(m_settings == tracePresets()[static_cast<size_t>(m_nPresetIndex)].settings);
}

void RootViewController::showPresetState()
{
    m_ui.showPreset(m_nPresetIndex, presetModified());
}

void RootViewController::paletteChoiceChanged()
{
    const PaletteKind kind = m_ui.paletteChoice();
    // Colours go along only with Fixed. Other kinds get an empty list, while m_fixedColours keeps
    // the colours for a later return to Fixed.
    m_settings.palette = {kind, kind == PaletteKind::Fixed ? m_fixedColours : std::vector<PaletteColour>{}};
    changeParameter(false, [palette = m_settings.palette](TraceImageEngineHandle h) { ::setPalette(h, palette); });
}
