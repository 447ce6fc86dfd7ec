#include "LayerStrip.h"

#include "InfoPlist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {
// A swatch's colour square, in pixels: large enough to tell neighbouring colours apart.
constexpr int kSwatchSide = 16;
// Shares below this (a tenth of a percent) are shown as "< 0.1 %" rather than as 0.0.
constexpr double kSmallestShownShare = 0.0005;

// The colour square of a swatch, framed so that white shows on a white window; crossed out while the
// layer is hidden.
QIcon swatchIcon(const QColor& colour, bool shown)
{
    QPixmap square(kSwatchSide, kSwatchSide);
    square.fill(colour);
    QPainter painter(&square);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, kSwatchSide - 1, kSwatchSide - 1);
    if (!shown) {
        painter.setPen(QPen(colour.lightness() < 128 ? Qt::white : Qt::black, 2));
        painter.drawLine(2, 2, kSwatchSide - 3, kSwatchSide - 3);
        painter.drawLine(2, kSwatchSide - 3, kSwatchSide - 3, 2);
    }
    return QIcon(square);
}
} // namespace

LayerStrip::LayerStrip(QWidget* parent) : QWidget(parent)
{
    auto* strip = new QHBoxLayout(this);
    strip->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip takes the width the other controls leave and never asks for more.
    m_scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_row = new QWidget(m_scroll);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->addStretch(1);
    m_scroll->setWidget(m_row);
    // As tall as a swatch and the scroll bar under it, with or without swatches.
    QToolButton sample;
    sample.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sample.setIcon(swatchIcon(Qt::white, true));
    sample.setText(shareText(1.0));
    m_scroll->setFixedHeight(sample.sizeHint().height() + m_scroll->horizontalScrollBar()->sizeHint().height());
    m_buttonUseColours = new QPushButton(this);
    m_buttonUseColours->setEnabled(false);
    strip->addWidget(m_label);
    strip->addWidget(m_scroll, 1);
    strip->addWidget(m_buttonUseColours);
    connect(m_buttonUseColours, &QPushButton::clicked, this, &LayerStrip::useColoursClicked);
}

void LayerStrip::showLayers(const std::vector<Swatch>& swatches, bool canUseColours)
{
    // The swatch clicked is updated in place: a click answered with the same layers must not delete
    // the button that sent it.
    if (swatches.size() != m_swatches.size()) {
        for (QToolButton* button : m_swatches) {
            m_rowLayout->removeWidget(button);
            button->hide();
            button->deleteLater();
        }
        m_swatches.clear();
        for (size_t i = 0; i < swatches.size(); ++i) {
            m_swatches.push_back(makeSwatch(swatches[i], static_cast<int>(i)));
            m_rowLayout->insertWidget(static_cast<int>(i), m_swatches.back());
        }
    }
    m_shown = swatches;
    for (size_t i = 0; i < swatches.size(); ++i)
        localizeSwatch(m_swatches[i], swatches[i]);
    m_buttonUseColours->setEnabled(canUseColours && !swatches.empty());
}

QToolButton* LayerStrip::makeSwatch(const Swatch& swatch, int index)
{
    auto* button = new QToolButton(m_row);
    button->setObjectName(QStringLiteral("layerSwatch"));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setChecked(swatch.shown);
    connect(button, &QToolButton::clicked, this, [this, index] { emit swatchClicked(index); });
    return button;
}

void LayerStrip::localizeSwatch(QToolButton* button, const Swatch& swatch)
{
    button->setChecked(swatch.shown);
    button->setIcon(swatchIcon(swatch.colour, swatch.shown));
    button->setText(shareText(swatch.share));
    const QString colour = swatch.colour.name(QColor::HexRgb);
    button->setToolTip(
        swatch.shown
            ? infoPlist("%1, %2 of the picture: click to leave this layer out of the Result view and the exports")
                  .arg(colour, shareText(swatch.share))
            : infoPlist("%1, %2 of the picture, left out: click to show this layer again")
                  .arg(colour, shareText(swatch.share)));
}

QString LayerStrip::shareText(double share)
{
    if (share > 0 && share < kSmallestShownShare)
        return infoPlist("< 0.1 %");
    return infoPlist("%1 %").arg(QString::number(share * 100.0, 'f', 1));
}

void LayerStrip::localizeTexts()
{
    m_label->setText(infoPlist("Layers:"));
    m_label->setToolTip(infoPlist("The layers of the result, each with its share of the picture"));
    m_buttonUseColours->setText(infoPlist("Use these colours"));
    m_buttonUseColours->setToolTip(infoPlist("Makes the colours of the layers shown a fixed palette and chooses it, "
                                             "so that other settings keep these colours"));
    for (QScrollBar* bar : {m_scroll->horizontalScrollBar(), m_scroll->verticalScrollBar()})
        bar->setToolTip(infoPlist("Scrolls through the layers"));
    for (size_t i = 0; i < m_swatches.size(); ++i)
        localizeSwatch(m_swatches[i], m_shown[i]);
}
