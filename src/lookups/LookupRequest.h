#pragma once

// What the lookup dialog (zConsultas) is opened for: which catalogue, how the choice comes back,
// who asked and which box receives the choice. Lookup boxes (LookupBox) make it themselves; a
// window that adds series to a centre makes it by hand:
//
//     zConsultas::Consultar({LookupCode::CentreSeries, "32", this});

#include "widgets/AppWindow.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>

namespace despachos {

// The suite's lookup numbers this program opens. Other modules use the rest (1 to 38); an
// unknown number opens an empty dialog that finds nothing.
enum class LookupCode : qint16 {
    Routes = 27,
    CentreSeries = 32, // series of a distribution centre: the caller's Tag holds its IdCD
    Drivers = 33,
    Vehicles = 34,
};

struct LookupRequest {
    LookupCode Code = LookupCode::Routes;
    // "TAG": the choice fills TargetBox (key in its Tag, name as text); "32": the chosen series
    // is added to the caller's centre in the database. Compared after upper-casing.
    QString ReturnMode;
    // The window that waits for the dialog.
    QPointer<AppWindow> CallerForm;
    // Mode "TAG" only.
    QPointer<QLineEdit> TargetBox;
};

} // namespace despachos
