/*
 * Sets up the driver editor from field descriptions: a generated code, capitals texts, two dates,
 * an active check and a receipt-series choice. The editor loads a driver with PilotosCalls::Driver
 * and hands the field values, keyed by name, to save. save fills a DriverRecord for SaveDriver, so
 * the names used here must match the keys save reads.
 */
#include "catalogs/frmCat_PilotosData.h"

#include "core/CatalogCalls.h"
#include "core/RunContext.h"

namespace despachos {

using namespace Qt::StringLiterals;
using Control = CatalogField::Control;

namespace {

// A text typed in capitals; one with a refusal needs more than five characters besides the spaces
// at its ends.
CatalogField capitals(const QString& caption, const QString& name, int length, const QString& refusal = {}) {
    std::optional<MinimumLength> minimum;
    // Without a refusal there is no minimum, so the field may stay empty; only TELEFONOS is built
    // that way below.
    if (!refusal.isEmpty())
        minimum = MinimumLength{.shortest = 6, .refusal = refusal};
    return {.caption = caption,
            .control = Control::Text,
            .name = name,
            .length = length,
            .keyRule = KeyRule::UpperCase,
            .minimum = minimum};
}

// Dates come through toDate and the flag through toBool. The record code comes from the editor,
// not from the values, and the user comes from the run context.
QString save(bool newRecord, qint64 code, const QVariantHash& values) {
    return PilotosCalls::SaveDriver(newRecord, {.idPiloto = code,
                                                .nombre = values[u"Nombre"_s].toString(),
                                                .direccion = values[u"Direccion"_s].toString(),
                                                .telefonos = values[u"Telefonos"_s].toString(),
                                                .identificacion = values[u"Identificacion"_s].toString(),
                                                .nacimiento = values[u"Nacimiento"_s].toDate(),
                                                .licencia = values[u"Licencia"_s].toString(),
                                                .vencimiento = values[u"Vencimiento"_s].toDate(),
                                                .idUsuario = runContext().UserCode,
                                                .cxcTransaccion = values[u"Cxc_Transaccion"_s].toString(),
                                                .activo = values[u"Estado"_s].toBool()});
}

} // namespace

// The code field shows "Auto..." while cleared, and the active check starts as "A". Name, address,
// identity and licence each need at least 6 characters. Only the birth date has checkedOnLeaving
// set. The receipt-series choice is filled from ReceiptSeries, showing Descripcion and keeping
// Codigo, and takes its record value from the Recibo column.
frmCat_PilotosData::frmCat_PilotosData()
    : CatalogEditor(
          {.name = u"frmCat_PilotosData"_s,
           .title = u"Pilotos - Datos Generales"_s,
           .answer = SaveAnswer::ErrorDesc,
           .banner = u"• Pilotos"_s,
           .formNavigation = true,
           .refusal = Refusal::ErrorInField,
           .minimumWidth = 560,
           .anotherQuestion = u"REGISTRO INGRESADO EXITOSAMENTE, DESEA AGREGAR OTRO?"_s},
          {{.caption = u"CODIGO:"_s,
            .control = Control::Code,
            .name = u"IdPiloto"_s,
            .cleared = u"Auto..."_s},
           capitals(u"NOMBRE:"_s, u"Nombre"_s, 100, u"INGRESE UN NOMBRE VALIDO"_s),
           capitals(u"DIRECCION:"_s, u"Direccion"_s, 100, u"INGRESE UNA DIRECCION VALIDA"_s),
           capitals(u"TELEFONOS:"_s, u"Telefonos"_s, 100),
           capitals(u"IDENTIDAD:"_s, u"Identificacion"_s, 50, u"INGRESE UNA IDENTIFICACION VALIDA"_s),
           {.caption = u"FECHA DE NACIMIENTO:"_s,
            .control = Control::Date,
            .name = u"Nacimiento"_s,
            .checkedOnLeaving = true},
           capitals(u"LICENCIA:"_s, u"Licencia"_s, 50, u"INGRESE UNA LICENCIA VALIDA"_s),
           {.caption = u"FECHA DE VENCIMIENTO:"_s, .control = Control::Date, .name = u"Vencimiento"_s},
           {.caption = u"ACTIVO:"_s, .control = Control::Check, .name = u"Estado"_s, .cleared = u"A"_s},
           {.caption = u"SERIE DE RECIBOS:"_s,
            .control = Control::Choice,
            .name = u"Cxc_Transaccion"_s,
            .choices = CatalogChoices{.call = PilotosCalls::ReceiptSeries,
                                      .shown = u"Descripcion"_s,
                                      .key = u"Codigo"_s,
                                      .recordShown = u"Recibo"_s}}},
          {PilotosCalls::Driver, save}) {}

frmCat_PilotosData& frmCat_PilotosData::instance() {
    return uniqueWindow<frmCat_PilotosData>();
}

} // namespace despachos
