#include "catalogs/frmCat_CDData.h"

#include "catalogs/frmCat_CDCon.h"
#include "core/CatalogCalls.h"
#include "core/RunContext.h"

namespace despachos {

using namespace Qt::StringLiterals;
using Control = CatalogField::Control;

frmCat_CDData::frmCat_CDData()
    : CatalogEditor(
          u"frmCat_CDData"_s, u"Centro de Despacho"_s, SaveAnswer::ErrorText,
          {{u"Codigo:"_s, Control::Code, u"idCD"_s},
           {u"Nombre:"_s, Control::Text, u"CentroDespacho"_s, 100, {}, u"El Nombre es Obligatorio"_s},
           {u"Activo:"_s, Control::Check, u"Estado"_s}},
          {DespachosCDCalls::Centre, [](bool newRecord, qint64 code, const QVariantHash& values) {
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
