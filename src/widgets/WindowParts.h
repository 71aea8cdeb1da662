#pragma once

// Pieces every window is built from, made the same way everywhere:
//
//     cImprimir = CommandButton(this, "cImprimir", "Imprimir");
//     layout->addWidget(Banner(this, " Generación de Despacho"));

#include <QList>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QWidget;

namespace despachos {

// A named push button. Space presses it when it has the focus, and Enter too in a window without
// form navigation (with it, Enter moves the focus on); it never acts as a default button pressed
// by Enter elsewhere in the window.
QPushButton* CommandButton(QWidget* parent, const QString& name, const QString& caption);

// The row of a window's buttons: `leading` on the left, `trailing` on the right.
QHBoxLayout* ButtonRow(const QList<QWidget*>& leading, const QList<QWidget*>& trailing);

// A named label that shows a value (not a caption): bold, shown as plain text whatever it holds,
// and its text can be selected and copied with the mouse; it takes no focus.
QLabel* ValueLabel(QWidget* parent, const QString& name);

// Twips (1/1440 inch) as pixels at `dotsPerInch`.
constexpr int TwipsToPixels(int twips, int dotsPerInch = 96) {
    return twips * dotsPerInch / 1440;
}

// Shows `text` on the status line and tells a screen reader at once, as an alert: a status line
// changes where the user is not looking, and a screen reader does not watch it by itself. Its
// accessible name is the message shown.
void ShowStatus(QStatusBar* bar, const QString& text);

// Makes the box hide what is typed in it, showing one "*" per character.
void MakePasswordBox(QLineEdit* box);

// The first rows of a form about one invoice: "Factura:" with the labels Serie and Numero side by
// side, then "Cliente:" with the label Cliente. The window adds its own rows with AddFormRow.
struct InvoiceFormHead {
    QLabel* Serie = nullptr;
    QLabel* Numero = nullptr;
    QLabel* Cliente = nullptr;
    QGridLayout* fields = nullptr;
};
InvoiceFormHead InvoiceHead(QWidget* window);

// A row of captioned field under the last one; a multi-line field has its caption at its top. The
// caption names the field (Caption in ControlNames.h).
void AddFormRow(QGridLayout* fields, const QString& caption, QWidget* field);

// A one-line box whose typed letters are capitals and whose whole text is selected on focus.
QLineEdit* CapitalsBox(QWidget* parent, const QString& name, int maxLength);

// A multi-line box for notes that Tab leaves; typed letters are capitals when `capitals`.
QPlainTextEdit* NotesBox(QWidget* parent, const QString& name, bool capitals);

// The layout of a small form window, top to bottom: the banner (none when nullptr), the fields
// taking the room there is, the buttons.
void FormLayout(QWidget* window, QWidget* banner, QGridLayout* fields, QHBoxLayout* buttons);

// The heading band across the top of a window (named "lblBanner").
QLabel* Banner(QWidget* parent, const QString& text);

} // namespace despachos
