#pragma once

// What a screen reader says a control is, and how the keyboard reaches a field by its caption.
//
// A field's name is its caption: the caption is linked to the field as its buddy, which gives the
// field its name and, with an underlined letter of the caption, an Alt key that moves the focus to
// it. A button's Alt key is the underlined letter of its own caption. A list, grid or picture button without
// a caption is named for what it shows:
//
//     fields->addWidget(Caption(this, u"Centro de Despacho:"_s, idCD), 0, 0);
//     lvData->setAccessibleName(u"Facturas"_s);
//
// A drop-down is named by its caption, never by the entry it shows (that is its value). Every
// window finishes its names when it is first shown (FinishControlNames).

#include <QString>

class QAbstractScrollArea;
class QLabel;
class QWidget;

namespace despachos {

// A label showing `text` as the caption of `field`, its buddy.
QLabel* Caption(QWidget* parent, const QString& text, QWidget* field);

// The text of the caption linked to `control` (its underline mark taken out); empty when none.
QString CaptionOf(const QWidget* control);

// Gives every push button of `window` with a caption, then every caption of it linked to a field
// a person can move to, an underlined letter of its own: the first of its letters that no other
// caption or button of the window uses yet (one that already has one keeps it), and names the
// field by its caption. A value shown beside a caption (a field that takes no focus) gets no
// letter; it keeps its own text as its name and is described by the caption. A list or grid
// still without a name takes the window's title: it is what the window shows. The controls Qt
// puts inside others are named too: a drop-down's pop-up list by its box, a grid's corner button
// "Seleccionar todo" and a box's clear button "Borrar el texto"; its text boxes of several lines
// are one object in focus each (OneFocusStop).
void FinishControlNames(QWidget* window);

// Makes a scroll area (a text box of several lines, a report's page) one object in focus to a
// screen reader: its viewport hands the focus on to the area and would otherwise be heard in
// focus as well, unnamed. It takes none now; a click on it still gives the area the focus.
// FinishControlNames does it for the window's text boxes.
void OneFocusStop(QAbstractScrollArea* area);

} // namespace despachos
