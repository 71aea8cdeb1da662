/*
 * Sets up the return-reason editor: a code, a reason of at most 100 characters and an active
 * check. It loads a reason with MotivosRetornoCalls::Reason and saves it through the lambda below.
 * afterSave then relists the reasons console so the grid shows the saved reason.
 */
#include "catalogs/frmCat_MotivosRetornoData.h"

#include "catalogs/frmCat_MotivosRetornoCon.h"
#include "core/MotivosRetornoCalls.h"
#include "core/RunContext.h"

namespace despachos {

using namespace Qt::StringLiterals;
using Control = CatalogField::Control;

// As in the centre editor, the reason needs at least 4 characters with .trimmed false, and
// "Codigo" is the only field with no value of its own to save.
frmCat_MotivosRetornoData::frmCat_MotivosRetornoData()
    : CatalogEditor(
          {.name = u"frmCat_MotivosRetornoData"_s,
           .title = u"Motivos de Retorno"_s,
           .answer = SaveAnswer::ErrorText},
          {{.caption = u"Codigo:"_s, .control = Control::Code, .name = u"idMotivoRetorno"_s},
           {.caption = u"Motivo:"_s,
            .control = Control::Text,
            .name = u"MotivoRetorno"_s,
            .length = 100,
            .minimum =
                MinimumLength{.shortest = 4, .refusal = u"El motivo es Obligatorio"_s, .trimmed = false}},
           {.caption = u"Activo:"_s, .control = Control::Check, .name = u"Estado"_s}},
          {MotivosRetornoCalls::Reason, [](bool newRecord, qint64 code, const QVariantHash& values) {
               // MotivoRetorno and Estado are read by the field names declared above. newRecord
               // chooses between storing a new reason and changing the one with this code, and the
               // user comes from the run context.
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
