#include "dispatch/DispatchPrinting.h"

#include "core/DbGateway.h"
#include "core/DbRoutines.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "dispatch/arRep_Despachos.h"
#include "dispatch/frmMov_DespachosCon.h"
#include "dispatch/frmMov_DespachosData.h"
#include "platform/AppWindow.h"
#include "platform/BusyCursor.h"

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

QString PrintMarkCommand(const QString& numero) {
    return QStringLiteral("Exec nuvSetDespachos @OPCION='E', @USUARIO='") + SqlText(runContext().UserCode) +
           QStringLiteral("', @NUMERO=") + numero;
}

bool PrintTrip(AppWindow* window, const QString& numero) {
    const MessageAnswer answer =
        ui().message(QStringLiteral("AL IMPRIMIR EL DESPACHO, NO PODRA MODIFICARLO. DESEA PROCEDER?"),
                     QStringLiteral("PROCEDER?"), MessageIcon::Question, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes)
        return false;
    bool isNumber = false;
    const int trip = numero.trimmed().toInt(&isNumber);
    if (!isNumber)
        return false;

    // A trip the database did not mark is not printed as if it were.
    if (BusyCursor busy; !ExecCommand(PrintMarkCommand(QString::number(trip))))
        return false;

    // Disabled before the sheet is asked for: when its rows cannot be read the sheet closes at
    // once and gives the windows back before ShowDispatchSheet returns.
    QPointer<AppWindow> caller = window;
    if (window)
        window->setEnabled(false);
    ShowDispatchSheet(trip, false, [caller] { giveBackAfterSheet(caller); });
    return true;
}

} // namespace despachos
