// The main window's controls and views: the top row (import, export, mode and its settings panels),
// the status row (tabs, zoom, image size, process state, version), the three content views under the
// mouse overlay, and the menus. Plain pointers: the widgets belong to their Qt parents. Main thread only.
#pragma once

#include <cstdint>

class CIImageView;
class CIPDFView;
class CIRespondMouseView;
class QAction;
class QButtonGroup;
class QCheckBox;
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
class QWidget;

struct MainWindowWidgets {
    // Builds every control into owner, makes owner the window's central widget and fills the window's
    // menu bar. Nothing is connected yet.
    void setupUi(QMainWindow* window, QWidget* owner);
    // Sets the parameter controls to the values given without sending their actions' signals onwards:
    // call it before the controls are connected.
    void showParameters(int32_t threshold, int32_t colorNumber, int32_t smoothPara, bool gray, bool scanStack);
    // Sets every title and tooltip in the user's language, including the window's.
    void localizeTexts();
    // Shows the settings panel of Edge mode (edge) or of the Colour modes.
    void showModePanel(bool edge);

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
    QStackedWidget* m_tabPages = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    // Stops the preview or trace under way; enabled while one runs. Escape is its shortcut.
    QPushButton* m_buttonStop = nullptr;
    QAction* m_actionStop = nullptr;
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
    QAction* m_menuItemQuit = nullptr;
    QMenu* m_menuFile = nullptr;
    QMenu* m_menuHelp = nullptr;
    QLabel* m_labelFile = nullptr;
    QLabel* m_labelMode = nullptr;
    QLabel* m_labelThreshold = nullptr;
    QCheckBox* m_buttonCheckBoxGray = nullptr;
    QCheckBox* m_buttonCheckBoxStackScan = nullptr;
    QLabel* m_labelColorNumber = nullptr;
    QLabel* m_labelSmoothRadius = nullptr;

private:
    QLayout* buildTopRow(QWidget* owner);
    QLayout* buildStatusRow(QWidget* owner);
    QWidget* buildContentArea(QWidget* owner);
    void buildSettingsPanels();
    void buildMenu();
    void localizeToolTips();
    void reserveTextWidths();
};
