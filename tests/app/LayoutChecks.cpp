/*
 * Measures the widgets of a main window as they stand and returns one text for each fault found in
 * their geometry, so an empty list means a sound layout. One pass picks the visible controls and
 * checks each alone, a second compares them in pairs, and the tab bar and picture area, reached
 * through the central widget, come last. Positions are relative to a widget's parent, so they are
 * mapped to window coordinates before they are compared. The check changes nothing; after a click
 * on a mode button the pending events run first, so that the next check sees the new panel.
 */
#include "LayoutChecks.h"

#include "CIRespondMouseView.h"
#include "RootViewController.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSlider>
#include <QTabBar>

namespace {

// The least the picture area may be, as the window promises.
constexpr int kPictureMinimumWidth = 320;
constexpr int kPictureMinimumHeight = 240;

// A label without text does not count, so an empty one may lie under another control or be
// squeezed.
bool isControl(const QWidget* widget)
{
    const auto* label = qobject_cast<const QLabel*>(widget);
    return qobject_cast<const QAbstractButton*>(widget) || (label && !label->text().isEmpty())
        || qobject_cast<const QSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QTabBar*>(widget);
}

// Inside a control (a spin box's editor) or a scrolling area.
bool insideOtherPart(const QWidget* widget, const QWidget* window)
{
    // The walk starts at the parent, so a control is not taken to be inside itself.
    for (const QWidget* p = widget->parentWidget(); p && p != window; p = p->parentWidget())
        if (isControl(p) || qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

QString nameOf(const QWidget* widget)
{
    const auto* label = qobject_cast<const QLabel*>(widget);
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const QString text = label ? label->text() : button ? button->text() : QString();
    // Both texts go into one arg() call, so a "%1" within a button's text is not taken for a
    // placeholder.
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), text);
}

QString rectText(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The part of widget's rectangle, in window coordinates, that every widget holding it shows.
QRect shownPart(const QWidget* widget, const QWidget* window)
{
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // Each holder cuts the rectangle further: a button 100 wide at x = 250 in a panel covering 0
    // to 299 keeps 50.
    for (const QWidget* p = widget->parentWidget(); p && p != window; p = p->parentWidget())
        shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return shown & window->rect();
}

} // namespace

QStringList layoutProblems(const QMainWindow* window)
{
    QStringList problems;
    QList<const QWidget*> controls;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        // Widgets of dialogs have another window() and are skipped; isVisibleTo leaves out hidden
        // panels yet works before the window itself is shown.
        if (widget->window() != window || !widget->isVisibleTo(window) || !isControl(widget)
            || insideOtherPart(widget, window))
            continue;
        controls.append(widget);
        const QRect at(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (shownPart(widget, window) != at)
            problems << nameOf(widget) + QStringLiteral(" is cut off at ") + rectText(at);
        // A widget without a hint returns -1 × -1, which no size falls below.
        const QSize need = widget->minimumSizeHint();
        if (widget->width() < need.width() || widget->height() < need.height())
            problems << nameOf(widget)
                    + QStringLiteral(" is smaller than it needs: %1×%2 for %3×%4")
                          .arg(widget->width())
                          .arg(widget->height())
                          .arg(need.width())
                          .arg(need.height());
    }
    // Each pair is compared once. Neighbours that only touch share no pixel and pass: one covering
    // x 0 to 9 does not intersect one starting at 10.
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QRect a(controls[i]->mapTo(window, QPoint(0, 0)), controls[i]->size());
            const QRect b(controls[j]->mapTo(window, QPoint(0, 0)), controls[j]->size());
            if (a.intersects(b))
                problems << nameOf(controls[i]) + QStringLiteral(" overlaps ") + nameOf(controls[j]);
        }
    const auto* controller = qobject_cast<const RootViewController*>(window->centralWidget());
    if (!controller)
        return problems << QStringLiteral("no controller");
    const QTabBar* tabs = controller->widgets().m_tabView;
    for (int tab = 0; tab < tabs->count(); ++tab)
        if (!tabs->rect().contains(tabs->tabRect(tab)))
            problems << QStringLiteral("tab %1 is not wholly shown").arg(tab);
    const QWidget* picture = controller->widgets().m_respondMouseView;
    // The text gives the part shown, so an area that is large enough but cut off is reported with
    // its visible size.
    if (picture->width() < kPictureMinimumWidth || picture->height() < kPictureMinimumHeight
        || shownPart(picture, window) != QRect(picture->mapTo(window, QPoint(0, 0)), picture->size()))
        problems << QStringLiteral("the picture area is ") + rectText(shownPart(picture, window));
    return problems;
}

void clickMode(const QMainWindow* window, int row)
{
    const auto* controller = qobject_cast<const RootViewController*>(window->centralWidget());
    // row is the button's id in the group and must exist there.
    controller->widgets().m_radioGroup->button(row)->click();
    QCoreApplication::processEvents();
}
