#pragma once

// "Cargar": a planner load sent to Beetrack as one stop group. The load's lines become the
// stops (each with its invoice's articles and the customer's contact), the document is posted
// to the planner and the id the planner gives the group is recorded against the load:
//
//     if (UploadLoad({.idCarga = 31, .descripcion = "PLAN DEL LUNES", .centro = "CD CENTRAL",
//                     .sent = false}))
//         listar();
//
// Before anything is posted the user is asked when the load was sent already (posting again
// makes a second group at the planner) and when stops have no usable position (the planner
// would put them at latitude 0, longitude 0). Every failure is told to the user.

#include "net/StopGroup.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace despachos {

struct LoadToUpload {
    qint64 idCarga = 0;
    QString descripcion;
    QString centro;
    // The planner has an id for the load already.
    bool sent = false;
};

// True when the planner accepted the load (its id has been sent to the database, whatever the
// database made of it): the console then lists the loads afresh.
bool UploadLoad(const LoadToUpload& load);

// The stop group of a load as the database gives it: the lines, each with the server's date
// read twice and the invoice's articles read on the second connection. `unplaced` receives the
// invoices ("SERIE-NUMERO") whose position the planner could not use. Nothing when a read
// failed (the failure has been shown).
std::optional<StopGroup> ReadStopGroup(const LoadToUpload& load, QStringList* unplaced);

// Whether a latitude and a longitude as the database gives them place a stop: both present,
// numbers, and inside -90..90 and -180..180.
bool UsablePosition(const QVariant& latitude, const QVariant& longitude);

} // namespace despachos
