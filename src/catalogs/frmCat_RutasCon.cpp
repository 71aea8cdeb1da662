/*
 * Builds the route console: a plain search box, not capitals, whose text feeds
 * RutasCalls::SearchRoutes. The list shows each route with IDRUTA hidden, plus the creating and
 * changing users and their dates. Record buttons open frmCat_RutasData, with one extra Clientes
 * button.
 */
#include "catalogs/frmCat_RutasCon.h"

#include "catalogs/frmCat_RutasData.h"
#include "core/CatalogCalls.h"
#include "widgets/KeyFilters.h"

#include <QLineEdit>

namespace despachos {

using namespace Qt::StringLiterals;

namespace {

// One display format shared by both date columns.
const QString Time = u"dd-MMM-yyyy HH:MM:SS AMPM"_s;

} // namespace

frmCat_RutasCon::frmCat_RutasCon()
    : CatalogConsole(
          u"frmCat_RutasCon"_s, u"Catalogo de Rutas"_s, Body::List, Listing::OnTakeOver,
          {{.heading = u"IdRuta"_s, .field = u"IDRUTA"_s, .hidden = true},
           {u"Ruta"_s, u"RUTA"_s},
           {u"Creada Por"_s, u"IDUSUARIOCREA"_s},
           {u"Fecha"_s, u"FECHACREA"_s, 0, Time},
           {u"Modificada Por"_s, u"IDUSUARIOMODIFICA"_s},
           {u"Fecha"_s, u"FECHAMODIFICA"_s, 0, Time}},
          [this] { return RutasCalls::SearchRoutes(Consulta->text()); }, RecordWindow<frmCat_RutasData>()) {
    addBanner(u"• Rutas"_s);
    Consulta = new QLineEdit(this);
    Consulta->setObjectName(u"Consulta"_s);
    Consulta->setMaxLength(100);
    addSearchBox(Consulta);
    // The customers of a route are kept elsewhere.
    addRecordButtons({{.caption = u"Clientes"_s, .name = u"cDirecciones"_s}});
    // Only Return searches; typing alone does not relist.
    onKey(Consulta, Qt::Key_Return, [this] { listar(); });
}

frmCat_RutasCon& frmCat_RutasCon::instance() {
    return uniqueWindow<frmCat_RutasCon>();
}

} // namespace despachos
