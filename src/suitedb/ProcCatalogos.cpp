// nuvGetPilotos, nuvSetPilotos, nuvGetVehiculos, nuvSetVehiculos, nuvGetRutas, nuvSetRutas:
// the catalogues trips draw on, and the route an invoice is delivered on.

#include "suitedb/DateText.h"
#include "suitedb/ProcedureCall.h"
#include "suitedb/ProcedureRegistry.h"
#include "suitedb/ProcedureSupport.h"
#include "suitedb/Procedures.h"

#include <cmath>
#include <optional>

namespace suitedb {

namespace {

using support::errorCode;
using support::errorText;
using support::trimmed;

// Searches match the typed text anywhere in a name, without regard to case, accents or the
// blanks around it.
constexpr const char* kMatches = "instr(normalizar(%s), normalizar(trim(?1))) > 0";

// Puts a column expression into kMatches. The typed text is always ?1, so several matches() in one
// statement share a single bound parameter.
std::string matches(const char* column) {
    char text[128];
    std::snprintf(text, sizeof text, kMatches, column);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Drivers

Result drivers(ProcedureCall& call) {
    // Built once, on the first call. Only the search text is bound, so the statement never
    // changes.
    static const std::string sql = "SELECT IdPiloto AS IDPILOTO, Nombre AS NOMBRE FROM Pilotos WHERE " +
                                   matches("Nombre") + " ORDER BY Nombre";
    // CONSULTA falls back to an empty text when the caller does not send it.
    return call.query(sql, {call.text("CONSULTA", "")});
}

// The receipt series shows as "CODE-DESCRIPTION". It is NULL both when the driver has no series
// and when CXC_TRANSACCIONES has no such code, because of the LEFT JOIN.
Result driver(ProcedureCall& call) {
    return call.query(
        "SELECT p.IdPiloto, p.Nombre, p.Direccion, p.Telefonos, p.Identificacion, p.Nacimiento, "
        "p.Licencia, p.Vencimiento, p.Estado, p.Cxc_Transaccion, "
        "CASE WHEN x.CODIGO IS NULL THEN NULL ELSE x.CODIGO || '-' || x.DESCRIPCION END AS Recibo, "
        "p.IdUsuarioCrea, p.FechaCrea, p.IdUsuarioModifica, p.FechaModifica "
        "FROM Pilotos p LEFT JOIN CXC_TRANSACCIONES x ON x.CODIGO = p.Cxc_Transaccion "
        "WHERE p.IdPiloto = ?",
        {call.integer("IDPILOTO")});
}

// 'C': what the dispatcher should know before a driver goes out; empty when nothing. Only a
// warning: the trip is stored anyway.
Result driverWarning(ProcedureCall& call) {
    const std::int64_t id = call.integer("IDPILOTO");
    // Days from the local date to the licence expiry. A licence expiring today gives 0; one that
    // expired yesterday gives -1.
    const Result rows =
        call.query("SELECT Nombre, Estado, Vencimiento, "
                   "CAST(julianday(Vencimiento) - julianday(date('now', 'localtime')) AS INTEGER) "
                   "FROM Pilotos WHERE IdPiloto = ?",
                   {id});
    // Even a missing driver comes back as warning text, not as an error code.
    if (rows.rows.empty()) {
        return errorText("El piloto " + std::to_string(id) + " no existe.");
    }
    const auto& row = rows.rows[0];
    const std::string name = toText(row[0]);
    // Any state other than 'A' is reported as inactive.
    if (toText(row[1]) != "A") {
        return errorText("El piloto " + name + " está inactivo.");
    }
    // Checked before the day count is read, because with no expiry date the computed column holds
    // no integer for std::get.
    if (std::holds_alternative<std::monostate>(row[2])) {
        return errorText("El piloto " + name +
                         " no tiene registrada la fecha de vencimiento de su licencia.");
    }
    const std::int64_t days = std::get<std::int64_t>(row[3]);
    if (days < 0) {
        return errorText("La licencia del piloto " + name + " venció el " + support::displayDate(row[2]) +
                         ".");
    }
    // Counts from 0 (expires today) through 30 warn that the licence is about to expire; 31 and
    // above pass.
    if (days <= 30) {
        return errorText("La licencia del piloto " + name + " vence el " + support::displayDate(row[2]) +
                         ".");
    }
    // MIN names the lowest printed trip whose reception is still open. It is NULL when there is
    // none, so only one trip is named even when several are pending.
    const Value pending = call.scalar("SELECT MIN(Numero) FROM Despachos WHERE IdPiloto = ? AND Impreso = 1 "
                                      "AND RecepcionCerrada = 0",
                                      {id});
    if (!std::holds_alternative<std::monostate>(pending)) {
        return errorText("El piloto " + name + " tiene pendiente de liquidar el despacho " + toText(pending) +
                         ".");
    }
    // An empty text is the "nothing to warn about" answer.
    return errorText("");
}

// 'D': the active drivers whose name holds the typed text, for the lookup.
Result activeDrivers(ProcedureCall& call) {
    // Unlike 'A', this lookup leaves out drivers whose state is not 'A'.
    static const std::string sql = "SELECT IdPiloto, Nombre FROM Pilotos WHERE Estado = 'A' AND " +
                                   matches("Nombre") + " ORDER BY Nombre";
    return call.query(sql, {call.text("Consulta", "")});
}

// A date of the driver's form: "dd-MMM-yyyy" as sent; an empty box arrives as "__-__-____".
std::optional<std::string> formDate(ProcedureCall& call, const char* name) {
    // Reads the field in the call's language; saveDriver refuses the save whenever the optional
    // comes back empty.
    return DateText::parseDate(call.text(name, ""), call.language());
}

// 'A' and 'B' of nuvSetPilotos. Name, identity and licence are required; the identity document
// is unique; both dates must be real dates (the birth date in the past); the receipt series, when
// given, must be one of kind 'R', or the one the driver already has: a series since retired does
// not keep the rest of the driver's record from being changed.
Result saveDriver(ProcedureCall& call, bool creating) {
    // Every refusal is code 1 with the message under ERRDESC; success at the end is code 0 with an
    // empty ERRDESC.
    const auto refuse = [](std::string message) { return errorCode(1, "ERRDESC", std::move(message)); };
    // A new driver uses id 0, so the duplicate-identity query, which skips IdPiloto = id, compares
    // against every driver whose id is not 0.
    const std::int64_t id = creating ? 0 : call.integer("IDPILOTO");
    if (!creating && call.query("SELECT 1 FROM Pilotos WHERE IdPiloto = ?", {id}).rows.empty()) {
        return refuse("El piloto " + std::to_string(id) + " no existe.");
    }
    const std::string name = call.text("NOMBRE", "");
    const std::string identity = call.text("IDENTIFICACION", "");
    const std::string license = call.text("LICENCIA", "");
    // Estado defaults to 'A' when the form does not send it.
    const std::string state = call.text("Estado", "A");
    // The series is trimmed before any check; when it is empty, it is stored as an empty Value
    // further down.
    const std::string receipts = trimmed(call.text("Cxc_Transaccion", ""));
    if (trimmed(name).empty()) {
        return refuse("El nombre del piloto es obligatorio.");
    }
    if (trimmed(identity).empty()) {
        return refuse("La identificación del piloto es obligatoria.");
    }
    if (trimmed(license).empty()) {
        return refuse("La licencia del piloto es obligatoria.");
    }
    const auto birth = formDate(call, "NACIMIENTO");
    // The parsed date is compared as text with the first ten characters of now(). A birth date of
    // today or later is refused.
    if (!birth || *birth >= ProcedureCall::now().substr(0, 10)) {
        return refuse("La fecha de nacimiento no es válida.");
    }
    // The expiry only has to be a real date. A past expiry is accepted here and reported later by
    // nuvGetPilotos 'C'.
    const auto expiry = formDate(call, "VENCIMIENTO");
    if (!expiry) {
        return refuse("La fecha de vencimiento de la licencia no es válida.");
    }
    if (!support::validState(state)) {
        return refuse("El estado del piloto debe ser 'A' (activo) o 'I' (inactivo).");
    }
    // When editing, a series equal to the one already stored passes even if it no longer exists as
    // kind 'R'.
    const bool kept =
        !creating &&
        !call.query("SELECT 1 FROM Pilotos WHERE IdPiloto = ? AND Cxc_Transaccion = ?", {id, receipts})
             .rows.empty();
    // An empty series skips the lookup, so a driver may have no receipt series.
    if (!receipts.empty() && !kept &&
        call.query("SELECT 1 FROM CXC_TRANSACCIONES WHERE CODIGO = ? AND TIPO2 = 'R'", {receipts})
            .rows.empty()) {
        return refuse("La serie de recibos '" + receipts + "' no existe.");
    }
    // Identities are compared trimmed and without case, so " a123 " and "A123" collide. The driver
    // being edited is excluded by its id.
    const Value twin =
        call.scalar("SELECT Nombre FROM Pilotos WHERE upper(trim(Identificacion)) = upper(trim(?)) "
                    "AND IdPiloto <> ?",
                    {identity, id});
    if (!std::holds_alternative<std::monostate>(twin)) {
        return refuse("La identificación " + trimmed(identity) + " ya está registrada para el piloto " +
                      toText(twin) + ".");
    }
    // An empty series is bound as the empty Value, the alternative read back above as
    // std::monostate, rather than as an empty text.
    const Value receiptsValue = receipts.empty() ? Value{} : Value{receipts};
    const std::string user = call.text("IdUsuario", "");
    const std::string now = ProcedureCall::now();
    // Name, identity and licence are stored as sent, untrimmed; trimming was only used for the
    // checks.
    if (creating) {
        call.run(
            "INSERT INTO Pilotos (Nombre, Direccion, Telefonos, Identificacion, Nacimiento, Licencia, "
            "Vencimiento, "
            "Estado, Cxc_Transaccion, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {name, call.text("DIRECCION", ""), call.text("TELEFONOS", ""), identity, *birth, license, *expiry,
             state, receiptsValue, user, now});
    } else {
        call.run("UPDATE Pilotos SET Nombre = ?, Direccion = ?, Telefonos = ?, Identificacion = ?, "
                 "Nacimiento = ?, "
                 "Licencia = ?, Vencimiento = ?, Estado = ?, Cxc_Transaccion = ?, IdUsuarioModifica = ?, "
                 "FechaModifica = ? WHERE IdPiloto = ?",
                 {name, call.text("DIRECCION", ""), call.text("TELEFONOS", ""), identity, *birth, license,
                  *expiry, state, receiptsValue, user, now, id});
    }
    return errorCode(0, "ERRDESC", "");
}

// ---------------------------------------------------------------------------------------------
// Vehicles

Result vehicles(ProcedureCall& call) {
    // Returns every vehicle, with no search text and no filter on state.
    return call.query("SELECT IdVehiculo AS IDVEHICULO, Marca AS MARCA, Modelo AS MODELO, Placa AS PLACA "
                      "FROM Vehiculos ORDER BY Marca, Placa");
}

Result vehicle(ProcedureCall& call) {
    return call.query(
        "SELECT IdVehiculo, Marca, Modelo, Chasis, Motor, Capacidad, Peso, Placa, Propietario, Estado, "
        "IdUsuarioCrea, FechaCrea, IdUsuarioModifica, FechaModifica FROM Vehiculos WHERE IdVehiculo = ?",
        {call.integer("IDVEHICULO")});
}

// 'C': the active vehicles whose plate or make holds the typed text, for the lookup.
Result activeVehicles(ProcedureCall& call) {
    // Plate and make are both matched against the same ?1, so one Consulta value searches both.
    static const std::string sql =
        std::string("SELECT v.IdVehiculo AS IdVehiculo, ") + support::kVehicleText +
        " AS Vehiculo FROM Vehiculos v WHERE v.Estado = 'A' AND (" + matches("v.Placa") + " OR " +
        matches("v.Marca") + ") ORDER BY v.Marca, v.Placa";
    return call.query(sql, {call.text("Consulta", "")});
}

// Plates compare without blanks, dashes or case: "C-458BKT" and "c 458bkt" are one plate.
constexpr const char* kPlateKey = "replace(replace(upper(trim(%s)), ' ', ''), '-', '')";

// Used on both sides of a comparison, with the column name and with "?", so the stored plate and
// the sent plate are normalised the same way.
std::string plateKey(const char* expression) {
    char text[128];
    std::snprintf(text, sizeof text, kPlateKey, expression);
    return text;
}

// 'A' and 'B' of nuvSetVehiculos: make and plate are required, a plate belongs to one vehicle,
// capacity and weight cannot be negative.
Result saveVehicle(ProcedureCall& call, bool creating) {
    const auto refuse = [](std::string message) { return errorCode(1, "ERRDESC", std::move(message)); };
    const std::int64_t id = creating ? 0 : call.integer("IDVEHICULO");
    if (!creating && call.query("SELECT 1 FROM Vehiculos WHERE IdVehiculo = ?", {id}).rows.empty()) {
        return refuse("El vehículo " + std::to_string(id) + " no existe.");
    }
    const std::string make = call.text("MARCA", "");
    const std::string plate = call.text("PLACA", "");
    const std::string state = call.text("Estado", "A");
    // Model, capacity and weight default to 0 when absent; 0 passes every range check below.
    const double model = call.decimal("MODELO", 0);
    const double capacity = call.decimal("CAPACIDAD", 0);
    const double weight = call.decimal("PESO", 0);
    if (trimmed(make).empty()) {
        return refuse("La marca del vehículo es obligatoria.");
    }
    if (trimmed(plate).empty()) {
        return refuse("La placa del vehículo es obligatoria.");
    }
    // The model may arrive as a decimal. It is rounded later with llround, so 2019.6 is stored as
    // 2020.
    if (model < 0 || model > 9999) {
        return refuse("El modelo del vehículo no es válido.");
    }
    if (capacity < 0 || weight < 0) {
        return refuse("La capacidad y el peso del vehículo no pueden ser negativos.");
    }
    if (!support::validState(state)) {
        return refuse("El estado del vehículo debe ser 'A' (activo) o 'I' (inactivo).");
    }
    // Returns the make of another vehicle, excluded by id, whose normalised plate equals the sent
    // one. For a new vehicle, id 0 means no vehicle is skipped unless one has id 0.
    static const std::string twinSql = "SELECT Marca FROM Vehiculos WHERE " + plateKey("Placa") + " = " +
                                       plateKey("?") + " AND IdVehiculo <> ?";
    const Value twin = call.scalar(twinSql, {plate, id});
    if (!std::holds_alternative<std::monostate>(twin)) {
        return refuse("Ya existe un vehículo con la placa " + trimmed(plate) + " (" + toText(twin) + ").");
    }
    const std::string user = call.text("IdUsuario", "");
    const std::string now = ProcedureCall::now();
    // One list serves both INSERT and UPDATE, in the same column order. In the UPDATE, user fills
    // IdUsuarioModifica and now fills FechaModifica.
    const std::vector<Value> values = {make,
                                       std::int64_t{std::llround(model)},
                                       call.text("CHASIS", ""),
                                       call.text("MOTOR", ""),
                                       capacity,
                                       weight,
                                       plate,
                                       call.text("PROPIETARIO", ""),
                                       state,
                                       user,
                                       now};
    if (creating) {
        call.run("INSERT INTO Vehiculos (Marca, Modelo, Chasis, Motor, Capacidad, Peso, Placa, Propietario, "
                 "Estado, "
                 "IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 values);
    } else {
        // The id is appended as the twelfth value for the WHERE clause; reordering the list would
        // shift every column.
        std::vector<Value> withId = values;
        withId.push_back(id);
        call.run(
            "UPDATE Vehiculos SET Marca = ?, Modelo = ?, Chasis = ?, Motor = ?, Capacidad = ?, Peso = ?, "
            "Placa = ?, Propietario = ?, Estado = ?, IdUsuarioModifica = ?, FechaModifica = ? "
            "WHERE IdVehiculo = ?",
            withId);
    }
    return errorCode(0, "ERRDESC", "");
}

// ---------------------------------------------------------------------------------------------
// Routes

Result routes(ProcedureCall& call) {
    // A route matches when the text appears in its name or in its detail; both matches() use the
    // single bound ?1.
    static const std::string sql = "SELECT IdRuta AS IDRUTA, Ruta AS RUTA, IdUsuarioCrea AS IDUSUARIOCREA, "
                                   "FechaCrea AS FECHACREA, IdUsuarioModifica AS IDUSUARIOMODIFICA, "
                                   "FechaModifica AS FECHAMODIFICA FROM Rutas WHERE " +
                                   matches("Ruta") + " OR " + matches("Detalle") + " ORDER BY Ruta";
    return call.query(sql, {call.text("CONSULTA", "")});
}

Result route(ProcedureCall& call) {
    return call.query("SELECT Ruta AS RUTA, Detalle AS DETALLE FROM Rutas WHERE IdRuta = ?",
                      {call.integer("IDRUTA")});
}

Result allRoutes(ProcedureCall& call) {
    // Ignores CONSULTA and lists every route.
    return call.query("SELECT IdRuta, Ruta, Detalle FROM Rutas ORDER BY Ruta");
}

// 'A' and 'B' of nuvSetRutas: a route needs a name no other route has.
Result saveRoute(ProcedureCall& call, bool creating) {
    // Routes answer under ERRMSG, not ERRDESC as drivers and vehicles do; the success answer at
    // the end uses the same key.
    const auto refuse = [](std::string message) { return errorCode(1, "ERRMSG", std::move(message)); };
    const std::int64_t id = creating ? 0 : call.integer("IDRUTA");
    if (!creating && call.query("SELECT 1 FROM Rutas WHERE IdRuta = ?", {id}).rows.empty()) {
        return refuse("La ruta " + std::to_string(id) + " no existe.");
    }
    const std::string name = call.text("RUTA", "");
    if (trimmed(name).empty()) {
        return refuse("El nombre de la ruta es obligatorio.");
    }
    // Receives the table, key and name columns along with the route's own id; a true answer
    // refuses the save.
    if (support::nameTaken(call, "Rutas", "IdRuta", "Ruta", name, id)) {
        return refuse("Ya existe la ruta '" + trimmed(name) + "'.");
    }
    // This is IDUSUARIO in capitals, as nuvSetRutas registers it, unlike the IdUsuario of drivers
    // and vehicles.
    const std::string user = call.text("IDUSUARIO", "");
    const std::string now = ProcedureCall::now();
    if (creating) {
        call.run("INSERT INTO Rutas (Ruta, Detalle, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?)",
                 {name, call.text("DETALLE", ""), user, now});
    } else {
        call.run("UPDATE Rutas SET Ruta = ?, Detalle = ?, IdUsuarioModifica = ?, FechaModifica = ? WHERE "
                 "IdRuta = ?",
                 {name, call.text("DETALLE", ""), user, now, id});
    }
    return errorCode(0, "ERRMSG", "");
}

// 'C': the route an invoice is to be delivered on. Pickup invoices take no route, and a
// delivered invoice keeps the one it was delivered on.
Result assignRoute(ProcedureCall& call) {
    // Read with no default; option 'C' lists SERIE, NUMERO and IDRUTA as the names it needs.
    const std::string serie = call.text("SERIE");
    const std::int64_t numero = call.integer("NUMERO");
    const std::int64_t id = call.integer("IDRUTA");
    const std::string name = support::invoiceName(serie, numero);
    const Result invoice =
        call.query("SELECT RequiereRuta FROM Facturas WHERE Serie = ? AND Numero = ?", {serie, numero});
    if (invoice.rows.empty()) {
        return errorText("La factura " + name + " no existe.");
    }
    // A RequiereRuta of 0 marks an invoice the customer collects at the warehouse.
    if (std::get<std::int64_t>(invoice.rows[0][0]) == 0) {
        return errorText("La factura " + name + " la recoge el cliente en bodega; no lleva ruta.");
    }
    if (call.query("SELECT 1 FROM Rutas WHERE IdRuta = ?", {id}).rows.empty()) {
        return errorText("La ruta " + std::to_string(id) + " no existe.");
    }
    // Only a trip line in state 'E' blocks the change. Lines that are pending ('P') or returned
    // ('R') leave the route open to change.
    if (!call.query("SELECT 1 FROM DespachosDetalle WHERE Serie = ? AND NumeroF = ? AND Estado = 'E'",
                    {serie, numero})
             .rows.empty()) {
        return errorText("La factura " + name + " ya fue entregada.");
    }
    // Only the invoice's own route changes; trips that already carry the invoice are not touched.
    call.run("UPDATE Facturas SET IdRuta = ?, IdUsuarioModifica = ?, FechaModifica = ? WHERE Serie = ? AND "
             "Numero = ?",
             {id, call.text("IDUSUARIO", ""), ProcedureCall::now(), serie, numero});
    // An empty text means the route was assigned.
    return errorText("");
}

} // namespace

// Each procedure is registered with the parameters it accepts, and each option letter is paired
// with the names it needs and its handler.
void registerCatalogos(ProcedureRegistry& registry) {
    registry.add("nuvGetPilotos", {{"CONSULTA"}, {"IDPILOTO", ParamType::Integer}})
        .option("A", {}, drivers)
        .option("B", {"IDPILOTO"}, driver)
        .option("C", {"IDPILOTO"}, driverWarning)
        .option("D", {}, activeDrivers);

    // Names must match, case included, those saveDriver reads: IdUsuario, Cxc_Transaccion and
    // Estado are in mixed case.
    const std::vector<ParamSpec> driverFields = {{"IDPILOTO", ParamType::Integer},
                                                 {"NOMBRE"},
                                                 {"DIRECCION"},
                                                 {"TELEFONOS"},
                                                 {"IDENTIFICACION"},
                                                 {"NACIMIENTO"},
                                                 {"LICENCIA"},
                                                 {"VENCIMIENTO"},
                                                 {"IdUsuario"},
                                                 {"Cxc_Transaccion"},
                                                 {"Estado"}};
    // Creating ('A') does not need IDPILOTO, because saveDriver uses id 0 when creating.
    registry.add("nuvSetPilotos", driverFields)
        .option("A", {"NOMBRE"}, [](ProcedureCall& call) { return saveDriver(call, true); })
        .option("B", {"IDPILOTO", "NOMBRE"}, [](ProcedureCall& call) { return saveDriver(call, false); });

    registry.add("nuvGetVehiculos", {{"IDVEHICULO", ParamType::Integer}, {"Consulta"}})
        .option("A", {}, vehicles)
        .option("B", {"IDVEHICULO"}, vehicle)
        .option("C", {}, activeVehicles);

    // MODELO, CAPACIDAD and PESO are declared Decimal to match the call.decimal reads in
    // saveVehicle.
    registry
        .add("nuvSetVehiculos", {{"IDVEHICULO", ParamType::Integer},
                                 {"MARCA"},
                                 {"MODELO", ParamType::Decimal},
                                 {"CHASIS"},
                                 {"MOTOR"},
                                 {"CAPACIDAD", ParamType::Decimal},
                                 {"PESO", ParamType::Decimal},
                                 {"PLACA"},
                                 {"PROPIETARIO"},
                                 {"IdUsuario"},
                                 {"Estado"}})
        .option("A", {"MARCA", "PLACA"}, [](ProcedureCall& call) { return saveVehicle(call, true); })
        .option("B", {"IDVEHICULO", "MARCA", "PLACA"},
                [](ProcedureCall& call) { return saveVehicle(call, false); });

    // Option 'C' needs no parameter, since allRoutes reads none.
    registry.add("nuvGetRutas", {{"CONSULTA"}, {"IDRUTA", ParamType::Integer}})
        .option("A", {}, routes)
        .option("B", {"IDRUTA"}, route)
        .option("C", {}, allRoutes);

    // SERIE and NUMERO are used only by option 'C', assignRoute; 'A' and 'B' read RUTA, DETALLE,
    // IDRUTA and IDUSUARIO.
    registry
        .add("nuvSetRutas", {{"IDRUTA", ParamType::Integer},
                             {"RUTA"},
                             {"DETALLE"},
                             {"IDUSUARIO"},
                             {"SERIE"},
                             {"NUMERO", ParamType::Integer}})
        .option("A", {"RUTA"}, [](ProcedureCall& call) { return saveRoute(call, true); })
        .option("B", {"IDRUTA", "RUTA"}, [](ProcedureCall& call) { return saveRoute(call, false); })
        .option("C", {"SERIE", "NUMERO", "IDRUTA"}, assignRoute);
}

} // namespace suitedb
