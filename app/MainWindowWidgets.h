// The main window's controls and views: the top row (import, export, preset, mode, Advanced, Reset), the
// mode's settings panel with the transparency and background options, the Advanced panel, the status
// row (tabs, zoom, image size, process state, version), the strip of the result's layers, the three
// content views under the mouse overlay, the result's counts in the status bar, and the menus. Plain pointers: the
// widgets belong to their Qt parents. Main thread only.
#pragma once

#include "TraceParameters.h"

#include <cstdint>

class CIImageView;
class CIPDFView;
class CIRespondMouseView;
class LayerStrip;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLayout;
class QMainWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QString;
class QTabBar;
class QToolButton;
class QWidget;

// The rows of the mode buttons, in the order they are shown.
enum ModeRow : int { kRowEdge = 0, kRowColor = 1, kRowBlackWhite = 2, kRowLineArt = 3, kRowPixelArt = 4 };

struct MainWindowWidgets {
    // Builds every control into owner, makes owner the window's central widget and fills the window's
    // menu bar. Nothing is connected yet.
    void setupUi(QMainWindow* window, QWidget* owner);
    // Sets every setting's control to its value in settings without sending their actions' signals
    // onwards: call it before the controls are connected. The cutoff slider shows manualCutoff (the
    // Auto check box stands for the automatic cutoff), the Gray check box gray, the Palette choice the
    // palette's kind, offering Fixed while fixedPalette (a fixed palette exists) or the kind is Fixed.
    void showSettings(const TraceSettings& settings, int32_t manualCutoff, bool gray, bool fixedPalette);
    // Offers Fixed in the Palette choice, or takes it away; does not change the choice otherwise.
    void offerFixedPalette(bool offered);
    // The palette kind the Palette choice shows.
    PaletteKind paletteChoice() const;
    // Shows which preset the settings came from: its name, followed by "(modified)" when modified.
    void showPreset(int index, bool modified);
    // Sets every title and tooltip in the user's language, including the window's.
    void localizeTexts();
    // Gives the settings' labels and the menus mnemonics (Alt and a letter of the title, each letter
    // once), the labels their controls as buddies. Titles that have one already keep it.
    void assignMnemonics();
    // Sets the window's minimum size: a fixed width, down to which the rows of controls wrap, and the
    // height they then take with the picture's least; the Advanced button's toggle renews it.
    void holdMinimumSize();
    // Checks the mode button of row and shows its settings panel (Line art shares the
    // black-and-white one, Pixel art the Colour one), and enables the options that act in that mode.
    void showModePanel(int row);
    // Enables the cutoff slider while Auto is off.
    void enableCutoff(bool cutoffAuto);
    // Says in the status bar that the image cannot take detail and is traced at largest; clears the
    // notice when largest is not below detail.
    void showDetailFit(int32_t detail, int32_t largest);

