/*
 * Sets up the route editor with just a name (at most 50 characters, at least 3) and a multi-line
 * detail. There is no code field, so the route's code reaches the save lambda only from the
 * editor.
 */
#include "catalogs/frmCat_RutasData.h"

#include "core/CatalogCalls.h"
#include "core/RunContext.h"

namespace despachos {

using namespace Qt::StringLiterals;
using Control = CatalogField::Control;

frmCat_RutasData::frmCat_RutasData()
    : CatalogEditor(
          {.name = u"frmCat_RutasData"_s,
           .title = u"Informacion General"_s,
           .answer = SaveAnswer::ErrorMsg,
           .audit = false,
           .selectOnFocus = false,
           .minimumWidth = 480},
          {{.caption = u"Nombre:"_s,
            .control = Control::Text,
            .name = u"Ruta"_s,
            .length = 50,
            .minimum = MinimumLength{.shortest = 3, .refusal = u"Debe ingresar un nombre de ruta"_s}},
           {.caption = u"Ruta:"_s, .control = Control::Lines, .name = u"Detalle"_s}},
          {RutasCalls::Route, [](bool newRecord, qint64 code, const QVariantHash& values) {
               // newRecord picks option 'A' or 'B' in SaveRoute, and idRuta is used only when
               // changing a route.
               return RutasCalls::SaveRoute(newRecord, code, values[u"Ruta"_s].toString(),
                                            values[u"Detalle"_s].toString(), runContext().UserCode);
           }}) {}

frmCat_RutasData& frmCat_RutasData::instance() {
    return uniqueWindow<frmCat_RutasData>();
}

} // namespace despachos
