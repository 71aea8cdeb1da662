#pragma once

// The drop-down of the distribution centres (control name "idCD"), one for every window that asks
// for a centre: filled from the centres' list with nothing chosen, its Tag the chosen centre's id.
//
//     idCD = new CentreBox(this);
//     idCD->fill(ListFill::Blank::ZeroId);         // a first entry for centre 0, all of them
//     ... DespachosCalls::PendingInvoices(idCD->centre());

#include "widgets/DropDown.h"

namespace despachos {

class CentreBox : public DropDown {
    Q_OBJECT

public:
    explicit CentreBox(QWidget* parent);

    // Fills the list afresh, nothing chosen and the Tag empty; `blank` says whether a first entry
    // comes before the centres. A database failure has been shown: false.
    bool fill(ListFill::Blank blank = ListFill::Blank::None);
    // The chosen centre's id; 0 while none is chosen.
    qint64 centre() const;
};

} // namespace despachos
