// The cutoff that Auto chose: shown in the cutoff controls while Auto is on, and the value they start
// from when Auto is turned off.
#include "RootViewController.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

void RootViewController::showChosenCutoff()
{
    const bool cutoffActs = m_settings.traceType == kModeBlackWhite || m_settings.traceType == kModeCenterline;
    if (!m_traceImageEngineHandle || !cutoffActs || m_settings.blackWhiteCutoff != kBlackWhiteCutoffAuto)
        return;
    const int32_t chosen = blackWhiteCutoffUsed(m_traceImageEngineHandle);
    if (chosen < m_ui.m_sliderBlackWhiteCutoff->minimum() || chosen > m_ui.m_sliderBlackWhiteCutoff->maximum())
        return;
    // Shown, not set: the engine keeps cutting where it chooses while Auto is on.
    m_nManualCutoff = chosen;
    const QSignalBlocker quietSlider(m_ui.m_sliderBlackWhiteCutoff);
    const QSignalBlocker quietBox(m_ui.m_spinBlackWhiteCutoff);
    m_ui.m_sliderBlackWhiteCutoff->setValue(chosen);
    m_ui.m_spinBlackWhiteCutoff->setValue(chosen);
}
