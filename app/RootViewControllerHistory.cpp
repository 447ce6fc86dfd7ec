// Undo and redo over the settings with the pictures of recent states, the trace-only restarts that
// trace the preview the engine holds again, the mode and tab keys, and View ▸ Follow the work.
#include "RootViewController.h"

#include "CIImageView.h"
#include "CIPDFView.h"
#include "EngineCallbacks.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QSettings>
#include <QTabBar>

namespace {
const char* const kFollowWorkKey = "FollowWork";
} // namespace

void RootViewController::connectKeys()
{
    m_history.reset(settingsState());
    updateUndoActions();
    connect(m_ui.m_menuItemUndo, &QAction::triggered, this, &RootViewController::undoSettings);
    connect(m_ui.m_menuItemRedo, &QAction::triggered, this, &RootViewController::redoSettings);
    m_ui.m_menuItemFollowWork->setChecked(QSettings().value(QLatin1String(kFollowWorkKey), true).toBool());
    connect(m_ui.m_menuItemFollowWork, &QAction::toggled, this, &RootViewController::setFollowWork);
    for (int row : {kRowEdge, kRowColor, kRowBlackWhite, kRowLineArt, kRowPixelArt})
        connect(m_ui.m_actionModes[row], &QAction::triggered, this, [this, row] {
            QAbstractButton* mode = m_ui.m_radioGroup->button(row);
            if (mode->isEnabled() && !mode->isChecked())
                mode->click();
        });
    // The tab keys are the person's choice, shown whether or not the work is followed.
    const auto stepTab = [this](int step) {
        const int count = m_ui.m_tabView->count();
        m_ui.m_tabView->setCurrentIndex((m_ui.m_tabView->currentIndex() + step + count) % count);
    };
    connect(m_ui.m_actionNextTab, &QAction::triggered, this, [stepTab] { stepTab(1); });
    connect(m_ui.m_actionPreviousTab, &QAction::triggered, this, [stepTab] { stepTab(-1); });
    connect(this, &RootViewController::importFinished, this, [this](bool adopted) {
        // The pictures kept belong to the image just replaced, and so does the engine's preview.
        if (!adopted)
            return;
        m_history.forgetPictures();
        m_bPreviewHeld = false;
    });
}

void RootViewController::setFollowWork(bool on)
{
    m_ui.m_menuItemFollowWork->setChecked(on);
    QSettings().setValue(QLatin1String(kFollowWorkKey), on);
}

bool RootViewController::followsWork() const
{
    return m_ui.m_menuItemFollowWork->isChecked();
}

void RootViewController::followWorkTo(int tab)
{
    if (followsWork())
        m_ui.m_tabView->setCurrentIndex(tab);
}

SettingsState RootViewController::settingsState() const
{
    return {m_settings, m_bGray, m_nManualCutoff, m_fixedColours, m_nPresetIndex};
}

void RootViewController::scheduleSettingsStep()
{
    m_timerSettingsStep.start();
}

void RootViewController::recordSettingsStep()
{
    m_timerSettingsStep.stop();
    if (m_history.record(settingsState()))
        updateUndoActions();
}

void RootViewController::updateUndoActions()
{
    m_ui.m_menuItemUndo->setEnabled(m_history.canUndo());
    m_ui.m_menuItemRedo->setEnabled(m_history.canRedo());
}

void RootViewController::undoSettings()
{
    stepThroughHistory(&SettingsHistory::undo);
}

void RootViewController::redoSettings()
{
    stepThroughHistory(&SettingsHistory::redo);
}

void RootViewController::stepThroughHistory(const SettingsState* (SettingsHistory::*step)())
{
    // A change of this moment is a step of its own, the one undone first.
    if (m_timerSettingsStep.isActive())
        recordSettingsStep();
    if (const SettingsState* state = (m_history.*step)())
        restoreSettingsState(*state);
    updateUndoActions();
}

void RootViewController::restoreSettingsState(const SettingsState& state)
{
    m_nPresetIndex = state.presetIndex;
    m_fixedColours = state.fixedColours;
    showInControls(state.settings, state.manualCutoff, state.gray);
    showPresetState();
    m_timerStartVector.stop();
    m_bTraceHeld = false;
    m_bTraceAfterPreview = false;
    if (!m_traceImageEngineHandle)
        return;
    m_timerStoreSettings.start();
    const StatePictures* kept = m_traceImage.pImage ? m_history.picturesOf(m_settings) : nullptr;
    if (kept) {
        {
            EngineRunRenewal renewal;
            storeTraceSettings(m_traceImageEngineHandle, m_settings);
        }
        showKeptPictures(*kept);
    } else if (m_bPreviewHeld && !m_bPreviewRunning && samePreview(m_previewSettings, m_settings))
        retraceHeldPreview();
    else {
        m_bPreviewHeld = false;
        cancelTraceImage(m_traceImageEngineHandle);
        EngineRunRenewal renewal;
        applyTraceSettings(m_traceImageEngineHandle, m_settings);
    }
}

void RootViewController::showKeptPictures(const StatePictures& pictures)
{
    m_ui.m_previewImageView->setImage(pictures.preview);
    m_ui.m_previewImageView->update();
    m_ui.m_resultPDFView->setImage(pictures.preview);
    // The kept result was traced with the settings restored, precision included.
    m_nTracePrecision = m_settings.precision;
    m_keptResult = pictures.results;
    m_bNothingTraced = false;
    takeOverResult(pictures.results);
    // The end state follows once the kept result is drawn, as after a trace.
    if (m_pendingResult)
        m_bTraceEndWaiting = true;
    else
        updateProcessStateOnMainThread(kStateTraceEnds);
}

void RootViewController::keepResultPictures()
{
    // Only a result newly taken over, of the trace started last.
    if (!m_deliveredResults || m_deliveredResults == m_keptResult.lock())
        return;
    m_keptResult = m_deliveredResults;
    m_history.keepPictures(m_tracedSettings, {m_tracedPreview, m_deliveredResults});
}

void RootViewController::changeTraceSetting(const std::function<void(TraceImageEngineHandle)>& apply)
{
    if (m_bShowingSettings)
        return;
    if (!m_bPreviewHeld || m_bPreviewRunning || !samePreview(m_previewSettings, m_settings)) {
        changeParameter(false, apply);
        return;
    }
    showPresetState();
    scheduleSettingsStep();
    retraceHeldPreview();
}

void RootViewController::retraceHeldPreview()
{
    m_timerStartVector.stop();
    m_bTraceHeld = false;
    m_bTraceAfterPreview = false;
    if (!m_traceImageEngineHandle)
        return;
    m_timerStoreSettings.start();
    {
        EngineRunRenewal renewal;
        storeTraceSettings(m_traceImageEngineHandle, m_settings);
    }
    m_timerStartVector.start();
}
