// The Result view's choice of what it shows (the result, split beside the picture, or the outlines),
// and Stop and Resume: what Stop stopped (the preview, the trace or the drawing of its result) is
// noted, the views it leaves behind say they are out of date, and Resume runs it again.
#include "RootViewController.h"

#include "CIImageView.h"
#include "CIPDFView.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabBar>

void RootViewController::connectViewControls()
{
    connect(m_ui.m_buttonResume, &QPushButton::clicked, this, &RootViewController::resumeProcessing);
    connect(m_ui.m_comboResultView, &QComboBox::activated, this, [this](int index) {
        m_ui.m_resultPDFView->setViewStyle(ResultViewStyle(m_ui.m_comboResultView->itemData(index).toInt()));
        // A way of comparing is chosen to be looked at.
        m_ui.m_tabView->setCurrentIndex(2);
    });
}

RootViewController::StoppedWork RootViewController::workToStop()
{
    if (m_pendingResult && m_ui.m_resultPDFView->stopDrawing()) {
        // The trace itself has ended; only its drawing was under way.
        m_bTraceEndWaiting = false;
        m_bEngineBusy = false;
        return StoppedWork::Drawing;
    }
    if (m_bPreviewRunning)
        return StoppedWork::Preview;
    if (m_bEngineBusy || m_bTraceAfterPreview || m_timerStartVector.isActive())
        return StoppedWork::Trace;
    return StoppedWork::None;
}

void RootViewController::rememberStoppedWork(StoppedWork work)
{
    if (work == StoppedWork::Preview)
        m_ui.m_previewImageView->setOutOfDate(true);
    if (work != StoppedWork::None)
        m_ui.m_resultPDFView->setOutOfDate(true);
    // The states the stopped workers posted before they ended come first; a begin among them must
    // not withdraw what Stop noted.
    QMetaObject::invokeMethod(
        this,
        [this, work] {
            m_stoppedWork = work;
            showResumable();
        },
        Qt::QueuedConnection);
    showBusy();
}

void RootViewController::resumeProcessing()
{
    const StoppedWork work = std::exchange(m_stoppedWork, StoppedWork::None);
    showResumable();
    switch (work) {
    case StoppedWork::Drawing:
        if (!m_pendingResult)
            return;
        m_ui.m_resultPDFView->resumeDrawing();
        m_pendingResult->generation = m_ui.m_resultPDFView->documentGeneration();
        m_resultGeneration = m_pendingResult->generation;
        // The trace had ended: its end is shown once the drawing is complete, and Stop can stop it again.
        m_bTraceEndWaiting = true;
        m_bEngineBusy = true;
        showBusy();
        break;
    case StoppedWork::Trace:
        m_bTraceHeld = false;
        startVector();
        break;
    case StoppedWork::Preview:
        changeParameter(false, setTraceType, m_settings.traceType);
        break;
    case StoppedWork::None:
        break;
    }
}

void RootViewController::showResumable()
{
    m_ui.m_buttonResume->setEnabled(canResume() && !m_bEngineBusy && !m_bImportRunning);
}
