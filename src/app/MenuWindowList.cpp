/*
 * Binds each menu option code that has a window in this program to a function that returns that
 * window's single instance, through registerMenuWindow. The windows come from five folders:
 * catalogs, delivery, dispatch, planner and reports. Any code not named here has no window
 * registered for it. RegisterMenuWindows must run before the menu looks up a code, which is why
 * start-up and the tests both call it.
 */
#include "app/MenuWindowList.h"

#include "access/MenuWindows.h"
#include "catalogs/frmCat_CDCon.h"
#include "catalogs/frmCat_MotivosRetornoCon.h"
#include "catalogs/frmCat_PilotosCon.h"
#include "catalogs/frmCat_RutasCon.h"
#include "catalogs/frmCat_VehiculosCon.h"
#include "delivery/frmMov_FacturasRecogen.h"
#include "delivery/frmMov_RecepcionesCon.h"
#include "delivery/frmMov_VerificacionesCon.h"
#include "dispatch/frmMov_DespachosCon.h"
#include "dispatch/frmMov_DespachosReImp.h"
#include "planner/frmMov_DespachosBeeTCon.h"
#include "reports/frmRep_Estadistica.h"
#include "reports/frmRep_FacturasRecogen.h"
#include "reports/frmRep_TiemposEntrega.h"

namespace despachos {

// The menu table lists every code; these are the ones whose windows exist.
void RegisterMenuWindows() {
    // What gets registered is a lambda, not the window itself, so each instance() call is left to
    // whoever later invokes the function that registerMenuWindow stored.
    registerMenuWindow(QStringLiteral("DM1"), [] { return &frmMov_DespachosCon::instance(); });
    registerMenuWindow(QStringLiteral("DX0"), [] { return &frmMov_DespachosReImp::instance(); });
    registerMenuWindow(QStringLiteral("DR0"), [] { return &frmRep_FacturasRecogen::instance(); });
    registerMenuWindow(QStringLiteral("DR1"), [] { return &frmRep_TiemposEntrega::instance(); });
    registerMenuWindow(QStringLiteral("DR2"), [] { return &frmRep_Estadistica::instance(); });
    registerMenuWindow(QStringLiteral("DM2"), [] { return &frmMov_RecepcionesCon::instance(); });
    registerMenuWindow(QStringLiteral("DM0"), [] { return &frmMov_FacturasRecogen::instance(); });
    registerMenuWindow(QStringLiteral("DM3"), [] { return &frmMov_VerificacionesCon::instance(); });
    registerMenuWindow(QStringLiteral("DM4"), [] { return &frmMov_DespachosBeeTCon::instance(); });
    registerMenuWindow(QStringLiteral("DC4"), [] { return &frmCat_MotivosRetornoCon::instance(); });
    registerMenuWindow(QStringLiteral("DC0"), [] { return &frmCat_PilotosCon::instance(); });
    registerMenuWindow(QStringLiteral("DC1"), [] { return &frmCat_VehiculosCon::instance(); });
    registerMenuWindow(QStringLiteral("DC2"), [] { return &frmCat_RutasCon::instance(); });
    registerMenuWindow(QStringLiteral("DC3"), [] { return &frmCat_CDCon::instance(); });
}

} // namespace despachos
