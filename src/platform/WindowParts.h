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

// A named push button. It never acts as the window's default button: Enter belongs to the
// form's navigation and to the lists, never to whichever button had the focus last.
QPushButton* CommandButton(QWidget* parent, const QString& name, const QString& caption);

// The heading band across the top of a window (named "lblBanner").
QLabel* Banner(QWidget* parent, const QString& text);

} // namespace despachos
