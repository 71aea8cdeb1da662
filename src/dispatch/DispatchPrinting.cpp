#include "dispatch/DispatchPrinting.h"

#include "core/DbRoutines.h"
#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "dispatch/frmMov_DespachosCon.h"
#include "dispatch/frmMov_DespachosData.h"
#include "documents/arRep_Despachos.h"
#include "widgets/AppWindow.h"
#include "widgets/ReportPreview.h"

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
    if (window && window != &contents && window != &console && window->isVisible())
        window->reactivate();
}

} // namespace

bool PrintTrip(AppWindow* window, const QString& numero) {
    const MessageAnswer answer =
        ui().message(QStringLiteral("AL IMPRIMIR EL DESPACHO, NO PODRA MODIFICARLO. DESEA PROCEDER?"),
                     QStringLiteral("PROCEDER?"), MessageIcon::Question, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes)
        return false;
    const std::optional<qint64> trip = WholeNumber(numero);
    if (!trip)
        return false;

    // A trip the database did not mark is not printed as if it were.
    if (!ExecCommand(DespachosCalls::MarkPrinted(runContext().UserCode, *trip)))
        return false;

    // Disabled before the sheet is asked for: when its rows cannot be read the sheet closes at
    // once and gives the windows back before the preview opens.
    QPointer<AppWindow> caller = window;
    if (window)
        window->setEnabled(false);
    ReportPreview* sheet = ReportPreview::open(arRep_Despachos::Prepare(int(*trip), false),
                                               [caller] { giveBackAfterSheet(caller); });
    // Until the sheet closes, the window waits for it and cannot be closed by the user.
    if (sheet && caller)
        caller->waitFor(sheet);
    return true;
}

} // namespace despachos
