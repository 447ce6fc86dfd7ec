// Checks of the main window's layout shared by the offscreen and the X server tests.
#pragma once

#include <QStringList>

class QMainWindow;

// What is wrong with the window's layout as it stands: controls (buttons, labels with text, sliders,
// spin boxes, menus of choices, the tab bar) that overlap one another, stand partly outside the window
// or outside a widget that holds them, or are smaller than they need (a cut label); tabs not wholly
// shown; a picture area smaller than the least it may be. Controls inside a scrolling area are left
// out: scrolling is how they stay reachable. Empty when nothing is wrong.
QStringList layoutProblems(const QMainWindow* window);

// Shows each mode button's panel in turn as a person would, by clicking it, in the order shown.
void clickMode(const QMainWindow* window, int row);
