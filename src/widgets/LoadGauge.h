#pragma once

// How loaded a trip's vehicle is, drawn the same way wherever a trip is built: a bar of the share
// of the vehicle's maximum weight, coloured by how full the vehicle would be (under 90 %, up to
// the maximum, over it), its text readable on each colour in light and dark themes. The bar's
// accessible name is "Carga del vehículo" and its value the share in percent. It shows and warns;
// it never refuses anything.
//
//     pbCarga = new LoadBar(this);                     // the trip contents window
//     pbCarga->setLoad({MaximumWeight(maximo), WeightValue(peso)});
//
//     gauge = new LoadGauge(this);                     // the invoice assignment window
//     gauge->setTrip(load);
//     gauge->setMarked(markedKilograms);               // std::nullopt: the list gives no weights
//
//     ShowLoadOn(action, load);                        // an "Enviar a" entry: icon and tip
//
// A vehicle without a maximum weight has no share: the bar is hidden, the figures stay.

#include "core/VehicleLoad.h"

#include <QColor>
#include <QIcon>
#include <QProgressBar>
#include <QWidget>
#include <optional>

class QAction;
class QLabel;

namespace despachos {

// The colour of a load's level and the text colour that reads on it.
struct LoadColours {
    QColor fill;
    QColor text;
};
LoadColours LoadColoursOf(LoadLevel level);

// The share of a load in words, for tips and accessible descriptions: "Carga del vehículo: 95 %
// (cerca del máximo)"; "Carga del vehículo: sin peso máximo" without a maximum.
QString LoadDescription(const VehicleLoad& load);

class LoadBar : public QProgressBar {
    Q_OBJECT

public:
    explicit LoadBar(QWidget* parent = nullptr);

    // Shows the load's share (hidden without a maximum weight).
    void setLoad(const VehicleLoad& load);
    // The level the bar is coloured for; Light while it shows nothing.
    LoadLevel level() const { return m_level; }

private:
    LoadLevel m_level = LoadLevel::Light;
};

class LoadGauge : public QWidget {
    Q_OBJECT

public:
    explicit LoadGauge(QWidget* parent = nullptr);

    // The trip's vehicle: its maximum weight and the weight already on the trip.
    void setTrip(const VehicleLoad& trip);
    // The kilograms of the invoices marked now; none when the list gives no weights (the bar then
    // shows the trip as it is).
    void setMarked(std::optional<double> kilograms);

    LoadBar* bar() const { return pbCarga; }

private:
    void showFigures();

    QLabel* lPesoMaximo = nullptr;
    QLabel* lPesoActual = nullptr;
    QLabel* lPesoMarcadas = nullptr;
    LoadBar* pbCarga = nullptr;
    VehicleLoad m_trip;
    std::optional<double> m_marked = 0.0;
};

// Puts the load on a menu entry without touching its caption: an icon of the bar, and the share
// in words as its tip. Without a maximum weight the entry has no icon.
void ShowLoadOn(QAction* action, const VehicleLoad& load);

} // namespace despachos
