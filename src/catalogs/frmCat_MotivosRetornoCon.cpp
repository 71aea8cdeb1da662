/*
 * Builds the return-reason console. Its grid lists every reason from MotivosRetornoCalls::Reasons
 * as soon as it opens (Listing::OnOpening) and keeps each IdMotivoRetorno in a hidden first
 * column. The record toolbar added in the body opens frmCat_MotivosRetornoData.
 */
#include "catalogs/frmCat_MotivosRetornoCon.h"

#include "catalogs/frmCat_MotivosRetornoData.h"
#include "core/MotivosRetornoCalls.h"

namespace despachos {

using namespace Qt::StringLiterals;

frmCat_MotivosRetornoCon::frmCat_MotivosRetornoCon()
    : CatalogConsole(
          u"frmCat_MotivosRetornoCon"_s, u"Motivos de Retorno"_s, Body::Grid, Listing::OnOpening,
          {{.heading = u"Codigo"_s, .field = u"IdMotivoRetorno"_s, .hidden = true},
           {u"Motivo de Retorno"_s, u"MotivoRetorno"_s},
           {u"Estado"_s, u"Estado"_s}},
          [] { return MotivosRetornoCalls::Reasons(); }, RecordWindow<frmCat_MotivosRetornoData>()) {
    addRecordToolbar();
}

frmCat_MotivosRetornoCon& frmCat_MotivosRetornoCon::instance() {
    return uniqueWindow<frmCat_MotivosRetornoCon>();
}

} // namespace despachos
