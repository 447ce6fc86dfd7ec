// The layers of the result shown, as a strip under the status row: one swatch a layer in its colour
// with its share of the picture, checked while the layer is shown, and the button that makes the
// shown colours a fixed palette. The swatches scroll inside the strip, so that however many layers
// there are the strip never asks the window for more width; the strip keeps its place while it is
// empty, so that nothing under it moves when a result arrives. Main thread only.
#pragma once

#include <QColor>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

class LayerStrip : public QWidget {
    Q_OBJECT
public:
    // One layer as the strip shows it: its colour, its share of the picture (0 to 1) and whether it
    // is shown in the Result view and the exports.
    struct Swatch {
        QColor colour;
        double share = 0;
        bool shown = true;
    };

    explicit LayerStrip(QWidget* parent = nullptr);

    // Replaces the swatches by one per layer, in the order of the list; an empty list leaves the
    // strip empty and the button disabled. canUseColours enables the button.
    void showLayers(const std::vector<Swatch>& swatches, bool canUseColours);
    // Sets the texts and tooltips in the user's language.
    void localizeTexts();

    // The swatches shown, in the order of the layers, found by tests too.
    const std::vector<QToolButton*>& swatches() const { return m_swatches; }
    QPushButton* useColoursButton() const { return m_buttonUseColours; }
    QScrollArea* scrollArea() const { return m_scroll; }

signals:
    // A person clicked the swatch of layer index.
    void swatchClicked(int index);
    // A person asked for the shown colours as a fixed palette.
    void useColoursClicked();

private:
    QToolButton* makeSwatch(const Swatch& swatch, int index);
    // The text of a share: "12.5 %", "< 0.1 %" for a layer too small to count.
    static QString shareText(double share);
    void localizeSwatch(QToolButton* button, const Swatch& swatch);

    QLabel* m_label = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QPushButton* m_buttonUseColours = nullptr;
    std::vector<QToolButton*> m_swatches;
    std::vector<Swatch> m_shown;
};
