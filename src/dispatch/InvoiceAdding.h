#pragma once

// Adding invoices to a trip or to a planner load, one call each, and the account the user is
// given afterwards; the assignment window hands over its marked invoices and shows the account,
// and a test drives it without a window:
//
//     const AddAccount account = AddInvoices({.target = trip, .planner = false}, invoices);
//     for (int index : account.added) ... unmark it ...
//     if (account.tripLoad) ... the gauge follows it ...
//     if (!account.message.isEmpty()) ShowError(account.message);
//
// Every invoice is tried; those refused are told together with the database's reasons. When the
// link to the server is lost the rest are not sent, and an add whose answer was lost is never
// sent again blindly: what the trip or the load holds is read again and each invoice is told as
// added, not added, or not confirmed when that cannot be read either. After an add that was not
// whole the trip's weight is read again with it, so that the load gauge shows what the database
// holds, not what it held before the adds.

#include "core/VehicleLoad.h"

#include <QList>
#include <QString>
#include <optional>

namespace despachos {

struct AddTarget {
    qint64 target = 0; // the trip, or the planner's load
    bool planner = false;
    QString user; // who adds to a planner load
};

struct InvoiceToAdd {
    QString serie;
    std::optional<qint64> numero; // none: not a valid number, told as refused without a call
    QString name;                 // as the user reads it in the messages: "FZ 8349"
};

struct AddAccount {
    // Positions in the list handed over of the invoices the trip or the load now holds.
    QList<int> added;
    // The first connection could not be opened (that has been shown): nothing was sent.
    bool nothingSent = false;
    // The trip's load read again after an add that was not whole; none for a load or when it
    // could not be read.
    std::optional<VehicleLoad> tripLoad;
    // What the user is told; empty when every invoice was added.
    QString message;
};

AddAccount AddInvoices(const AddTarget& target, const QList<InvoiceToAdd>& invoices);

} // namespace despachos
