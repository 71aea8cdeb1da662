/*
 * Builds the drivers console: a capitals-only search box whose text feeds PilotosCalls::Drivers, a
 * list of names with IDPILOTO hidden, and record buttons that open frmCat_PilotosData. Key
 * handlers tie the box and the list together.
 */
#include "catalogs/frmCat_PilotosCon.h"

#include "catalogs/frmCat_PilotosData.h"
#include "core/CatalogCalls.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"
#include "widgets/WindowParts.h"

#include <QLineEdit>

namespace despachos {

using namespace Qt::StringLiterals;

frmCat_PilotosCon::frmCat_PilotosCon()
    : CatalogConsole(
          u"frmCat_PilotosCon"_s, u"Pilotos"_s, Body::List, Listing::OnTakeOver,
          {{.heading = u"CODIGO"_s, .field = u"IDPILOTO"_s, .hidden = true}, {u"NOMBRE"_s, u"NOMBRE"_s}},
          [this] { return PilotosCalls::Drivers(tConsulta->text()); }, RecordWindow<frmCat_PilotosData>()) {
    addBanner(u"• Pilotos"_s);
    tConsulta = CapitalsBox(this, u"tConsulta"_s, 100);
    addSearchBox(tConsulta);
    addRecordButtons();
    onKey(tConsulta, Qt::Key_Return, [this] { listar(); });
    // Down leaves the box only when the list has rows to move into.
    onKey(tConsulta, Qt::Key_Down, [this] {
        if (lvData->rowCount() > 0)
            lvData->setFocus(Qt::OtherFocusReason);
    });
    onKey(lvData, Qt::Key_Escape, [this] { tConsulta->setFocus(Qt::OtherFocusReason); });
    onKey(lvData, Qt::Key_Insert, [this] { nuevo(); });
}

frmCat_PilotosCon& frmCat_PilotosCon::instance() {
    return uniqueWindow<frmCat_PilotosCon>();
}

void frmCat_PilotosCon::onOpening() {
    CatalogConsole::onOpening();
    tConsulta->clear();
    // The base opening runs first; the search box is then emptied and focused, so each opening
    // starts with a blank search.
    tConsulta->setFocus(Qt::OtherFocusReason);
}

} // namespace despachos
