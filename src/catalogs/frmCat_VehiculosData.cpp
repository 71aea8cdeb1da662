/*
 * Sets up the vehicle editor from field descriptions built by two helpers, text and quantity. The
 * editor loads a vehicle with VehiculosCalls::Vehicle and hands the field values, keyed by name,
 * to save, which fills a VehicleRecord for SaveVehicle. Model, capacity and weight become numbers
 * on the way to the record; the rest stay text.
 */
#include "catalogs/frmCat_VehiculosData.h"

#include "core/CatalogCalls.h"
#include "core/Routines.h"
#include "core/RunContext.h"

namespace despachos {

using namespace Qt::StringLiterals;
using Control = CatalogField::Control;

namespace {

CatalogField text(const QString& caption, const QString& name, int length, std::optional<KeyRule> rule,
                  const MinimumLength& minimum = {}) {
    // A MinimumLength with an empty refusal, which is the default, means no minimum at all, so
    // such a field may be left empty.
    return {.caption = caption,
            .control = Control::Text,
            .name = name,
            .length = length,
            .keyRule = rule,
            .minimum = minimum.refusal.isEmpty() ? std::nullopt : std::optional(minimum)};
}

// A quantity: 0 in a new vehicle, shown with five decimals.
CatalogField quantity(const QString& caption, const QString& name, std::optional<KeyRule> rule,
                      const QString& unit) {
    // Every quantity takes at most 20 characters and shows its unit. Only the key rule differs:
    // capacity takes DigitsSinglePoint, while weight is given none.
    return {.caption = caption,
            .control = Control::Number,
            .name = name,
            .length = 20,
            .keyRule = rule,
            .cleared = u"0.00000"_s,
            .unit = unit,
            .format = u"##,##0.00000"_s};
}

QString save(bool newRecord, qint64 code, const QVariantHash& values) {
    // ToNumber turns the typed model, capacity and weight into the doubles that VehicleRecord
    // holds.
    return VehiculosCalls::SaveVehicle(newRecord, {.idVehiculo = code,
                                                   .marca = values[u"Marca"_s].toString(),
                                                   .modelo = ToNumber(values[u"Modelo"_s]),
                                                   .chasis = values[u"Chasis"_s].toString(),
                                                   .motor = values[u"Motor"_s].toString(),
                                                   .capacidad = ToNumber(values[u"Capacidad"_s]),
                                                   .peso = ToNumber(values[u"Peso"_s]),
                                                   .placa = values[u"Placa"_s].toString(),
                                                   .propietario = values[u"Propietario"_s].toString(),
                                                   .idUsuario = runContext().UserCode,
                                                   .activo = values[u"Estado"_s].toBool()});
}

} // namespace

// Model is at most 4 digits and may stay empty. Brand needs at least 4 characters and plate at
// least 6, each with its own refusal. Chassis, engine and owner may stay empty, and the active
// check starts as "A".
frmCat_VehiculosData::frmCat_VehiculosData()
    : CatalogEditor(
          {.name = u"frmCat_VehiculosData"_s,
           .title = u"Informacion General"_s,
           .answer = SaveAnswer::ErrorDesc,
           .banner = u"• Vehiculos"_s,
           .formNavigation = true,
           .refusal = Refusal::ErrorInField,
           .minimumWidth = 560,
           .anotherQuestion = u"REGISTRO INGRESADO EXITOSAMENTE, DESEA INGRESAR OTRO?"_s,
           .questionIcon = MessageIcon::Question},
          {{.caption = u"CODIGO:"_s, .control = Control::Code, .name = u"IdVehiculo"_s},
           text(u"MARCA:"_s, u"Marca"_s, 50, KeyRule::UpperCase, {4, u"INGRESE UNA MARCA VALIDA"_s}),
           text(u"MODELO:"_s, u"Modelo"_s, 4, KeyRule::Digits),
           text(u"No. CHASIS:"_s, u"Chasis"_s, 50, KeyRule::UpperCase),
           text(u"No. MOTOR:"_s, u"Motor"_s, 50, KeyRule::UpperCase),
           quantity(u"CAPACIDAD:"_s, u"Capacidad"_s, KeyRule::DigitsSinglePoint, u"Metros Cúbicos"_s),
           quantity(u"PESO:"_s, u"Peso"_s, std::nullopt, u"Kilogramos"_s),
           text(u"PLACA:"_s, u"Placa"_s, 50, KeyRule::UpperCase, {6, u"INGRESE UNA PLACA VALIDA"_s}),
           text(u"PROPIETARIO:"_s, u"Propietario"_s, 100, KeyRule::UpperCase),
           {.caption = u"ACTIVO:"_s, .control = Control::Check, .name = u"Estado"_s, .cleared = u"A"_s}},
          {VehiculosCalls::Vehicle, save}) {}

frmCat_VehiculosData& frmCat_VehiculosData::instance() {
    return uniqueWindow<frmCat_VehiculosData>();
}

} // namespace despachos
