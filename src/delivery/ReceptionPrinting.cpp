#include "delivery/ReceptionPrinting.h"

#include "core/DbRoutines.h"
#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "delivery/frmMov_RecepcionesCon.h"
#include "delivery/frmMov_RecepcionesData.h"
#include "delivery/frmMov_RecepcionesRec.h"
#include "documents/arRep_Recepciones.h"
#include "widgets/AppWindow.h"
#include "widgets/ReportPreview.h"

namespace despachos {

namespace {

void giveBackAfterReception() {
    // A window with a child open does not close: the confirmation goes first.
    frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
    if (confirmation.isVisible())
        confirmation.close();
    frmMov_RecepcionesData& liquidation = frmMov_RecepcionesData::instance();
    if (liquidation.isVisible())
        liquidation.close();
    frmMov_RecepcionesCon& console = frmMov_RecepcionesCon::instance();
    if (console.isVisible())
        console.reactivate();
}

} // namespace

bool PrintReception(AppWindow* window, const QString& numero) {
    const MessageAnswer answer =
        ui().message(QStringLiteral("AL IMPRIMIR LA RECEPCION, NO PODRA MODIFICARLA. DESEA PROCEDER?"),
                     QStringLiteral("PROCEDER?"), MessageIcon::Question, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes)
        return false;
    const std::optional<qint64> trip = WholeNumber(numero);
    if (!trip)
        return false;

    // A reception the database did not close is not printed as if it were.
    if (!ExecCommand(DespachosCalls::CloseReception(runContext().UserCode, *trip)))
        return false;

    // Disabled before the print is asked for: when its rows cannot be read the preview closes at
    // once and gives the windows back before open() returns.
    if (window)
        window->setEnabled(false);
    ReportPreview::open(arRep_Recepciones::Prepare(int(*trip)), [] { giveBackAfterReception(); });
    return true;
}

} // namespace despachos
