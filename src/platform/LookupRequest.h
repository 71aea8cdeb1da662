#pragma once

// The request a window sets just before it opens the lookup dialog (zConsultas): which lookup,
// how the choice comes back, who asked and which box receives the choice. Process-wide, one at
// a time; the next caller overwrites it. CallerForm is also the window the column filter
// dialog gives the focus back to.
//
//     LookupRequest& request = lookupRequest();
//     request.Code = 33;                 // drivers
//     request.ReturnMode = "TAG";        // the choice goes into TargetBox: key in Tag, name as text
//     request.CallerForm = this;
//     request.TargetBox = Piloto;
//     openChild(&zConsultas::instance());

#include "platform/AppWindow.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>

namespace despachos {

struct LookupRequest {
    qint16 Code = 0;
    // "TAG" or "32", compared after upper-casing.
    QString ReturnMode;
    QPointer<AppWindow> CallerForm;
    // Mode "TAG" only.
    QPointer<QLineEdit> TargetBox;
};

LookupRequest& lookupRequest();

} // namespace despachos
