/*
 * Builds the vehicles console: brand, model and plate from VehiculosCalls::Vehicles, with the code
 * in a hidden column, and record buttons that open frmCat_VehiculosData. There is no search box,
 * so every vehicle is listed.
 */
#include "catalogs/frmCat_VehiculosCon.h"

#include "catalogs/frmCat_VehiculosData.h"
#include "core/CatalogCalls.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"

namespace despachos {

using namespace Qt::StringLiterals;

frmCat_VehiculosCon::frmCat_VehiculosCon()
    : CatalogConsole(
          u"frmCat_VehiculosCon"_s, u"Vehiculos"_s, Body::List, Listing::OnTakeOver,
          {{.heading = u"CODIGO"_s, .field = u"IDVEHICULO"_s, .hidden = true},
           {u"MARCA"_s, u"MARCA"_s},
           {u"MODELO"_s, u"MODELO"_s},
           {u"PLACA"_s, u"PLACA"_s}},
          [] { return VehiculosCalls::Vehicles(); }, RecordWindow<frmCat_VehiculosData>()) {
    addBanner(u"• Vehiculos"_s);
    addRecordButtons();
    // Insert in the list opens a new vehicle, as the record buttons do.
    onKey(lvData, Qt::Key_Insert, [this] { nuevo(); });
}

frmCat_VehiculosCon& frmCat_VehiculosCon::instance() {
    return uniqueWindow<frmCat_VehiculosCon>();
}

} // namespace despachos
