// The drop target's highlight: while a file the window can import is dragged over the picture area,
// a frame and a light tint over that area show where it will land; they go when the drag leaves or
// the file is dropped. It watches the area's drag events without taking them, so the area still
// decides what it accepts. Main thread only.
#pragma once

#include <QWidget>

class DropHighlight : public QWidget {
    Q_OBJECT
public:
    // Covers area, whose child it becomes, and watches its drag events.
    explicit DropHighlight(QWidget* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
