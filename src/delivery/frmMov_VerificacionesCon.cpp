/*
 * Lists the trips waiting for a vehicle checklist, opens the survey of the selected trip, and
 * prints a trip's dispatch sheet once its survey has been saved. The survey window queues its trip
 * through printWhenBack before it closes. onActivated takes that trip and calls Imprimir, which
 * marks the trip printed and shows the sheet, enabling and reactivating the console again when the
 * preview closes.
 */
#include "delivery/frmMov_VerificacionesCon.h"

#include "core/DbRoutines.h"
#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "delivery/frmMov_VerificacionesData.h"
#include "documents/arRep_Despachos.h"
#include "widgets/ReportList.h"
#include "widgets/ReportPreview.h"

#include <utility>

namespace despachos {

using namespace Qt::StringLiterals;

frmMov_VerificacionesCon::frmMov_VerificacionesCon()
    : Console(u"frmMov_VerificacionesCon"_s, u"Verificacion de Vehiculos"_s, Body::List,
              Listing::OnTakeOverFocused, TripColumns(220, 200),
              [] { return DespachosCalls::TripsForChecklist(); }) {
    addBanner(u" Verificacion de Vehiculos"_s);
    addButtons({{.caption = u"Verificar"_s, .name = u"cVerificar"_s, .action = [this] { verificar(); }}},
               {exitButton()});
    resize(860, 500);
}

frmMov_VerificacionesCon& frmMov_VerificacionesCon::instance() {
    return uniqueWindow<frmMov_VerificacionesCon>();
}

void frmMov_VerificacionesCon::onActivated() {
    Console::onActivated();
    // std::exchange empties the queued trip before printing, so the trip is printed once and not
    // again on a later activation.
    if (const std::optional<qint64> trip = std::exchange(m_printWhenBack, std::nullopt))
        Imprimir(*trip);
}

void frmMov_VerificacionesCon::verificar() {
    openSelected(&frmMov_VerificacionesData::setNumero);
}

bool frmMov_VerificacionesCon::Imprimir(qint64 numero) {
    // A trip the database did not mark is not printed as if it were.
    if (!ExecCommand(DespachosCalls::MarkPrinted(runContext().UserCode, numero)))
        return false;
    // The console is looked up again through instance() when the sheet closes, and reactivated
    // only if it is still visible.
    ReportPreview::openFor(this, arRep_Despachos::Prepare(int(numero), false), [] {
        frmMov_VerificacionesCon& console = instance();
        console.setEnabled(true);
        if (console.isVisible())
            console.reactivate();
    });
    return true;
}

} // namespace despachos