    QMainWindow* m_window = nullptr;
    QPushButton* m_buttonImport = nullptr;
    QPushButton* m_buttonExport = nullptr;
    CIImageView* m_originalImageView = nullptr;
    CIImageView* m_previewImageView = nullptr;
    CIPDFView* m_resultPDFView = nullptr;
    QWidget* m_modeSetView = nullptr;
    QWidget* m_edgeModeSetView = nullptr;
    QWidget* m_colorModeSetView = nullptr;
    QButtonGroup* m_radioGroup = nullptr;
    QSlider* m_sliderEdgeModeLowThreshold = nullptr;
    QSlider* m_sliderColorModeColorNumber = nullptr;
    QSlider* m_sliderColorModeSmoothPara = nullptr;
    // The sliders' values, shown and editable beside them.
    QSpinBox* m_spinEdgeModeLowThreshold = nullptr;
    QSpinBox* m_spinColorModeColorNumber = nullptr;
    QSpinBox* m_spinColorModeSmoothPara = nullptr;
    CIRespondMouseView* m_respondMouseView = nullptr;
    QTabBar* m_tabView = nullptr;
    // What the Result tab shows: the result, split beside the picture, its outlines, or its outlines
    // over the picture; each item's data is its ResultViewStyle.
    QComboBox* m_comboResultView = nullptr;
    QStackedWidget* m_tabPages = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    // Stops the reading, preview or trace under way; enabled while one runs. Escape is its shortcut.
    QPushButton* m_buttonStop = nullptr;
    QAction* m_actionStop = nullptr;
    // Runs what Stop stopped; enabled while there is such work.
    QPushButton* m_buttonResume = nullptr;
    QLabel* m_appVersion = nullptr;
    QPushButton* m_buttonFullImage = nullptr;
    // Returns every trace setting to its default.
    QPushButton* m_buttonReset = nullptr;
    QLabel* m_imageInfoLabel = nullptr;
    QLabel* m_processStateLabel = nullptr;
    QLabel* m_zoomRatioLabel = nullptr;
    QAction* m_menuItemExport = nullptr;
    QAction* m_menuItemImport = nullptr;
    QAction* m_menuItemAbout = nullptr;
    QAction* m_menuItemRate = nullptr;
    QAction* m_menuItemHowToUse = nullptr;
    QAction* m_menuItemManual = nullptr;
    QAction* m_menuItemQuit = nullptr;
    QMenu* m_menuFile = nullptr;
    // File ▸ Open Recent: the files opened last, newest first, then Clear.
    QMenu* m_menuRecent = nullptr;
    // Edit ▸ Copy puts the result on the clipboard; Edit ▸ Paste imports the clipboard's picture.
    QMenu* m_menuEdit = nullptr;
    QAction* m_menuItemCopy = nullptr;
    QAction* m_menuItemPaste = nullptr;
    // Edit ▸ Undo and Redo step through the settings states (Ctrl+Z, Ctrl+Shift+Z).
    QAction* m_menuItemUndo = nullptr;
    QAction* m_menuItemRedo = nullptr;
    // View ▸ Follow the work: while checked the tabs show the work as it goes (Preview while a
    // setting changes, Result once it is drawn); unchecked the tab chosen stays.
    QMenu* m_menuView = nullptr;
    QAction* m_menuItemFollowWork = nullptr;
    // Ctrl+1 … Ctrl+5 choose the modes in the order of their buttons; Ctrl+Tab and Ctrl+Shift+Tab
    // show the next and the previous tab.
    QAction* m_actionModes[5] = {};
    QAction* m_actionNextTab = nullptr;
    QAction* m_actionPreviousTab = nullptr;
    QMenu* m_menuHelp = nullptr;
    QLabel* m_labelFile = nullptr;
    QLabel* m_labelMode = nullptr;
    QLabel* m_labelThreshold = nullptr;
    QCheckBox* m_buttonCheckBoxGray = nullptr;
    QCheckBox* m_buttonCheckBoxStackScan = nullptr;
    QLabel* m_labelColorNumber = nullptr;
    QLabel* m_labelSmoothRadius = nullptr;
    // The Colour panel's palette: the octree's of the smoothed picture, the clean one or, once there
    // is one, the fixed one; each item's data is its PaletteKind.
    QLabel* m_labelPalette = nullptr;
    QComboBox* m_comboPalette = nullptr;
    // The top row's preset menu: one item per preset of tracePresets(), in their order.
    QLabel* m_labelPreset = nullptr;
    QComboBox* m_comboPreset = nullptr;
    // The result's layers under the status row.
    LayerStrip* m_layerStrip = nullptr;

    // Black-and-white and Line art: the cutoff and its Auto check box.
    QWidget* m_blackWhiteModeSetView = nullptr;
    QLabel* m_labelCutoff = nullptr;
    QSlider* m_sliderBlackWhiteCutoff = nullptr;
    QSpinBox* m_spinBlackWhiteCutoff = nullptr;
    QCheckBox* m_buttonCheckBoxCutoffAuto = nullptr;
    // Transparency and background beside the mode's panel; the Advanced panel under them, opened and
    // closed by its button in the top row.
    QCheckBox* m_buttonCheckBoxKeepTransparency = nullptr;
    QCheckBox* m_buttonCheckBoxRemoveBackground = nullptr;
    QToolButton* m_buttonAdvanced = nullptr;
    QWidget* m_advancedSetView = nullptr;
    QLabel* m_labelSpeckle = nullptr;
    QSlider* m_sliderSpeckleLimit = nullptr;
    QSpinBox* m_spinSpeckleLimit = nullptr;
    QLabel* m_labelCorners = nullptr;
    QDoubleSpinBox* m_spinCornerThreshold = nullptr;
    QLabel* m_labelTolerance = nullptr;
    QDoubleSpinBox* m_spinCurveTolerance = nullptr;
    // Precise traces: the digits written after the decimal point, and the enlargement traced.
    QLabel* m_labelPrecision = nullptr;
    QSlider* m_sliderPrecision = nullptr;
    QSpinBox* m_spinPrecision = nullptr;
    QLabel* m_labelDetail = nullptr;
    QSlider* m_sliderDetail = nullptr;
    QSpinBox* m_spinDetail = nullptr;
    // In the status bar: the image is too large for the detail chosen, or nothing.
    QLabel* m_detailFitLabel = nullptr;
    // The counts of the result shown: layers, outlines and segments, or strokes and segments.
    QLabel* m_resultCountsLabel = nullptr;

private:
    QLayout* buildTopRow(QWidget* owner);
    QLayout* buildStatusRow(QWidget* owner);
    QWidget* buildContentArea(QWidget* owner);
    void buildSettingsPanels();
    QWidget* buildBlackWhitePanel(QWidget* parent);
    QLayout* buildOptionsRow(QWidget* owner);
    QWidget* buildAdvancedPanel(QWidget* owner);
    QWidget* buildPresetMenu(QWidget* owner);
    void localizeOptionTexts();
    void localizePreciseTexts();
    void localizeColourTexts();
    void localizePaletteItems();
    void buildMenu();
    void buildKeys(QWidget* owner);
    void localizeToolTips();
    void reserveTextWidths();
};
