#pragma once

// A text box that takes its value from the lookup dialog: light orange, F1 or a double-click
// opens the dialog on its catalogue, and the choice comes back as the box's text (the name) and
// its Tag (the key):
//
//     Piloto = new LookupBox(this, "Piloto", LookupCode::Drivers, LookupBox::PickOnly);
//     Piloto->setToolTip("Presione Doble Click o F1 para selecionar un piloto.");
//     ...
//     DespachosCalls::CreateTrip({.idPiloto = Piloto->key(), ...});
//
// A PickOnly box takes nothing typed, pasted or deleted (Tab still leaves it) and opens on F1
// pressed. A Typed box lets the user write over the name shown, which never changes the key,
// and opens when F1 is let go.

#include "lookups/LookupRequest.h"

#include <QLineEdit>

namespace despachos {

class LookupBox : public QLineEdit {
    Q_OBJECT

public:
    enum Typing { PickOnly, Typed };

    LookupBox(QWidget* parent, const QString& name, LookupCode code, Typing typing);

    // The chosen key; 0 when nothing is chosen.
    qint64 key() const;
    // Empties the name and the key.
    void clearChoice();

    // Opens the lookup dialog as the child of the box's window, unless that window is waiting
    // for another one.
    void consultar();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    LookupCode m_code;
    Typing m_typing;
};

} // namespace despachos
