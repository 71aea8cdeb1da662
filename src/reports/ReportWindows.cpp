/*
 * Registers both report windows by name; each factory returns the address of that window's
 * instance() rather than making a new window.
 */
#include "reports/ReportWindows.h"

#include "platform/WindowRegistry.h"
#include "reports/frmCon_Rutas.h"
#include "reports/zFiltro.h"

namespace despachos {

void RegisterReportWindows() {
    registerWindow(QStringLiteral("zFiltro"), [] { return &zFiltro::instance(); });
    registerWindow(QStringLiteral("frmCon_Rutas"), [] { return &frmCon_Rutas::instance(); });
}

} // namespace despachos
