/*
 * Runs a trip's first print through PrintFinal, supplying the confirmation text, the call that
 * marks the trip printed under the current user, the dispatch sheet to show, and what to do when
 * the sheet closes. giveBackAfterSheet then closes the contents window and reactivates the console
 * and the calling window.
 */
#include "dispatch/DispatchPrinting.h"

#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "dispatch/frmMov_DespachosCon.h"
#include "dispatch/frmMov_DespachosData.h"
#include "documents/arRep_Despachos.h"
#include "widgets/AppWindow.h"
#include "widgets/FinalPrint.h"

#include <QPointer>

namespace despachos {

namespace {

// The sheet of a first print has closed: the windows that waited for it are given back.
void giveBackAfterSheet(const QPointer<AppWindow>& window) {
    frmMov_DespachosData& contents = frmMov_DespachosData::instance();
    if (contents.isVisible())
        contents.close();
    frmMov_DespachosCon& console = frmMov_DespachosCon::instance();
    if (console.isVisible())
        console.reactivate();
    // The caller is skipped when it is the contents window just closed or the console just
    // reactivated, so neither is handled twice.
    if (window && window != &contents && window != &console && window->isVisible())
        window->reactivate();
}

} // namespace

bool PrintTrip(AppWindow* window, qint64 numero) {
    // A QPointer becomes null if the calling window is destroyed while the sheet is open;
    // giveBackAfterSheet checks for that.
    QPointer<AppWindow> caller = window;
    return PrintFinal(
        window, numero, QStringLiteral("AL IMPRIMIR EL DESPACHO, NO PODRA MODIFICARLO. DESEA PROCEDER?"),
        [](qint64 trip) { return DespachosCalls::MarkPrinted(runContext().UserCode, trip); },
        [](qint64 trip) { return arRep_Despachos::Prepare(int(trip), false); },
        [caller] { giveBackAfterSheet(caller); });
}

} // namespace despachos
