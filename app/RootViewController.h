// The main window's controller: owns the trace engine, the imported image and the last result; turns
// every control change into engine calls, engine callbacks into view updates, and runs import, result
// display, export and the prompts. The controls are MainWindowWidgets, the save dialog with its format
// pop-up is the ExportPanel. Main thread only: the observers it registers for the engine's
// notifications run on the engine's workers and only queue their work to the main thread.
#pragma once

#include "ExportPanel.h"
#include "ImageDecoder.h"
#include "MainWindowWidgets.h"
#include "ResultExporter.h"
#include "SettingsHistory.h"
#include "TraceImageEngine.h"
#include "TraceParameters.h"

#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RootViewController : public QWidget {
    Q_OBJECT
public:
    // Builds the controls into window (this becomes its central widget), sets the defaults, registers
    // the observers and schedules initData 0.5 s later.
    explicit RootViewController(QMainWindow* window);
    // Removes the observers, destroys the engine (stopping both workers), then frees the image.
    ~RootViewController() override;

    // Localizes the texts, sets up the views, selects Edge mode and creates the engine.
    void initData();

    // Import: the open dialog, a dropped file, and the import of one file. The file is read on a
    // worker; once it is read the image replaces the previous one, whose result goes with it, and
    // importFinished follows. While the file is read the busy bar and the state text show it and
    // Stop is enabled; Stop ends the reading and changes nothing, with no message. A file that cannot
    // be imported shows a message naming it and the reason and changes nothing. Only the newest of
    // several imports in a row is adopted: a newer one stops the older. Before initData has created
    // the engine the import waits for it.
    void importImage();
    void performDragOperation(const QVariant& url);
    void importBitmap(const QString& path);
    // Shows the image's size in the status bar: pixels, and millimetres when its file declares a
    // resolution (dotsPerInch valid).
    void updateImageInfo(double width, double height, QSizeF dotsPerInch = {});
    // File ▸ Open Recent: imports path as importBitmap does; a file that no longer exists shows a
    // message and leaves the list. An image adopted from a file the person chose (not a pasted
    // picture) goes to the top of the list.
    void openRecentFile(const QString& path);
    void clearRecentMenu();

    // The clipboard. Edit ▸ Paste imports what the clipboard holds as importBitmap does: an image file
    // copied in a file manager, or a picture, stored first as a PNG file in the private temporary
    // directory. Edit ▸ Copy puts the result shown (hidden layers left out) on the clipboard as SVG
    // (image/svg+xml, the bytes an SVG export writes) and as a picture rendered at the image's size.
    // Each does nothing when there is nothing to paste or copy.
    void pasteImage();
    void copyResult();
    // The file a pasted picture is stored in; empty when the private temporary directory is unusable.
    static QString pastedImagePath();

    // Export: the save dialog with its format choice, and its completion (code 1 = confirmed), which
    // has the export worker write the file while the window goes on; the busy bar and the state text
    // show it, and exportEnded follows. While an export runs, Export is disabled and a second export
    // is refused with a message.
    void exportVector();
    void pressPopUpButton();
    void savePanelDidEnd(int resultCode);

    // The About box's text: name, version, what the program does and its licence.
    static QString aboutText();

    // Prompts and the project's page. The how-to-use prompt (Help ▸ How to Use) is offered by itself
    // at the first start only, and not while a picture given at the start is imported.
    void alertRate();
    void alertHowToUse();
    void alertDidEnd(QMessageBox* alert, int returnCode);
    // Opens the project's page; does nothing when there is none.
    void rateApp();
    // The setting "StoreAddress"; by default the project's page that its AppStream metadata declares
    // (empty when it declares none). The rate command and the rating prompt are there only with a page.
    static QUrl storeReviewUrl();
    static bool hasStorePage();

    // Control actions; they read the fields, which the controls' bindings set before.
    void matrixAction(int selectedRow);
    void checkBoxAction();
    void checkBoxScanStack();
    void sliderThresholdValueChanged();
    void sliderColorNumberValueChanged();
    void sliderSmoothParaValueChanged();
    // The actions of the cutoff, the transparency and background options and the Advanced panel.
    void sliderCutoffValueChanged();
    void checkBoxCutoffAuto();
    void checkBoxKeepTransparency();
    void checkBoxRemoveBackground();
    void sliderSpeckleValueChanged();
    void spinCornersValueChanged();
    void spinToleranceValueChanged();
    // Precision and Detail; a detail above 1 raises a precision of 0 to kDetailImpliedPrecision, as
    // the command line does when --detail comes without --precision.
    void sliderPrecisionValueChanged();
    void sliderDetailValueChanged();
    void fullImage();
    void zoomFullImage();

    // Returns every trace setting to its default, as choosing the preset "defaults" does, and stores
    // them at once.
    void resetSettings();
    // The preset menu: sets every control to the values of tracePresets()[index] and hands them to the
    // engine at once, which restarts its preview once. A control changed afterwards shows the preset
    // as modified. An index outside the table changes nothing.
    void choosePreset(int index);
    // The Palette choice: the octree's, the clean or the fixed palette reaches the engine.
    void paletteChoiceChanged();

    // Edit ▸ Undo and Redo: every control and the engine take the settings state before or after the
    // current one. A state whose pictures are kept shows them at once, with no preview or trace; one
    // whose preview the engine holds traces it again; any other previews and traces as after a change.
    // Each does nothing at the end of the history.
    void undoSettings();
    void redoSettings();
    const SettingsHistory& settingsHistory() const { return m_history; }
    // The settings state the controls show.
    SettingsState settingsState() const;
    // View ▸ Follow the work, remembered between runs: while on, the tabs show the work as it goes;
    // while off, the tab chosen stays.
    void setFollowWork(bool on);
    bool followsWork() const;

    // The layers' strip. Shows layer index of the result taken over again, or leaves it out of the
    // Result view, the exports and the counts; the last layer shown is never left out.
    void toggleLayer(int index);
    // Makes the colours of the layers shown the fixed palette and chooses it.
    void useResultColours();

    // Starts a trace of the last preview; while the preview that delivered it is still running (it
    // stores its picture after delivering it), the trace starts once that preview has ended.
    void startVector();
    // Has the Result view draw g_latestTraceResults on its worker; once it is drawn the result is
    // taken over (counts, strip, exports, the end of its trace) and the Result tab shows it
    // (resultShown), unless a newer result or image came first. An empty result is taken over at once.
    void drawVectorResult();
    // Escape and the Stop button: withdraws the pending trace start and stops the reading of an image,
    // a running trace and a running preview; the state text says "Stopped.". No trace starts until the next change of a
    // setting or image, which previews again as usual.
    void stopProcessing();
    // The Resume button: runs what Stop stopped last (the preview, the trace or the drawing of the
    // result) as it would have run; does nothing when nothing was stopped.
    void resumeProcessing();
    // True while there is stopped work for Resume to run.
    bool canResume() const { return m_stoppedWork != StoppedWork::None; }

    void updatePreviewOnMainThread(const QVariantMap& info);
    // Shows tab while Follow the work is on; the work's own moves between tabs go through it.
    void followWorkTo(int tab);
    // The generation of the result the Result view draws or drew last.
    quint64 resultGeneration() const { return m_resultGeneration; }
    void updateProcessStateOnMainThread(int code);

    // Parameters (properties bound to the controls); the controls' bindings set them.
    void setNEdgeModeLowThreshold(int32_t v) { m_settings.edgeModeLowThreshold = v; }
    void setNColorModeColorNumber(int32_t v) { m_settings.colorModeColorNumber = v; }
    void setNColorModeSmoothPara(int32_t v) { m_settings.colorModeSmoothPara = v; }
    void setBGray(bool v) { m_bGray = v; }
    void setBScanStack(bool v) { m_settings.scanStack = v; }

    // What the window holds, read by its tests; its timers and prompts are found by their object names
    // ("startVectorTimer", "errorBox", ...). Every setting the engine is handed, as the controls show
    // them.
    const TraceSettings& settings() const { return m_settings; }
    // The Color row's Gray choice, kept in the other modes.
    bool bGray() const { return m_bGray; }
    // The cutoff slider's value, kept while Auto is on.
    int32_t manualCutoff() const { return m_nManualCutoff; }
    // The precision of the trace that made the result shown: the Result view and every export write
    // with it.
    int32_t resultPrecision() const { return m_nResultPrecision; }
    const TraceImage& traceImageRecord() const { return m_traceImage; }
    // The layers of the result taken over that are shown: what the Result view, the exports and the
    // counts show. deliveredResults() is the whole result, hidden layers included.
    const std::vector<TraceResult>& traceResults() const;
    const std::vector<TraceResult>& deliveredResults() const;
    // For each delivered layer, in its order: whether it is left out, and its share of the picture.
    const std::vector<bool>& hiddenLayers() const { return m_hiddenLayers; }
    const std::vector<double>& layerShares() const { return m_layerShares; }
    // The fixed palette the Palette choice offers (empty until there is one).
    const std::vector<PaletteColour>& fixedColours() const { return m_fixedColours; }
    // The preset the settings came from, as an index of tracePresets(), and whether a control has
    // changed them since.
    int presetIndex() const { return m_nPresetIndex; }
    bool presetModified() const;
    TraceImageEngineHandle engine() const { return m_traceImageEngineHandle; }
    // The controls and views a person uses, and the save dialog with its format pop-up.
    const MainWindowWidgets& widgets() const { return m_ui; }
    ExportPanel* exportPanel() const { return m_exportPanel; }

