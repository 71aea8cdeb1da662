#pragma once

// Pieces every window is built from, made the same way everywhere:
//
//     cImprimir = CommandButton(this, "cImprimir", "Imprimir");
//     layout->addWidget(Banner(this, " Generación de Despacho"));

#include <QList>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace despachos {

// A named push button. Space presses it when it has the focus, and Enter too in a window without
// form navigation (with it, Enter moves the focus on); it never acts as a default button pressed
// by Enter elsewhere in the window.
QPushButton* CommandButton(QWidget* parent, const QString& name, const QString& caption);

// The row of a window's buttons: `leading` on the left, `trailing` on the right.
QHBoxLayout* ButtonRow(const QList<QWidget*>& leading, const QList<QWidget*>& trailing);

// A named label that shows a value (not a caption): bold, shown as plain text whatever it holds,
// and its text can be selected and copied.
QLabel* ValueLabel(QWidget* parent, const QString& name);

// Makes the box hide what is typed in it, showing one "*" per character.
void MakePasswordBox(QLineEdit* box);

// The heading band across the top of a window (named "lblBanner").
QLabel* Banner(QWidget* parent, const QString& text);

} // namespace despachos
