#include "catalogs/frmCat_MotivosRetornoData.h"

#include "catalogs/frmCat_MotivosRetornoCon.h"
#include "core/MotivosRetornoCalls.h"
#include "core/RunContext.h"

namespace despachos {

using namespace Qt::StringLiterals;
using Control = CatalogField::Control;

frmCat_MotivosRetornoData::frmCat_MotivosRetornoData()
    : CatalogEditor(
          u"frmCat_MotivosRetornoData"_s, u"Motivos de Retorno"_s, SaveAnswer::ErrorText,
          {{u"Codigo:"_s, Control::Code, u"idMotivoRetorno"_s},
           {u"Motivo:"_s, Control::Text, u"MotivoRetorno"_s, 100, {}, u"El motivo es Obligatorio"_s},
           {u"Activo:"_s, Control::Check, u"Estado"_s}},
          {MotivosRetornoCalls::Reason, [](bool newRecord, qint64 code, const QVariantHash& values) {
               return MotivosRetornoCalls::SaveReason(newRecord, code, values[u"MotivoRetorno"_s].toString(),
                                                      values[u"Estado"_s].toBool(), runContext().UserCode);
           }}) {}

frmCat_MotivosRetornoData& frmCat_MotivosRetornoData::instance() {
    return uniqueWindow<frmCat_MotivosRetornoData>();
}

void frmCat_MotivosRetornoData::afterSave() {
    frmCat_MotivosRetornoCon::instance().listar();
}

} // namespace despachos