signals:
    // initData has run: the engine exists and the window is set up.
    void initialized();
    // updateProcessStateOnMainThread has shown a state code.
    void processStateShown(int code);
    // An import has ended: adopted is true when the image replaced the previous one.
    void importFinished(bool adopted);
    // The result last taken over is drawn in the Result tab: the view's drawing is that result.
    void resultShown();
    // An export has ended: stored is true when the file was written.
    void exportEnded(bool stored);

private:
    void connectControls();
    // The Help menu's commands: How to Use, Manual, and the rate command, shown only with a page.
    void connectHelpMenu();
    // Offers the how-to-use prompt at the first start, unless a picture given at the start is imported.
    void offerHowToUse();
    // While Auto chooses the cutoff, shows the one the newest preview cut at in the cutoff controls.
    void showChosenCutoff();
    // The cutoff, the transparency and background options and the Advanced panel.
    void connectOptionControls();
    void localizeTexts();
    void registerObservers();
    // Enables or disables the actions for the current state: Import always, Export once an image
    // has been imported and while no export runs, Copy while a result is shown, Paste while the
    // clipboard holds something to import.
    void updateActions();
    // Whether the clipboard holds a picture or names an image file that Paste can import.
    static bool clipboardHasImage();
    // Fills File ▸ Open Recent from the stored list.
    void showRecentFiles();
    // Shows the busy bar while the engine, the import or the export worker works, and enables Stop
    // while there is a reading, a preview or a trace to stop.
    void showBusy();
    // Shows a message and returns true while an export runs.
    bool refuseExportWhileOneRuns();
    void exportFinished(const QString& path, const StoreResult& stored);
    // The message, rating prompt and remembered folder that follow an export's outcome.
    void reportExport(const QString& path, const StoreResult& stored);
    // The mode and settings of the last run, within the controls' ranges (defaults where none are
    // stored), and their storing a moment after the last change and when the window goes.
    void loadSettings();
    void storeSettings() const;
    static int32_t storedTraceType();
    // The palette and the preset of the last run.
    void loadPaletteAndPreset();
    // Shows settings in every control, without the controls' actions reaching the engine, then hands
    // them to the engine at once.
    void applySettings(const TraceSettings& settings);
    // Shows the preset chosen last, modified or not.
    void showPresetState();
    // The strip's swatches for the result taken over, and the shown layers made from it.
    void showLayerStrip();
    void selectShownLayers();
    // The ModeRow that shows mode.
    static int rowOfMode(int32_t mode);
    void changeParameter(bool fromSlider, void (*setter)(TraceImageEngineHandle, int32_t), int32_t value);
    void changeParameter(bool fromSlider, const std::function<void(TraceImageEngineHandle)>& apply);
    // The actions of speckle, corners, tolerance and precision, which only the trace reads: while the
    // engine holds a complete preview made with the other settings shown, they trace it again without a
    // new preview; otherwise they act as changeParameter.
    void changeTraceSetting(const std::function<void(TraceImageEngineHandle)>& apply);
    // Hands m_settings to the engine and starts a trace of the preview it holds.
    void retraceHeldPreview();
    // Shows settings, the manual cutoff and the Gray choice in every control without the controls'
    // actions reaching the engine.
    void showInControls(const TraceSettings& settings, int32_t manualCutoff, bool gray);
    // Undo and redo: the step made by the changes of one moment, the state restored, the enabled
    // items, and the pictures of the trace just taken over kept for its settings.
    void scheduleSettingsStep();
    void recordSettingsStep();
    void restoreSettingsState(const SettingsState& state);
    // Undo or redo (step): records a change of this moment first, then restores the state stepped to.
    void stepThroughHistory(const SettingsState* (SettingsHistory::*step)());
    void showKeptPictures(const StatePictures& pictures);
    void updateUndoActions();
    void keepResultPictures();
    // The mode keys, the tab keys, the Edit and View items.
    void connectKeys();
    // Takes over delivered (a result of the current image) as drawVectorResult does.
    void takeOverResult(std::shared_ptr<const std::vector<TraceResult>> delivered);
    // Says whether the image can take the detail chosen, in the modes that trace in detail.
    void showDetailFit();
    // Shows the counts of the result taken over, or nothing when there is none.
    void showResultCounts();
    // Has the Result view render the layers shown.
    void renderShownResult();
    void showImportFailure(const QString& path, const QString& reason);
    void showMessage(const QString& text, const QString& detail);
    QMessageBox* makePrompt(const QString& message, const QString& informative);
    bool handOverImage(ImageDecoder::Decoded& decoded);
    void imageDecoded(quint64 generation, const std::shared_ptr<ImageDecoder::Decoded>& decoded);
    // Drops the result and its rendering: they belong to the image just replaced.
    void forgetResult();
    void resultDocumentShown(quint64 generation, QSizeF pageSize);
    // A result delivered or chosen, taken over once the Result view has drawn it, so that the counts,
    // the exports and the end state always belong to the drawing shown.
    struct PendingResult {
        std::shared_ptr<const std::vector<TraceResult>> delivered;
        std::shared_ptr<const std::vector<TraceResult>> shown;
        std::vector<bool> hidden;
        int32_t precision = 0;
        int32_t width = 0;
        int32_t height = 0;
        quint64 generation = 0;
    };
    void adoptResult(PendingResult result);
    void resultDrawn(quint64 generation);
    // Called with every state code before it is shown: holds the end of a trace (returns true) while
    // its result is still being drawn; the end is shown once the drawing is complete.
    bool holdTraceEndForDrawing(int code);
    // What Stop stops, as the window knows it before stopping (the drawing is stopped then), and the
    // noting of it once stopped: the work Resume runs again and the views it leaves out of date.
    enum class StoppedWork { None, Preview, Trace, Drawing };
    StoppedWork workToStop();
    void rememberStoppedWork(StoppedWork work);
    void connectViewControls();
    void showResumable();

    MainWindowWidgets m_ui;
    ExportPanel* m_exportPanel = nullptr;
    TraceImage m_traceImage;
    TraceSettings m_settings;
    // What the controls keep beside the settings: the Color row's Gray choice, kept in the other
    // modes, and the cutoff slider's value, kept while Auto is on.
    bool m_bGray = false;
    int32_t m_nManualCutoff = 0;
    // The precision of the trace started last, and of the one whose result is shown.
    int32_t m_nTracePrecision = kPrecision.defaultValue;
    int32_t m_nResultPrecision = kPrecision.defaultValue;
    // The result taken over, whole, and the layers of it that are shown (the same list while none
    // is hidden); the layers left out and each layer's share of the picture.
    std::shared_ptr<const std::vector<TraceResult>> m_deliveredResults;
    std::shared_ptr<const std::vector<TraceResult>> m_traceResults;
    std::vector<bool> m_hiddenLayers;
    std::vector<double> m_layerShares;
    // What the controls keep beside the palette setting: the fixed colours, offered while the palette
    // is another. The preset chosen last. While set, the controls show settings and their actions do
    // not reach the engine.
    std::vector<PaletteColour> m_fixedColours;
    int m_nPresetIndex = 0;
    bool m_bShowingSettings = false;
    // The image size m_traceResults was traced at.
    int32_t m_nResultWidth = 0;
    int32_t m_nResultHeight = 0;
    // The Result view's generation of the result taken over last.
    quint64 m_resultGeneration = 0;
    // The trace under way delivered an empty list.
    bool m_bNothingTraced = false;
    // The result being drawn, and whether its trace's end waits for the drawing.
    std::optional<PendingResult> m_pendingResult;
    bool m_bTraceEndWaiting = false;
    // What Stop stopped last, for Resume.
    StoppedWork m_stoppedWork = StoppedWork::None;
    // Stop was asked: a final preview that was already on its way starts no trace.
    bool m_bTraceHeld = false;
    // A preview or trace runs (state 1 or 3 shown last).
    bool m_bEngineBusy = false;
    // A preview has begun and not ended yet (state 1 shown, 2 not yet).
    bool m_bPreviewRunning = false;
    // startVector came while the preview was running: the trace starts when it ends.
    bool m_bTraceAfterPreview = false;
    // The engine holds the complete preview of the current image made with m_previewSettings (their
    // trace-only values aside): no preview has begun or been stopped since it was delivered.
    bool m_bPreviewHeld = false;
    TraceSettings m_previewSettings;
    // The settings and the preview of the trace started last, whose result is kept with them.
    TraceSettings m_tracedSettings;
    QImage m_tracedPreview;
    // The result kept last, so that one taken over again (by undo) is not kept twice.
    std::weak_ptr<const std::vector<TraceResult>> m_keptResult;
    SettingsHistory m_history;
    ResultExporter* m_resultExporter = nullptr;
    // The newest import asked for; answers of older ones are dropped.
    quint64 m_importGeneration = 0;
    // The newest import has not answered yet.
    bool m_bImportRunning = false;
    // Stop was asked during the newest import: its answer is not adopted, whatever it holds.
    bool m_bImportStopped = false;
    ImageDecoder* m_imageDecoder = nullptr;
    QPointer<QFileDialog> m_openPanel;
    // The open prompts and message, children of the window named "alertRate", "alertHowToUse" and
    // "errorBox".
    QPointer<QMessageBox> m_alertRate;
    QPointer<QMessageBox> m_alertHowToUse;
    QPointer<QMessageBox> m_alertError;
    TraceImageEngineHandle m_traceImageEngineHandle = nullptr;

    // Owner of m_traceImage.pImage.
    std::unique_ptr<unsigned char[]> m_traceImageBuffer;
    // The file the current image was read from, and the resolution it declares (invalid: none).
    QString m_importedPath;
    QSizeF m_imageDotsPerInch;
    // A file to import once initData has created the engine.
    QString m_pendingImportPath;
    // The delayed messages, children named "initDataTimer", "startVectorTimer", "alertRateTimer" and
    // "storeSettingsTimer".
    QTimer m_timerInitData{this};
    QTimer m_timerStartVector{this};
    QTimer m_timerAlertRate{this};
    // Stores the settings a moment after the last change rather than at every step of a slider:
    // writing them waits for the disk.
    QTimer m_timerStoreSettings{this};
    // Makes the changes of one moment (a preset, a mode that brings a precision) one undo step; named
    // "settingsStepTimer".
    QTimer m_timerSettingsStep{this};
};
