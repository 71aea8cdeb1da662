#pragma once

// A print that makes a record final (the first print of a trip, the print of a reception). The
// user is asked first, since what is printed can no longer be modified; on Yes the database's
// step runs, and only when it succeeded is the report shown, with `window` waiting for it:
//
//     PrintFinal(this, numero, "AL IMPRIMIR EL DESPACHO, NO PODRA MODIFICARLO. DESEA PROCEDER?",
//                [](qint64 trip) { return DespachosCalls::MarkPrinted(user, trip); },
//                [](qint64 trip) { return arRep_Despachos::Prepare(int(trip), false); },
//                [] { giveTheWindowsBack(); });

#include "printing/Report.h"

#include <QString>
#include <functional>
#include <memory>

namespace despachos {

class AppWindow;

// False when nothing was printed: the user said No, or the database refused its step (its text
// has been shown). `onFinal` runs as soon as the record is final,
// before the report shows: what could still change the record must stop there, not when the
// preview closes.
bool PrintFinal(AppWindow* window, qint64 numero, const QString& question,
                const std::function<QString(qint64)>& finalCall,
                const std::function<std::unique_ptr<Report>(qint64)>& prepare, std::function<void()> onClosed,
                const std::function<void()>& onFinal = {});

} // namespace despachos
