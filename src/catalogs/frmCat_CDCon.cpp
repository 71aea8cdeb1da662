/*
 * Lists the distribution centres in a grid console filled on opening. "Nuevo" and "Modificar" go
 * to the one frmCat_CDData through RecordWindow, and "Series Facturas" opens the invoice series
 * window for the selected centre.
 */
#include "catalogs/frmCat_CDCon.h"

#include "catalogs/frmCat_CDData.h"
#include "catalogs/frmCat_CDSeries.h"
#include "core/CatalogCalls.h"

namespace despachos {

using namespace Qt::StringLiterals;

frmCat_CDCon::frmCat_CDCon()
    : CatalogConsole(
          u"frmCat_CDCon"_s, u"Centros de Despacho"_s, Body::Grid, Listing::OnOpening,
          {{u"Codigo"_s, u"IdCD"_s},
           {u"Centro de Despacho"_s, u"CentroDespacho"_s},
           {u"Estado"_s, u"Estado"_s}},
          [] { return DespachosCDCalls::Centres(); }, RecordWindow<frmCat_CDData>()) {
    // addRecordToolbar puts "Series Facturas" (SF) after N, M and E and before "Salir".
    addRecordToolbar({{u"Series Facturas"_s, u"SF"_s, {}, [this] { series(); }}});
}

frmCat_CDCon& frmCat_CDCon::instance() {
    return uniqueWindow<frmCat_CDCon>();
}

void frmCat_CDCon::series() {
    const std::optional<qint64> code = selectedId();
    // As in modificar, a row without a whole-number code opens nothing.
    if (!code)
        return;
    frmCat_CDSeries& window = frmCat_CDSeries::instance();
    // The series window gets its centre before openChild, so it opens already set to that centre:
    // the code and the row's text in column 1.
    window.setCentre(*code, selectedText(1));
    openChild(&window);
}

} // namespace despachos
