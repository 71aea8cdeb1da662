#pragma once

// Pieces every window is built from, made the same way everywhere:
//
//     cImprimir = CommandButton(this, "cImprimir", "Imprimir");
//     layout->addWidget(Banner(this, " Generación de Despacho"));

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace despachos {

// A named push button. Enter presses it when it has the focus (Space too, as any button); it
// never acts as a default button pressed by Enter elsewhere in the window.
QPushButton* CommandButton(QWidget* parent, const QString& name, const QString& caption);

// The heading band across the top of a window (named "lblBanner").
QLabel* Banner(QWidget* parent, const QString& text);

} // namespace despachos
