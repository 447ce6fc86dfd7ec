// The main window's menus (File, Edit, View, Help), its keys (the modes, the tabs) and the mnemonics of
// the settings' labels and the menus.
#include "MainWindowWidgets.h"

#include "InfoPlist.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>

#include <utility>

// Has to run before assignMnemonics, which reads the titles of the four menus made here.
void MainWindowWidgets::buildMenu()
{
    QMenuBar* bar = m_window->menuBar();
    m_menuFile = bar->addMenu(QStringLiteral("File"));
    m_menuItemImport = m_menuFile->addAction(QStringLiteral("Import"));
    m_menuItemImport->setShortcut(QKeySequence::Open);
    m_menuRecent = m_menuFile->addMenu(QStringLiteral("Open Recent"));
    m_menuItemExport = m_menuFile->addAction(QStringLiteral("Export"));
    m_menuItemExport->setShortcut(QKeySequence::Save);
    m_menuFile->addSeparator();
    m_menuItemQuit = m_menuFile->addAction(QStringLiteral("Quit"));
    m_menuItemQuit->setShortcut(QKeySequence::Quit);
    m_menuEdit = bar->addMenu(QStringLiteral("Edit"));
    m_menuItemCopy = m_menuEdit->addAction(QStringLiteral("Copy"));
    m_menuItemCopy->setShortcut(QKeySequence::Copy);
    m_menuItemPaste = m_menuEdit->addAction(QStringLiteral("Paste"));
    m_menuItemPaste->setShortcut(QKeySequence::Paste);
    m_menuEdit->addSeparator();
    m_menuItemUndo = m_menuEdit->addAction(infoPlist("Undo"));
    m_menuItemUndo->setShortcut(QKeySequence::Undo);
    m_menuItemRedo = m_menuEdit->addAction(infoPlist("Redo"));
    // Both common redo keys are set, whatever the platform's standard one is; the menu shows the
    // first.
    m_menuItemRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    m_menuView = bar->addMenu(infoPlist("View"));
    m_menuItemFollowWork = m_menuView->addAction(infoPlist("Follow the work"));
    m_menuItemFollowWork->setCheckable(true);
    m_menuItemFollowWork->setChecked(true);
    m_menuItemFollowWork->setToolTip(
        infoPlist("Shows the Preview while a setting changes and the Result once it is drawn; off, the tab "
                  "chosen stays and shows its newest picture"));
    m_menuHelp = bar->addMenu(QStringLiteral("Help"));
    m_menuItemHowToUse = m_menuHelp->addAction(QStringLiteral("How to Use"));
    m_menuItemManual = m_menuHelp->addAction(QStringLiteral("Manual"));
    m_menuItemManual->setShortcut(QKeySequence::HelpContents);
    m_menuItemRate = m_menuHelp->addAction(infoPlist("Rate the app"));
    m_menuItemAbout = m_menuHelp->addAction(QStringLiteral("About"));
}

// Makes the keys that have no menu entry, as actions that are children of owner and so deleted
// with it.
void MainWindowWidgets::buildKeys(QWidget* owner)
{
    const auto windowKey = [owner](const QList<QKeySequence>& keys) {
        auto* action = new QAction(owner);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // A parent alone does not make a shortcut work: the action must also be added to a widget.
        owner->addAction(action);
        return action;
    };
    // The digit keys have consecutive codes, so row 0 would get Ctrl+1 and row 3 Ctrl+4; a row
    // above 8 would leave the digits.
    for (int row : {kRowEdge, kRowColor, kRowBlackWhite, kRowLineArt, kRowPixelArt})
        m_actionModes[row] = windowKey({QKeySequence(Qt::CTRL | (Qt::Key_1 + row))});
    m_actionNextTab = windowKey({QKeySequence(Qt::CTRL | Qt::Key_Tab)});
    // Shift turns Tab into Backtab on most keyboards.
    m_actionPreviousTab = windowKey(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
}

// Works on the texts as they stand, so it must follow whatever sets them; a text set anew without
// a mark has none until this runs again. The letters taken are collected afresh on each run and
// shared by menus and labels, because the same letter twice in one window would make its Alt key
// ambiguous.
void MainWindowWidgets::assignMnemonics()
{
    QString taken;
    const auto withMnemonic = [&taken](const QString& title) {
        // A title already marked keeps its letter and reserves it, so a second run adds no second
        // mark. An & at the very end marks nothing, and the search below goes on.
        const qsizetype marked = title.indexOf(QLatin1Char('&'));
        if (marked >= 0 && marked + 1 < title.size()) {
            taken += title.at(marked + 1).toLower();
            return title;
        }
        // Takes the first letter still free, compared in lower case: with f taken by File, a text
        // Format would become F&ormat.
        for (qsizetype i = 0; i < title.size(); ++i)
            if (title.at(i).isLetter() && !taken.contains(title.at(i).toLower())) {
                taken += title.at(i).toLower();
                return QString(title).insert(i, QLatin1Char('&'));
            }
        // No free letter is left: the text stays without a mnemonic.
        return title;
    };
    // The menus come before the labels and so have first choice of the letters.
    for (QMenu* menu : {m_menuFile, m_menuEdit, m_menuView, m_menuHelp})
        menu->setTitle(withMnemonic(menu->title()));
    const std::pair<QLabel*, QWidget*> labels[] = {
        {m_labelPreset, m_comboPreset},
        {m_labelThreshold, m_spinEdgeModeLowThreshold},
        {m_labelColorNumber, m_spinColorModeColorNumber},
        {m_labelSmoothRadius, m_spinColorModeSmoothPara},
        {m_labelPalette, m_comboPalette},
        {m_labelCutoff, m_spinBlackWhiteCutoff},
        {m_labelSpeckle, m_spinSpeckleLimit},
        {m_labelCorners, m_spinCornerThreshold},
        {m_labelTolerance, m_spinCurveTolerance},
        {m_labelPrecision, m_spinPrecision},
        {m_labelDetail, m_spinDetail},
    };
    for (const auto& [label, buddy] : labels) {
        // A label's mnemonic moves the focus to its buddy; without one the label would show the &
        // as plain text.
        label->setBuddy(buddy);
        if (!label->text().isEmpty())
            label->setText(withMnemonic(label->text()));
    }
}
