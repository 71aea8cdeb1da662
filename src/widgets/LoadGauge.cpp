/*
 * Draws a vehicle's load three ways: a coloured progress bar, a row of labelled weight figures
 * with that bar, and a small bar icon for menu entries. LoadGauge keeps the trip and the marked
 * kilograms, and each setter rewrites its three labels and hands the combined load to its LoadBar.
 * LoadBar takes the level from the share, widens its range past 100 when overloaded and puts the
 * level's colours in its palette. ShowLoadOn paints the same bar as pixmaps, and the bar and the
 * icon both take their colours from LoadColoursOf and their tips from LoadDescription, so colour
 * and wording match.
 */
#include "widgets/LoadGauge.h"

#include "core/Format.h"
#include "widgets/DbColor.h"
#include "widgets/WindowParts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace despachos {

namespace {

const QString AccessibleName = u"Carga del vehículo"_s;

QString kilograms(double weight) {
    return Format(QVariant(weight), u"##,##0.00"_s) + u" Kg"_s;
}

QString levelWords(LoadLevel level) {
    switch (level) {
    case LoadLevel::Light:
        return u"bajo el 90 % del máximo"_s;
    case LoadLevel::Near:
        return u"cerca del máximo"_s;
    case LoadLevel::Over:
        return u"sobre el máximo"_s;
    }
    return {};
}

QPixmap iconPixmap(double share, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // A band half the side high, centred vertically: for side 16 the frame is 15 wide and 8 high
    // from y 4, and the inside starts one pixel in from its left and top.
    const QRect frame(0, side / 4, side - 1, side / 2);
    const QRect inside = frame.adjusted(1, 1, 0, 0);
    // The share is capped at 100, so an overloaded vehicle fills the whole inside; with an inside
    // 14 wide, a share of 50 fills 7 pixels.
    const int filled = int(double(inside.width()) * std::min(share, 100.0) / 100.0);
    painter.fillRect(inside, Qt::white);
    painter.fillRect(QRect(inside.topLeft(), QSize(filled, inside.height())),
                     LoadColoursOf(LoadLevelOf(share)).fill);
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(frame);
    return pixmap;
}

} // namespace

LoadColours LoadColoursOf(LoadLevel level) {
    // The text colour is derived from each fill, so the percentage stays readable on green, amber
    // and red alike.
    const auto withText = [](const QColor& fill) { return LoadColours{fill, TextColorOn(fill)}; };
    switch (level) {
    case LoadLevel::Light:
        return withText(QColor(46, 125, 50));
    case LoadLevel::Near:
        return withText(QColor(255, 193, 7));
    case LoadLevel::Over:
        return withText(QColor(198, 40, 40));
    }
    return {};
}

QString LoadDescription(const VehicleLoad& load) {
    const std::optional<double> share = load.share();
    if (!share)
        return AccessibleName + u": sin peso máximo"_s;
    return AccessibleName + u": %1 % (%2)"_s.arg(LoadPercent(*share)).arg(levelWords(LoadLevelOf(*share)));
}

LoadBar::LoadBar(QWidget* parent) : QProgressBar(parent) {
    setObjectName(u"pbCarga"_s);
    setAccessibleName(AccessibleName);
    setRange(0, 100);
    setValue(0);
    setFormat(u"%v %"_s);
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(140);
    // Stays hidden until setLoad receives a load that has a share.
    setVisible(false);
}

void LoadBar::setLoad(const VehicleLoad& load) {
    const std::optional<double> share = load.share();
    setVisible(share.has_value());
    setToolTip(LoadDescription(load));
    setAccessibleDescription(LoadDescription(load));
    // Without a share the bar is hidden but keeps its tip, and the level goes back to Light as
    // level() promises.
    if (!share) {
        m_level = LoadLevel::Light;
        setValue(0);
        return;
    }
    m_level = LoadLevelOf(*share);
    const int percent = LoadPercent(*share);
    // Over the maximum the bar is full and its text says by how much.
    setMaximum(std::max(100, percent));
    // At 120 % the range becomes 0–120 and the value 120, so the bar is full and the %v format
    // shows "120 %"; the next load under 100 sets the range back to 0–100.
    setValue(percent);
    const LoadColours colours = LoadColoursOf(m_level);
    // The level's colours go into the Highlight and HighlightedText roles of a copy of the bar's
    // palette.
    QPalette colouring = palette();
    colouring.setColor(QPalette::Highlight, colours.fill);
    colouring.setColor(QPalette::HighlightedText, colours.text);
    setPalette(colouring);
}

LoadGauge::LoadGauge(QWidget* parent) : QWidget(parent) {
    setObjectName(u"LoadGauge"_s);
    lPesoMaximo = ValueLabel(this, u"lPesoMaximo"_s);
    lPesoActual = ValueLabel(this, u"lPesoActual"_s);
    lPesoMarcadas = ValueLabel(this, u"lPesoMarcadas"_s);
    pbCarga = new LoadBar(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Each figure is a caption whose buddy is its value label, followed by a 10-pixel gap.
    const auto addFigure = [this, layout](const QString& caption, QLabel* value) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(value);
        layout->addWidget(label);
        layout->addWidget(value);
        layout->addSpacing(10);
    };
    addFigure(u"Peso máximo:"_s, lPesoMaximo);
    addFigure(u"Peso actual:"_s, lPesoActual);
    addFigure(u"Marcadas:"_s, lPesoMarcadas);
    layout->addWidget(pbCarga);
    // Fills the labels at once from the default trip and the initial 0.0 marked kilograms.
    showFigures();
}

void LoadGauge::setTrip(const VehicleLoad& trip) {
    m_trip = trip;
    showFigures();
}

void LoadGauge::setMarked(std::optional<double> kilograms) {
    m_marked = kilograms;
    showFigures();
}

void LoadGauge::showFigures() {
    lPesoMaximo->setText(m_trip.maximum ? kilograms(*m_trip.maximum) : u"sin máximo"_s);
    lPesoActual->setText(kilograms(m_trip.weight));
    lPesoMarcadas->setText(m_marked ? kilograms(*m_marked) : u"sin dato"_s);
    // The bar gets the trip with the marked kilograms added, or 0 when there are none.
    pbCarga->setLoad(m_trip.with(m_marked.value_or(0.0)));
}

void ShowLoadOn(QAction* action, const VehicleLoad& load) {
    const std::optional<double> share = load.share();
    // Without a share the entry loses its icon, but it still receives the tips below.
    if (!share) {
        action->setIcon(QIcon());
    } else {
        QIcon icon;
        // Both sizes are given so the icon can be drawn at either size without scaling a single
        // pixmap.
        icon.addPixmap(iconPixmap(*share, 16));
        icon.addPixmap(iconPixmap(*share, 32));
        action->setIcon(icon);
    }
    action->setToolTip(LoadDescription(load));
    action->setStatusTip(LoadDescription(load));
}

} // namespace despachos
