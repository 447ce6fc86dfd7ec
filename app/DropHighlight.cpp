#include "DropHighlight.h"

#include "CIRespondMouseView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPalette>

namespace {
// A frame as wide as a focus ring is thick on a high-density screen: seen at a glance, covering
// little of the picture.
constexpr int kFrameWidth = 4;
// The tint lets the picture below show through.
constexpr int kTintAlpha = 40;
} // namespace

DropHighlight::DropHighlight(QWidget* area) : QWidget(area)
{
    setObjectName(QStringLiteral("dropHighlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(area->rect());
    hide();
    area->installEventFilter(this);
}

bool DropHighlight::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        const QMimeData* data = static_cast<QDragEnterEvent*>(event)->mimeData();
        const bool importable = data && data->hasUrls() && isAcceptableDrop(data->urls());
        setGeometry(static_cast<QWidget*>(watched)->rect());
        setVisible(importable);
        raise();
        break;
    }
    case QEvent::DragLeave:
    case QEvent::Drop:
        hide();
        break;
    case QEvent::Resize:
        setGeometry(static_cast<QWidget*>(watched)->rect());
        break;
    default:
        break;
    }
    return false;
}

void DropHighlight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor colour = palette().color(QPalette::Highlight);
    QColor tint = colour;
    tint.setAlpha(kTintAlpha);
    painter.fillRect(rect(), tint);
    painter.setPen(QPen(colour, kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    const int inset = kFrameWidth / 2;
    painter.drawRect(rect().adjusted(inset, inset, -inset, -inset));
}
