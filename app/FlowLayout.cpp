#include "FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace {

// A widget's sizes are asked of the widget itself: an item keeps the sizes it had when its widget was
// last shown, and a widget in a hidden panel takes its texts while hidden.
QSize hintOf(const QLayoutItem* item)
{
    const QWidget* w = item->widget();
    return w ? w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize()).boundedTo(w->maximumSize())
             : item->sizeHint();
}

QSize minimumOf(const QLayoutItem* item)
{
    const QWidget* w = item->widget();
    return w ? w->minimumSizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize()) : item->minimumSize();
}

int heightOf(const QLayoutItem* item, int width)
{
    const QWidget* w = item->widget();
    if (w)
        return w->hasHeightForWidth() ? std::max(w->heightForWidth(width), minimumOf(item).height())
                                      : hintOf(item).height();
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

// An item's width in a row of width rowWidth before any spare room is shared.
int itemWidth(const QLayoutItem* item, int rowWidth)
{
    return std::min(hintOf(item).width(), rowWidth);
}

} // namespace

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

// As wide as the widest item needs, as high as the highest.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(minimumOf(item));
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// Every item in one row.
QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? spacing() : 0) + hintOf(item).width();
        height = std::max(height, hintOf(item).height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Rows are filled in order; the room a row leaves goes in equal parts to its items that can grow
// sideways (sliders), so that they use the width there is.
int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(spacing(), 0);
    int y = area.y();
    int rowsHeight = 0;
    QList<QLayoutItem*> visible;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            visible.append(item);
    for (qsizetype first = 0; first < visible.size();) {
        qsizetype end = first;
        int used = 0;
        int growing = 0;
        while (end < visible.size()) {
            const int width = itemWidth(visible[end], area.width());
            if (end > first && used + gap + width > area.width())
                break;
            used += (end > first ? gap : 0) + width;
            growing += (visible[end]->expandingDirections() & Qt::Horizontal) ? 1 : 0;
            ++end;
        }
        const int spare = growing > 0 ? std::max(area.width() - used, 0) / growing : 0;
        QList<QSize> sizes;
        int rowHeight = 0;
        for (qsizetype i = first; i < end; ++i) {
            const QLayoutItem* item = visible[i];
            const int grown
                = itemWidth(item, area.width()) + ((item->expandingDirections() & Qt::Horizontal) ? spare : 0);
            const int width = std::max(std::min(grown, item->maximumSize().width()), itemWidth(item, area.width()));
            sizes.append({width, heightOf(item, width)});
            rowHeight = std::max(rowHeight, sizes.back().height());
        }
        // Items lower than their row sit in its middle, so that labels line up with the controls beside.
        int x = area.x();
        for (qsizetype i = first; place && i < end; ++i) {
            const QSize size = sizes[i - first];
            visible[i]->setGeometry(QRect(QPoint(x, y + (rowHeight - size.height()) / 2), size));
            x += size.width() + gap;
        }
        rowsHeight = y + rowHeight - area.y();
        y += rowHeight + gap;
        first = end;
    }
    const QMargins margins = contentsMargins();
    return rowsHeight + margins.top() + margins.bottom();
}
