#include "delivery/ReceptionPrinting.h"

#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "delivery/frmMov_RecepcionesCon.h"
#include "delivery/frmMov_RecepcionesData.h"
#include "delivery/frmMov_RecepcionesRec.h"
#include "documents/arRep_Recepciones.h"
#include "widgets/AppWindow.h"
#include "widgets/FinalPrint.h"

namespace despachos {

namespace {

// The reception is closed: the confirmation window could record nothing more, and it goes at once
// (the reception's preview may stay on screen for long).
void closeConfirmation() {
    frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
    if (confirmation.isVisible())
        confirmation.close();
}

void giveBackAfterReception() {
    // A window with a child open does not close: the confirmation goes first.
    closeConfirmation();
    frmMov_RecepcionesData& liquidation = frmMov_RecepcionesData::instance();
    if (liquidation.isVisible())
        liquidation.close();
    frmMov_RecepcionesCon& console = frmMov_RecepcionesCon::instance();
    if (console.isVisible())
        console.reactivate();
}

} // namespace

bool PrintReception(AppWindow* window, qint64 numero) {
    return PrintFinal(
        window, numero, QStringLiteral("AL IMPRIMIR LA RECEPCION, NO PODRA MODIFICARLA. DESEA PROCEDER?"),
        [](qint64 trip) { return DespachosCalls::CloseReception(runContext().UserCode, trip); },
        [](qint64 trip) { return arRep_Recepciones::Prepare(int(trip)); }, [] { giveBackAfterReception(); },
        closeConfirmation);
}

} // namespace despachos
