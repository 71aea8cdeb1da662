// nuvGetDespachos, nuvSetDespachos: the life of a trip (preparation, printing, the vehicle
// checklist, reception and settlement), the invoices pending delivery and customer pickups.

#include "suitedb/ProcedureCall.h"
#include "suitedb/ProcedureRegistry.h"
#include "suitedb/ProcedureSupport.h"
#include "suitedb/Procedures.h"

#include <optional>

namespace suitedb {

namespace {

using support::invoiceName;
using support::kVehicleText;

// ---------------------------------------------------------------------------------------------
// Trips and invoices as the rules see them.

struct Trip {
    std::int64_t numero = 0;
    bool printed = false;
    bool closed = false;
};

std::optional<Trip> findTrip(ProcedureCall& call, std::int64_t numero) {
    const Result rows =
        call.query("SELECT Impreso, RecepcionCerrada FROM Despachos WHERE Numero = ?", {numero});
    if (rows.rows.empty()) {
        return std::nullopt;
    }
    return Trip{numero, std::get<std::int64_t>(rows.rows[0][0]) != 0,
                std::get<std::int64_t>(rows.rows[0][1]) != 0};
}

Trip requireTrip(ProcedureCall& call, std::int64_t numero) {
    const auto trip = findTrip(call, numero);
    if (!trip) {
        throw Error("El despacho " + std::to_string(numero) + " no existe.");
    }
    return *trip;
}

// A printed trip is out of the warehouse: it refuses additions, removals, moves and deletion.
Trip requireOpenTrip(ProcedureCall& call, std::int64_t numero) {
    const Trip trip = requireTrip(call, numero);
    if (trip.printed) {
        throw Error("El despacho " + std::to_string(numero) + " ya fue impreso y no admite cambios.");
    }
    return trip;
}

// Deliveries and returns are recorded while the trip is out on the road: printed, and its
// reception not closed yet.
void requireReceptionOpen(const Trip& trip) {
    if (!trip.printed) {
        throw Error("El despacho " + std::to_string(trip.numero) +
                    " no ha sido impreso; aún no ha salido a ruta.");
    }
    if (trip.closed) {
        throw Error("La recepción del despacho " + std::to_string(trip.numero) +
                    " ya fue cerrada y no admite cambios.");
    }
}

void touchTrip(ProcedureCall& call, std::int64_t numero) {
    call.run("UPDATE Despachos SET FechaModifica = ? WHERE Numero = ?", {ProcedureCall::now(), numero});
}

// ---------------------------------------------------------------------------------------------
// nuvGetDespachos

// The colour of a pending invoice tells how many invoices its customer has pending delivery:
// 1 white, 2 light yellow (255,255,192), 3 light green (192,255,192), 4 light blue
// (192,192,255), more than 4 light orange (255,224,192); integers with red in the low byte. The
// invoices counted are those some centre lists (of a series that belongs to a centre). Counted
// once per customer, before the rows are joined: a count per row would go over a customer's
// invoices again for each of them.
constexpr const char* kPendingCount =
    "WITH PendientesCliente AS (SELECT x.IdCliente AS IdCliente, COUNT(*) AS Cuenta FROM Facturas x "
    "WHERE x.Pendiente = 1 AND x.Serie IN (SELECT y.Serie FROM CentrosDespachoSeries y) "
    "GROUP BY x.IdCliente) ";
constexpr const char* kPendingColour = "CASE k.Cuenta WHEN 1 THEN 16777215 WHEN 2 THEN 12648447 WHEN 3 THEN "
                                       "12648384 WHEN 4 THEN 16761024 ELSE 12640511 END";

// 'E': the invoices pending delivery for a centre (0: for every centre), coloured by how many
// its customer has pending, a customer's invoices together, each with its weight (the trip's
// load gauge adds up the marked ones). Every centre's list goes through the
// customers; one centre's through its series, in the order written (CROSS JOIN keeps it), so
// that it reads only that centre's invoices.
Result pendingOfCentre(ProcedureCall& call) {
    const auto text = [](const char* tables, const char* centreFilter) {
        return std::string(kPendingCount) +
               "SELECT f.IdCliente AS IdCliente, f.Serie AS Serie, f.Numero AS Numero, f.Fecha AS Fecha, "
               "f.FechaEntrega AS Fecha_Entrega, c.TNombre AS TNombre, s.Emitida AS Emitida, "
               "f.DireccionEntrega AS Entrega, c.Departamento AS Estado, c.Ciudad AS Ciudad, "
               "COALESCE(r.Ruta, '') AS Ruta, f.TipoPago AS TipoPago, " +
               kPendingColour + " AS COLOR, f.Peso AS Peso " + tables +
               " LEFT JOIN Rutas r ON r.IdRuta = f.IdRuta " + centreFilter +
               " ORDER BY c.TNombre, f.IdCliente, f.Fecha, f.Serie, f.Numero";
    };
    static const std::string ofCentre = text("FROM CentrosDespachoSeries cs "
                                             "CROSS JOIN Series s ON s.Serie = cs.Serie "
                                             "CROSS JOIN FacturasPendientes f ON f.Serie = cs.Serie "
                                             "CROSS JOIN Clientes c ON c.IdCliente = f.IdCliente "
                                             "CROSS JOIN PendientesCliente k ON k.IdCliente = f.IdCliente",
                                             "WHERE cs.IdCD = ?");
    static const std::string ofEveryCentre = text("FROM CentrosDespachoSeries cs "
                                                  "JOIN FacturasPendientes f ON f.Serie = cs.Serie "
                                                  "JOIN Clientes c ON c.IdCliente = f.IdCliente "
                                                  "JOIN Series s ON s.Serie = f.Serie "
                                                  "JOIN PendientesCliente k ON k.IdCliente = f.IdCliente",
                                                  "");
    const std::int64_t centre = call.integer("IdCD", 0);
    return centre == 0 ? call.rows(ofEveryCentre) : call.rows(ofCentre, {centre});
}

// 'N': one customer's invoices pending delivery, of every centre, each with its weight.
Result pendingOfCustomer(ProcedureCall& call) {
    return call.query(
        "SELECT f.IdCliente AS IdCliente, f.Serie AS Serie, f.Numero AS Numero, f.Fecha AS Fecha, "
        "f.FechaEntrega AS Fecha_Entrega, c.TNombre AS TNombre, s.Emitida AS Emitida, "
        "f.DireccionEntrega AS Entrega, f.Peso AS Peso "
        "FROM FacturasPendientes f "
        "JOIN CentrosDespachoSeries cs ON cs.Serie = f.Serie "
        "JOIN Clientes c ON c.IdCliente = f.IdCliente "
        "JOIN Series s ON s.Serie = f.Serie "
        "WHERE f.IdCliente = ? ORDER BY f.Fecha, f.Serie, f.Numero",
        {call.text("IdCliente")});
}

const std::string& tripListColumns() {
    static const std::string columns =
        std::string("SELECT t.Numero AS NUMERO, t.Fecha AS FECHA, p.Nombre AS PILOTO, ") + kVehicleText +
        " AS VEHICULO, t.Descripcion AS DESCRIPCION ";
    return columns;
}

constexpr const char* kTripJoins = "FROM Despachos t JOIN Pilotos p ON p.IdPiloto = t.IdPiloto "
                                   "JOIN Vehiculos v ON v.IdVehiculo = t.IdVehiculo ";

// 'C': the trips of a centre (0: every centre) still being prepared (not printed).
Result tripsInPreparation(ProcedureCall& call) {
    static const std::string sql =
        std::string("SELECT t.Numero AS NUMERO, t.Fecha AS FECHA, p.Nombre AS PILOTO, ") + kVehicleText +
        " AS VEHICULO, r.Ruta AS RUTA, t.Descripcion AS DESCRIPCION " + kTripJoins +
        "JOIN Rutas r ON r.IdRuta = t.IdRuta "
        "WHERE t.Impreso = 0 AND (?1 = 0 OR t.IdCD = ?1) ORDER BY t.Numero";
    return call.query(sql, {call.integer("IdCD", 0)});
}

// 'H': the trips of a centre (0: every centre) waiting for reception: from their printing until
// their reception is closed.
Result tripsForReception(ProcedureCall& call) {
    static const std::string sql =
        tripListColumns() + kTripJoins +
        "WHERE t.Impreso = 1 AND t.RecepcionCerrada = 0 AND (?1 = 0 OR t.IdCD = ?1) "
        "ORDER BY t.Numero";
    return call.query(sql, {call.integer("IdCD", 0)});
}

// 'K': the trips waiting for the vehicle checklist: a trip waits until every question has its
// answer stored and it is printed; once its reception is closed it waits no more.
Result tripsForChecklist(ProcedureCall& call) {
    static const std::string sql =
        tripListColumns() + kTripJoins +
        "WHERE t.RecepcionCerrada = 0 AND NOT (t.Impreso = 1 AND NOT EXISTS ("
        " SELECT 1 FROM VerificacionPreguntas q WHERE q.Editable = 'S' AND NOT EXISTS ("
        "  SELECT 1 FROM DespachosVerificacion a WHERE a.Numero = t.Numero AND a.Id = q.Id))) "
        "ORDER BY t.Numero";
    return call.query(sql);
}

// 'M': printed trips of a date range, for reprinting.
Result tripsForReprint(ProcedureCall& call) {
    static const std::string sql = tripListColumns() + kTripJoins +
                                   "WHERE t.Impreso = 1 AND t.Fecha >= ?1 AND t.Fecha < date(?2, '+1 day') "
                                   "ORDER BY t.Numero";
    return call.query(sql, {call.date("FDEL"), call.date("FAL")});
}

std::string tripWeight(std::string_view trip) {
    return "(SELECT ROUND(COALESCE(SUM(wf.Peso), 0.0), 3) FROM DespachosDetalle wl "
           "JOIN Facturas wf ON wf.Serie = wl.Serie AND wf.Numero = wl.NumeroF WHERE wl.Numero = " +
           std::string(trip) + " AND wl.Estado <> 'R')";
}

// 'D': a trip's header with its vehicle's maximum load and its current load (kilograms of the
// invoices on it that were not returned).
Result tripHeader(ProcedureCall& call) {
    static const std::string sql = std::string("SELECT t.Fecha AS Fecha, p.Nombre AS Piloto, ") +
                                   kVehicleText +
                                   " AS Vehiculo, t.Descripcion AS Descripcion, v.Peso AS MAXIMO, " +
                                   tripWeight("t.Numero") + " AS Peso " + kTripJoins + "WHERE t.Numero = ?";
    return call.query(sql, {call.integer("NUMERO")});
}

// 'F': the invoices on a trip being prepared, with their weights.
Result tripInvoices(ProcedureCall& call) {
    static const std::string sql =
        "SELECT d.Serie AS SERIE, d.NumeroF AS NUMERO, f.Fecha AS FECHA, c.TNombre AS TNOMBRE, f.Peso AS "
        "PESO, "
        "f.TipoPago AS TipoPago "
        "FROM DespachosDetalle d JOIN Facturas f ON f.Serie = d.Serie AND f.Numero = d.NumeroF "
        "JOIN Clientes c ON c.IdCliente = f.IdCliente "
        "WHERE d.Numero = ? AND d.Estado <> 'R' ORDER BY d.IdTabla";
    return call.query(sql, {call.integer("NUMERO")});
}

// 'J': the other trips of the same centre still open, where an invoice can be moved.
Result otherOpenTrips(ProcedureCall& call) {
    static const std::string sql = std::string("SELECT o.Numero AS NUMERO, ") + kVehicleText +
                                   " AS VEHICULO, " + tripWeight("o.Numero") +
                                   " AS PESO, v.Peso AS MAXIMO "
                                   "FROM Despachos t JOIN Despachos o ON o.IdCD = t.IdCD AND o.Impreso = 0 "
                                   "AND o.Numero <> t.Numero "
                                   "JOIN Vehiculos v ON v.IdVehiculo = o.IdVehiculo "
                                   "WHERE t.Numero = ? ORDER BY o.Numero";
    return call.query(sql, {call.integer("NUMERO")});
}

// 'G': the dispatch sheet: one row per product line, the lines of each invoice together in the
// order the invoices went on the trip. A trip without invoices still gives its header row.
Result dispatchSheet(ProcedureCall& call) {
    static const std::string sql =
        std::string("SELECT t.Numero AS NUMERO, t.Fecha AS Fecha, p.Nombre AS PILOTO, ") + kVehicleText +
        " AS VEHICULO, t.Descripcion AS DESCRIPCION, d.Serie || '-' || d.NumeroF AS IdFactura, f.Fecha AS "
        "Fecha_F, "
        "c.TNombre AS Cliente, f.DireccionEntrega AS Entrega, f.Instrucciones AS Instrucciones, "
        "pr.IdArticulo AS IDARTICULO, a.Articulo AS ARTICULO, pr.Presentacion AS PRESENTACION, "
        "fd.Cantidad AS CANTIDAD, ?2 AS REPORTDATE, t.Notas AS NOTAS " +
        kTripJoins +
        "LEFT JOIN DespachosDetalle d ON d.Numero = t.Numero "
        "LEFT JOIN Facturas f ON f.Serie = d.Serie AND f.Numero = d.NumeroF "
        "LEFT JOIN Clientes c ON c.IdCliente = f.IdCliente "
        "LEFT JOIN FacturasDetalle fd ON fd.Serie = d.Serie AND fd.Numero = d.NumeroF "
        "LEFT JOIN Presentaciones pr ON pr.IdPresentacion = fd.IdPresentacion "
        "LEFT JOIN Articulos a ON a.IdArticulo = pr.IdArticulo "
        "WHERE t.Numero = ?1 ORDER BY d.IdTabla, fd.Linea";
    return call.query(sql, {call.integer("NUMERO"), ProcedureCall::now()});
}

// 'I': the invoices of a trip being received, with what has been recorded about each: RECIBE
// "SI" delivered, "NO" returned, empty not settled yet.
Result receptionInvoices(ProcedureCall& call) {
    return call.query(
        "SELECT d.Serie AS SERIE, d.NumeroF AS NUMERO_F, f.Fecha AS FECHA, c.TNombre AS TNOMBRE, "
        "CASE d.Estado WHEN 'E' THEN 'SI' WHEN 'R' THEN 'NO' ELSE '' END AS RECIBE, "
        "COALESCE(d.Recibe, '') AS PERSONA_RECIBE, "
        "CASE d.Estado WHEN 'R' THEN 'RETORNADA: ' || m.MotivoRetorno || "
        " CASE WHEN COALESCE(d.Observaciones, '') = '' THEN '' ELSE ' - ' || d.Observaciones END "
        "ELSE COALESCE(d.Notas, '') END AS NOTAS, ?2 AS REPORTDATE "
        "FROM DespachosDetalle d JOIN Facturas f ON f.Serie = d.Serie AND f.Numero = d.NumeroF "
        "JOIN Clientes c ON c.IdCliente = f.IdCliente "
        "LEFT JOIN MotivosRetorno m ON m.IdMotivoRetorno = d.IdMotivoRetorno "
        "WHERE d.Numero = ?1 ORDER BY d.IdTabla",
        {call.integer("NUMERO"), ProcedureCall::now()});
}

// 'L': the vehicle checklist, the same for every trip.
Result checklist(ProcedureCall& call) {
    return call.query(
        "SELECT Id, Editable, Titulo, Numero, Pregunta FROM VerificacionPreguntas ORDER BY Orden, Id");
}

// 'O': the product lines of an invoice with their net weights and warehouses.
Result invoiceLines(ProcedureCall& call) {
    return call.query(
        "SELECT d.Cantidad AS CANTIDAD, ROUND(d.Cantidad * p.PesoNeto, 3) AS NETO, p.IdArticulo AS "
        "IDARTICULO, "
        "a.Articulo AS ARTICULO, p.Presentacion AS PRESENTACION, b.Bodega AS BODEGA "
        "FROM FacturasDetalle d JOIN Presentaciones p ON p.IdPresentacion = d.IdPresentacion "
        "JOIN Articulos a ON a.IdArticulo = p.IdArticulo JOIN Bodegas b ON b.IdBodega = d.IdBodega "
        "WHERE d.Serie = ? AND d.Numero = ? ORDER BY d.Linea",
        {call.text("SERIE"), call.integer("NUMERO")});
}

// 'A': the invoices waiting for their customer to collect them; a pickup invoice waits until it
// is handed over.
Result awaitingPickup(ProcedureCall& call) {
    return call.query(
        "SELECT f.Serie AS SERIE, f.Numero AS NUMERO, f.Fecha AS FECHA, c.TNombre AS TNOMBRE, "
        "COALESCE(v.Nombre, '') AS NOMBRE "
        "FROM Facturas f JOIN Clientes c ON c.IdCliente = f.IdCliente "
        "LEFT JOIN Vendedores v ON v.IdVendedor = f.IdVendedor "
        "WHERE f.RequiereRuta = 0 AND f.FechaRecibe IS NULL ORDER BY f.Fecha, f.Serie, f.Numero");
}

// 'B': the handover sheet of a pickup invoice.
Result handoverSheet(ProcedureCall& call) {
    return call.query("SELECT f.Serie AS SERIE, f.Numero AS NUMERO, c.TNombre AS CLIENTE, f.Fecha AS FECHA, "
                      "p.IdArticulo AS IDARTICULO, a.Articulo AS ARTICULO, p.Presentacion AS PRESENTACION, "
                      "d.Cantidad AS CANTIDAD, COALESCE(f.Recibe, '') AS RECIBE, "
                      "COALESCE(f.NotasEntrega, '') AS NOTAS, ?3 AS REPORTDATE "
                      "FROM Facturas f JOIN Clientes c ON c.IdCliente = f.IdCliente "
                      "JOIN FacturasDetalle d ON d.Serie = f.Serie AND d.Numero = f.Numero "
                      "JOIN Presentaciones p ON p.IdPresentacion = d.IdPresentacion "
                      "JOIN Articulos a ON a.IdArticulo = p.IdArticulo "
                      "WHERE f.Serie = ?1 AND f.Numero = ?2 ORDER BY d.Linea",
                      {call.text("SERIE"), call.integer("NUMERO"), ProcedureCall::now()});
}

// ---------------------------------------------------------------------------------------------
// nuvSetDespachos

// 'B': a new trip; answers its number.
Result createTrip(ProcedureCall& call) {
    const std::int64_t driver = call.integer("IDPILOTO");
    const std::int64_t vehicle = call.integer("IDVEHICULO");
    const std::int64_t route = call.integer("IdRuta");
    const std::int64_t centre = call.integer("IdCD");
    const std::string description = call.text("DESCRIPCION", "");
    if (call.query("SELECT 1 FROM Pilotos WHERE IdPiloto = ?", {driver}).rows.empty()) {
        throw Error("El piloto " + std::to_string(driver) + " no existe.");
    }
    // The driver's state and licence are only warned about (nuvGetPilotos 'C'); a vehicle out of
    // service cannot go out.
    const Result vehicleRow = call.query("SELECT Estado FROM Vehiculos WHERE IdVehiculo = ?", {vehicle});
    if (vehicleRow.rows.empty()) {
        throw Error("El vehículo " + std::to_string(vehicle) + " no existe.");
    }
    if (toText(vehicleRow.rows[0][0]) != "A") {
        throw Error("El vehículo " + std::to_string(vehicle) + " está inactivo.");
    }
    if (call.query("SELECT 1 FROM Rutas WHERE IdRuta = ?", {route}).rows.empty()) {
        throw Error("La ruta " + std::to_string(route) + " no existe.");
    }
    const Result centreRow = call.query("SELECT Estado FROM CentrosDespacho WHERE IdCD = ?", {centre});
    if (centreRow.rows.empty() || toText(centreRow.rows[0][0]) != "A") {
        throw Error("El centro de despacho " + std::to_string(centre) + " no existe o está inactivo.");
    }
    if (support::trimmed(description).empty()) {
        throw Error("La descripción del despacho es obligatoria.");
    }
    const std::string now = ProcedureCall::now();
    call.run(
        "INSERT INTO Despachos (Fecha, IdPiloto, IdVehiculo, IdRuta, IdCD, Descripcion, Notas, "
        "IdUsuarioCrea, FechaCrea) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?1)",
        {now, driver, vehicle, route, centre, description, call.text("NOTAS", ""), call.text("USUARIO", "")});
    return singleRow({"NUMERO"}, {call.lastInsertId()});
}

// 'C': puts a pending invoice on an open trip. No capacity is enforced: the contents window
// shows the load against the vehicle's maximum and the dispatcher decides.
Result addInvoice(ProcedureCall& call) {
    const std::int64_t trip = call.integer("NUMERO");
    const std::string serie = call.text("SERIE");
    const std::int64_t numero = call.integer("NUMERO_F");
    requireOpenTrip(call, trip);
    support::requireInvoice(call, serie, numero);
    if (!support::isPending(call, serie, numero)) {
        support::notPending(call, serie, numero);
    }
    call.run("INSERT INTO DespachosDetalle (Numero, Serie, NumeroF, Estado, FechaCrea) "
             "SELECT ?, Serie, Numero, 'P', ? FROM Facturas WHERE Serie = ? AND Numero = ?",
             {trip, ProcedureCall::now(), serie, numero});
    touchTrip(call, trip);
    return {};
}

void requireOnTrip(ProcedureCall& call, std::int64_t trip, const std::string& serie, std::int64_t numero) {
    if (call.query("SELECT 1 FROM DespachosDetalle WHERE Numero = ? AND Serie = ? AND NumeroF = ?",
                   {trip, serie, numero})
            .rows.empty()) {
        throw Error("La factura " + invoiceName(serie, numero) + " no está en el despacho " +
                    std::to_string(trip) + ".");
    }
}

// 'K': takes an invoice off an open trip; it is pending again.
Result removeInvoice(ProcedureCall& call) {
    const std::int64_t trip = call.integer("NUMERO");
    const std::string serie = call.text("SERIE");
    const std::int64_t numero = call.integer("NUMERO_F");
    requireOpenTrip(call, trip);
    requireOnTrip(call, trip, serie, numero);
    call.run("DELETE FROM DespachosDetalle WHERE Numero = ? AND Serie = ? AND NumeroF = ?",
             {trip, serie, numero});
    touchTrip(call, trip);
    return {};
}

// 'H': moves an invoice from one open trip to another open trip.
Result moveInvoice(ProcedureCall& call) {
    const std::int64_t from = call.integer("NUMERO");
    const std::int64_t to = call.integer("NUMERO_D");
    const std::string serie = call.text("SERIE");
    const std::int64_t numero = call.integer("NUMERO_F");
    requireOpenTrip(call, from);
    requireOnTrip(call, from, serie, numero);
    if (to == from) {
        throw Error("La factura " + invoiceName(serie, numero) + " ya está en el despacho " +
                    std::to_string(to) + ".");
    }
    requireOpenTrip(call, to);
    call.run("DELETE FROM DespachosDetalle WHERE Numero = ? AND Serie = ? AND NumeroF = ?",
             {from, serie, numero});
    call.run("INSERT INTO DespachosDetalle (Numero, Serie, NumeroF, Estado, FechaCrea) "
             "SELECT ?, Serie, Numero, 'P', ? FROM Facturas WHERE Serie = ? AND Numero = ?",
             {to, ProcedureCall::now(), serie, numero});
    touchTrip(call, from);
    touchTrip(call, to);
    return {};
}

// '01': deletes an open trip; its invoices are pending again.
Result deleteTrip(ProcedureCall& call) {
    const std::int64_t trip = call.integer("NUMERO");
    if (requireTrip(call, trip).printed) {
        throw Error("El despacho " + std::to_string(trip) + " ya fue impreso y no se puede eliminar.");
    }
    call.run("DELETE FROM Despachos WHERE Numero = ?", {trip});
    return {};
}

// 'E': marks a trip printed: from now on it is out on the road and waits for its reception. A
// trip printed again keeps its first printing.
Result printTrip(ProcedureCall& call) {
    const std::int64_t trip = call.integer("NUMERO");
    if (!requireTrip(call, trip).printed) {
        call.run("UPDATE Despachos SET Impreso = 1, FechaImpreso = ?, IdUsuarioImprime = ? WHERE Numero = ?",
                 {ProcedureCall::now(), call.text("USUARIO", ""), trip});
    }
    return {};
}

struct TripLineRow {
    std::int64_t trip = 0;
    std::string state;
};

// 'F': confirms an invoice delivered. The call names the invoice only: it is settled on the trip
// that carries it out on the road. A confirmation can be recorded again (the first delivery
// time stays); a returned invoice cannot be confirmed.
Result confirmDelivery(ProcedureCall& call) {
    const std::string serie = call.text("SERIE");
    const std::int64_t numero = call.integer("NUMERO");
    support::requireInvoice(call, serie, numero);
    const Result lines =
        call.query("SELECT Numero, Estado FROM DespachosDetalle WHERE Serie = ? AND NumeroF = ? "
                   "ORDER BY IdTabla DESC LIMIT 1",
                   {serie, numero});
    if (lines.rows.empty()) {
        throw Error("La factura " + invoiceName(serie, numero) + " no está en ningún despacho.");
    }
    const std::int64_t trip = std::get<std::int64_t>(lines.rows[0][0]);
    if (toText(lines.rows[0][1]) == "R") {
        throw Error("La factura " + invoiceName(serie, numero) + " fue retornada en el despacho " +
                    std::to_string(trip) + "; no se puede confirmar su entrega.");
    }
    requireReceptionOpen(requireTrip(call, trip));
    call.run("UPDATE DespachosDetalle SET Estado = 'E', Recibe = ?, Notas = ?, FechaEntrega = "
             "COALESCE(FechaEntrega, ?), "
             "IdUsuarioEntrega = ? WHERE Numero = ? AND Serie = ? AND NumeroF = ?",
             {call.text("RECIBE", ""), call.text("NOTAS", ""), ProcedureCall::now(), call.text("USUARIO", ""),
              trip, serie, numero});
    return {};
}

// 'D': returns an invoice of a trip on the road with a reason. The return is final and the
// invoice is pending delivery again; a confirmation recorded before is replaced.
Result returnInvoice(ProcedureCall& call) {
    const std::int64_t trip = call.integer("NUMERO");
    const std::string serie = call.text("SERIE");
    const std::int64_t numero = call.integer("NUMERO_F");
    const std::int64_t reason = call.integer("IdMotivoRetorno", 0);
    requireReceptionOpen(requireTrip(call, trip));
    const Result line =
        call.query("SELECT Estado FROM DespachosDetalle WHERE Numero = ? AND Serie = ? AND NumeroF = ?",
                   {trip, serie, numero});
    if (line.rows.empty()) {
        throw Error("La factura " + invoiceName(serie, numero) + " no está en el despacho " +
                    std::to_string(trip) + ".");
    }
    if (toText(line.rows[0][0]) == "R") {
        throw Error("La factura " + invoiceName(serie, numero) + " ya fue retornada.");
    }
    if (reason == 0) {
        throw Error("Debe seleccionar un motivo de retorno");
    }
    const Result reasonRow =
        call.query("SELECT Estado FROM MotivosRetorno WHERE IdMotivoRetorno = ?", {reason});
    if (reasonRow.rows.empty() || toText(reasonRow.rows[0][0]) != "A") {
        throw Error("El motivo de retorno " + std::to_string(reason) + " no existe o está inactivo.");
    }
    call.run("UPDATE DespachosDetalle SET Estado = 'R', Recibe = NULL, Notas = NULL, FechaEntrega = NULL, "
             "IdUsuarioEntrega = NULL, IdMotivoRetorno = ?, Observaciones = ?, FechaRetorno = ?, "
             "IdUsuarioRetorno = ? WHERE Numero = ? AND Serie = ? AND NumeroF = ?",
             {reason, call.text("Observaciones", ""), ProcedureCall::now(), call.text("IDUSUARIO", ""), trip,
              serie, numero});
    return {};
}

// 'G': closes the reception of a printed trip for good. Invoices left unsettled are pending
// delivery again. Closing it again changes nothing.
Result closeReception(ProcedureCall& call) {
    const std::int64_t numero = call.integer("NUMERO");
    const Trip trip = requireTrip(call, numero);
    if (!trip.printed) {
        throw Error("El despacho " + std::to_string(numero) +
                    " no ha sido impreso; su recepción no se puede cerrar.");
    }
    if (!trip.closed) {
        call.run("UPDATE Despachos SET RecepcionCerrada = 1, FechaRecepcion = ?, IdUsuarioRecepcion = ? "
                 "WHERE Numero = ?",
                 {ProcedureCall::now(), call.text("USUARIO", ""), numero});
    }
    return {};
}

// 'A': hands a pickup invoice over to the person who collects it, once.
Result handOver(ProcedureCall& call) {
    const std::string serie = call.text("SERIE");
    const std::int64_t numero = call.integer("NUMERO");
    const std::string name = invoiceName(serie, numero);
    const Result rows =
        call.query("SELECT RequiereRuta, Recibe, FechaRecibe FROM Facturas WHERE Serie = ? AND Numero = ?",
                   {serie, numero});
    if (rows.rows.empty()) {
        throw Error("La factura " + name + " no existe.");
    }
    if (std::get<std::int64_t>(rows.rows[0][0]) != 0) {
        throw Error("La factura " + name + " se entrega en ruta; no es de las que recoge el cliente.");
    }
    if (!std::holds_alternative<std::monostate>(rows.rows[0][2])) {
        throw Error("La factura " + name + " ya fue entregada a " + toText(rows.rows[0][1]) + " el " +
                    support::displayDate(rows.rows[0][2]) + ".");
    }
    const std::string receiver = call.text("RECIBE", "");
    if (support::trimmed(receiver).empty()) {
        throw Error("Debe indicar el nombre de la persona que recoge el producto.");
    }
    call.run("UPDATE Facturas SET Recibe = ?, NotasEntrega = ?, FechaRecibe = ?, UsuarioEntrega = ? "
             "WHERE Serie = ? AND Numero = ?",
             {receiver, call.text("NOTAS", ""), ProcedureCall::now(), call.text("USUARIO_ENTREGA", ""), serie,
              numero});
    return {};
}

// 'J': stores (or replaces) the answer of one checklist question for a trip.
Result storeAnswer(ProcedureCall& call) {
    const std::int64_t numero = call.integer("NUMERO");
    const std::int64_t item = call.integer("ID");
    if (requireTrip(call, numero).closed) {
        throw Error("La recepción del despacho " + std::to_string(numero) +
                    " ya fue cerrada y no admite cambios.");
    }
    const Result question = call.query("SELECT Editable FROM VerificacionPreguntas WHERE Id = ?", {item});
    if (question.rows.empty() || toText(question.rows[0][0]) != "S") {
        throw Error("El elemento " + std::to_string(item) + " de la verificación no es una pregunta.");
    }
    std::string answer = support::trimmed(call.text("VALOR", ""));
    for (char& c : answer) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (answer != "B" && answer != "R" && answer != "M") {
        throw Error("La respuesta de la verificación debe ser B, R o M.");
    }
    call.run("INSERT INTO DespachosVerificacion (Numero, Id, Valor, Explicacion, FechaCrea) VALUES (?1, ?2, "
             "?3, ?4, ?5) "
             "ON CONFLICT (Numero, Id) DO UPDATE SET Valor = ?3, Explicacion = ?4, FechaCrea = ?5",
             {numero, item, answer, call.text("EXPLICACION", ""), ProcedureCall::now()});
    return {};
}

} // namespace

void registerDespachos(ProcedureRegistry& registry) {
    registry
        .add("nuvGetDespachos", {{"NUMERO", ParamType::Integer},
                                 {"IdCD", ParamType::Integer},
                                 {"IdCliente"},
                                 {"SERIE"},
                                 {"FDEL", ParamType::Date},
                                 {"FAL", ParamType::Date}})
        .option("A", {}, awaitingPickup)
        .option("B", {"SERIE", "NUMERO"}, handoverSheet)
        .option("C", {}, tripsInPreparation)
        .option("D", {"NUMERO"}, tripHeader)
        .option("E", {}, pendingOfCentre)
        .option("F", {"NUMERO"}, tripInvoices)
        .option("G", {"NUMERO"}, dispatchSheet)
        .option("H", {}, tripsForReception)
        .option("I", {"NUMERO"}, receptionInvoices)
        .option("J", {"NUMERO"}, otherOpenTrips)
        .option("K", {}, tripsForChecklist)
        .option("L", {}, checklist)
        .option("M", {"FDEL", "FAL"}, tripsForReprint)
        .option("N", {"IdCliente"}, pendingOfCustomer)
        .option("O", {"SERIE", "NUMERO"}, invoiceLines);

    registry
        .add("nuvSetDespachos", {{"NUMERO", ParamType::Integer},
                                 {"USUARIO"},
                                 {"IDPILOTO", ParamType::Integer},
                                 {"IDVEHICULO", ParamType::Integer},
                                 {"DESCRIPCION"},
                                 {"IdRuta", ParamType::Integer},
                                 {"NOTAS"},
                                 {"IdCD", ParamType::Integer},
                                 {"SERIE"},
                                 {"NUMERO_F", ParamType::Integer},
                                 {"NUMERO_D", ParamType::Integer},
                                 {"RECIBE"},
                                 {"IDUSUARIO"},
                                 {"IdMotivoRetorno", ParamType::Integer},
                                 {"Observaciones"},
                                 {"USUARIO_ENTREGA"},
                                 {"ID", ParamType::Integer},
                                 {"VALOR"},
                                 {"EXPLICACION"}})
        .option("01", {"NUMERO"}, deleteTrip)
        .option("A", {"SERIE", "NUMERO"}, handOver)
        .option("B", {"IDPILOTO", "IDVEHICULO", "IdRuta", "IdCD"}, createTrip)
        .option("C", {"SERIE", "NUMERO_F", "NUMERO"}, addInvoice)
        .option("D", {"SERIE", "NUMERO", "NUMERO_F"}, returnInvoice)
        .option("E", {"NUMERO"}, printTrip)
        .option("F", {"SERIE", "NUMERO"}, confirmDelivery)
        .option("G", {"NUMERO"}, closeReception)
        .option("H", {"NUMERO_F", "SERIE", "NUMERO", "NUMERO_D"}, moveInvoice)
        .option("J", {"NUMERO", "ID", "VALOR"}, storeAnswer)
        .option("K", {"SERIE", "NUMERO", "NUMERO_F"}, removeInvoice);
}

} // namespace suitedb
