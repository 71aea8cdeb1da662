/*
 * Sets up the distribution-centre editor: a code, a name of at most 100 characters and an active
 * check. The editor loads a centre through DespachosCDCalls::Centre and saves it through the
 * lambda below. After a save, afterSave relists the centres console so its grid shows the change.
 */
#include "catalogs/frmCat_CDData.h"

#include "catalogs/frmCat_CDCon.h"
#include "core/CatalogCalls.h"
#include "core/RunContext.h"

namespace despachos {

using namespace Qt::StringLiterals;
using Control = CatalogField::Control;

frmCat_CDData::frmCat_CDData()
    : CatalogEditor(
          {.name = u"frmCat_CDData"_s, .title = u"Centro de Despacho"_s, .answer = SaveAnswer::ErrorText},
          {{.caption = u"Codigo:"_s, .control = Control::Code, .name = u"idCD"_s},
           {.caption = u"Nombre:"_s,
            .control = Control::Text,
            .name = u"CentroDespacho"_s,
            .length = 100,
            .minimum =
                MinimumLength{.shortest = 4, .refusal = u"El Nombre es Obligatorio"_s, .trimmed = false}},
           {.caption = u"Activo:"_s, .control = Control::Check, .name = u"Estado"_s}},
          {DespachosCDCalls::Centre, [](bool newRecord, qint64 code, const QVariantHash& values) {
               // The values are read by the field names declared above, so renaming a field there
               // means renaming it here too. newRecord picks option '01' or '02' in SaveCentre,
               // and the saving user comes from the run context rather than from any field.
               return DespachosCDCalls::SaveCentre(newRecord, code, values[u"CentroDespacho"_s].toString(),
                                                   values[u"Estado"_s].toBool(), runContext().UserCode);
           }}) {}

frmCat_CDData& frmCat_CDData::instance() {
    return uniqueWindow<frmCat_CDData>();
}

void frmCat_CDData::afterSave() {
    frmCat_CDCon::instance().listar();
}

} // namespace despachos
