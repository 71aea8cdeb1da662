// nuvGetFacturas: the products of an invoice and the data of the delivery reports.

#include "suitedb/ProcedureCall.h"
#include "suitedb/ProcedureRegistry.h"
#include "suitedb/ProcedureSupport.h"
#include "suitedb/Procedures.h"

namespace suitedb {

namespace {

// 'K': the product lines of an invoice.
Result invoiceProducts(ProcedureCall& call) {
    return call.query(
        "SELECT p.IdArticulo AS IDARTICULO, a.Articulo AS ARTICULO, p.Presentacion AS PRESENTACION, "
        "d.Cantidad AS CANTIDAD FROM FacturasDetalle d "
        "JOIN Presentaciones p ON p.IdPresentacion = d.IdPresentacion "
        "JOIN Articulos a ON a.IdArticulo = p.IdArticulo "
        "WHERE d.Serie = ? AND d.Numero = ? ORDER BY d.Linea",
        {call.text("SERIE"), call.integer("NUMERO")});
}

// The date range of a report (whole days, both ends included) and the server's clock for the
// page footers, read once for the whole report.
std::vector<Value> range(ProcedureCall& call) {
    return {call.date("FECHA_INICIAL"), call.date("FECHA_FINAL"), ProcedureCall::now()};
}

// Every delivery status list has the same columns, one row per invoice.
constexpr const char* kStatusColumns = "SELECT f.Serie || '-' || f.Numero AS NUMERO, f.Fecha AS FECHA, "
                                       "f.IdCliente AS IDCLIENTE, c.TNombre AS TNOMBRE, "
                                       "c.TNit AS TNIT, ";

// 'L': pickup invoices handed over in the range (by the day they were collected).
Result pickupsDelivered(ProcedureCall& call) {
    static const std::string sql = std::string(kStatusColumns) +
                                   "f.Recibe AS RECIBE, f.FechaRecibe AS FECHA_RECIBE, "
                                   "COALESCE(f.UsuarioEntrega, '') AS USUARIO_ENTREGA, "
                                   "COALESCE(f.NotasEntrega, '') AS NOTAS, ?3 AS REPORTDATE "
                                   "FROM Facturas f JOIN Clientes c ON c.IdCliente = f.IdCliente "
                                   "WHERE f.RequiereRuta = 0 AND f.FechaRecibe IS NOT NULL "
                                   "AND f.FechaRecibe >= ?1 AND f.FechaRecibe < date(?2, '+1 day') "
                                   "ORDER BY f.FechaRecibe, f.Serie, f.Numero";
    return call.rows(sql, range(call));
}

// 'M': pickup invoices issued in the range that are still waiting for their customer.
Result pickupsWaiting(ProcedureCall& call) {
    static const std::string sql = std::string(kStatusColumns) +
                                   "'' AS RECIBE, NULL AS FECHA_RECIBE, '' AS USUARIO_ENTREGA, "
                                   "f.Instrucciones AS NOTAS, ?3 AS REPORTDATE "
                                   "FROM Facturas f JOIN Clientes c ON c.IdCliente = f.IdCliente "
                                   "WHERE f.RequiereRuta = 0 AND f.FechaRecibe IS NULL "
                                   "AND f.Fecha >= ?1 AND f.Fecha < date(?2, '+1 day') "
                                   "ORDER BY f.Fecha, f.Serie, f.Numero";
    return call.rows(sql, range(call));
}

// 'U': invoices issued in the range still pending delivery (of every centre); the notes say
// which route they wait for.
Result pendingDispatch(ProcedureCall& call) {
    static const std::string sql = std::string(kStatusColumns) +
                                   "'' AS RECIBE, NULL AS FECHA_RECIBE, '' AS USUARIO_ENTREGA, "
                                   "COALESCE(r.Ruta, 'SIN RUTA ASIGNADA') AS NOTAS, ?3 AS REPORTDATE "
                                   "FROM FacturasPendientes f JOIN Clientes c ON c.IdCliente = f.IdCliente "
                                   "LEFT JOIN Rutas r ON r.IdRuta = f.IdRuta "
                                   "WHERE f.Fecha >= ?1 AND f.Fecha < date(?2, '+1 day') "
                                   "ORDER BY f.Fecha, f.Serie, f.Numero";
    return call.rows(sql, range(call));
}

// '29': invoices on trips printed in the range that are out on the road, their reception not
// closed yet (returned ones excluded); a delivery already confirmed shows who received it.
Result onTheRoad(ProcedureCall& call) {
    static const std::string sql = std::string(kStatusColumns) +
                                   "COALESCE(d.Recibe, '') AS RECIBE, d.FechaEntrega AS FECHA_RECIBE, "
                                   "COALESCE(d.IdUsuarioEntrega, '') AS USUARIO_ENTREGA, "
                                   "'DESPACHO ' || t.Numero || ' - ' || p.Nombre AS NOTAS, ?3 AS REPORTDATE "
                                   "FROM Despachos t JOIN DespachosDetalle d ON d.Numero = t.Numero "
                                   "JOIN Facturas f ON f.Serie = d.Serie AND f.Numero = d.NumeroF "
                                   "JOIN Clientes c ON c.IdCliente = f.IdCliente "
                                   "JOIN Pilotos p ON p.IdPiloto = t.IdPiloto "
                                   "WHERE t.Impreso = 1 AND t.RecepcionCerrada = 0 AND d.Estado <> 'R' "
                                   "AND t.FechaImpreso >= ?1 AND t.FechaImpreso < date(?2, '+1 day') "
                                   "ORDER BY t.Numero, d.IdTabla";
    return call.rows(sql, range(call));
}

// 'W': invoices delivered on a route in the range (by the day of delivery), with the days from
// the invoice to its delivery and its estimated weight.
Result deliveryTimes(ProcedureCall& call) {
    static const std::string sql =
        "SELECT f.Serie || '-' || f.Numero AS FACTURA, f.IdCliente AS IDCLIENTE, c.TNombre AS TNOMBRE, "
        "f.Fecha AS FECHA, d.FechaEntrega AS ENTREGA, "
        "CAST(julianday(date(d.FechaEntrega)) - julianday(date(f.Fecha)) AS INTEGER) AS DIAS, "
        "f.Peso AS PESO_ESTIMADO, ?3 AS REPORTDATE "
        "FROM DespachosDetalle d JOIN Facturas f ON f.Serie = d.Serie AND f.Numero = d.NumeroF "
        "JOIN Clientes c ON c.IdCliente = f.IdCliente "
        "WHERE d.Estado = 'E' AND d.FechaEntrega >= ?1 AND d.FechaEntrega < date(?2, '+1 day') "
        "ORDER BY d.FechaEntrega, d.Serie, d.NumeroF";
    return call.rows(sql, range(call));
}

} // namespace

void registerFacturas(ProcedureRegistry& registry) {
    registry
        .add("nuvGetFacturas", {{"SERIE"},
                                {"NUMERO", ParamType::Integer},
                                {"FECHA_INICIAL", ParamType::Date},
                                {"FECHA_FINAL", ParamType::Date}})
        .option("K", {"SERIE", "NUMERO"}, invoiceProducts)
        .option("L", {"FECHA_INICIAL", "FECHA_FINAL"}, pickupsDelivered)
        .option("M", {"FECHA_INICIAL", "FECHA_FINAL"}, pickupsWaiting)
        .option("U", {"FECHA_INICIAL", "FECHA_FINAL"}, pendingDispatch)
        .option("29", {"FECHA_INICIAL", "FECHA_FINAL"}, onTheRoad)
        .option("W", {"FECHA_INICIAL", "FECHA_FINAL"}, deliveryTimes);
}

} // namespace suitedb
