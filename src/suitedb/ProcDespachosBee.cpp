// nuvGetDespachosBee, nuvSetDespachosBee: loads of invoices prepared for the route planner.

#include "suitedb/ProcedureCall.h"
#include "suitedb/ProcedureRegistry.h"
#include "suitedb/ProcedureSupport.h"
#include "suitedb/Procedures.h"

namespace suitedb {

namespace {

using support::errorText;

// 1: the loads, newest first, with the planner's id of those it accepted.
Result loads(ProcedureCall& call) {
    // IdBee stays null until option 5 of nuvSetDespachosBee records the planner's id, and findLoad
    // treats a non-null IdBee as sent, so a null here marks a load that options 2 to 4 may still
    // change.
    return call.query("SELECT b.IdCarga, b.Fecha, b.Descripcion, c.CentroDespacho, b.IdBee FROM CargasBee b "
                      "JOIN CentrosDespacho c ON c.IdCD = b.IdCD ORDER BY b.IdCarga DESC");
}

// 2: the lines of a load with what the planner needs of each stop.
Result loadLines(ProcedureCall& call) {
    // Each row carries IdTabla, the key option 4 of nuvSetDespachosBee removes a line by; the
    // inner joins drop any line whose invoice or client row is missing.
    return call.query(
        "SELECT l.IdTabla, l.Serie, l.Numero, f.Fecha, c.TNombre AS tNombre, "
        "f.DireccionEntrega AS Direccion, c.Horario1, c.Horario2, c.TiempoEntrega, c.Prioridad, "
        "c.Lat, c.Lon, c.IdCliente, c.Telefono, c.Mail "
        "FROM CargasBeeDetalle l JOIN Facturas f ON f.Serie = l.Serie AND f.Numero = l.Numero "
        "JOIN Clientes c ON c.IdCliente = f.IdCliente WHERE l.IdCarga = ? ORDER BY l.IdTabla",
        {call.integer("IdCarga")});
}

// 3: the articles of an invoice as the planner counts them.
Result loadArticles(ProcedureCall& call) {
    // Rows follow the invoice's own Linea order, and the inner joins drop a detail whose
    // presentation or article row is missing.
    return call.query(
        "SELECT p.IdPresentacion, a.Articulo AS Descripcion, p.Presentacion, d.Cantidad, p.Factor "
        "FROM FacturasDetalle d JOIN Presentaciones p ON p.IdPresentacion = d.IdPresentacion "
        "JOIN Articulos a ON a.IdArticulo = p.IdArticulo "
        "WHERE d.Serie = ? AND d.Numero = ? ORDER BY d.Linea",
        {call.text("SERIE"), call.integer("NUMERO")});
}

// Defaults to {false, false}, which is what findLoad answers for an unknown id.
struct Load {
    bool found = false;
    bool sent = false;
};

Load findLoad(ProcedureCall& call, std::int64_t id) {
    const Result rows = call.query("SELECT IdBee FROM CargasBee WHERE IdCarga = ?", {id});
    if (rows.rows.empty()) {
        return {};
    }
    // Any value other than null counts as sent, so even an IdBee of 0 would block editing.
    return {true, !std::holds_alternative<std::monostate>(rows.rows[0][0])};
}

// Shared by addLine and removeLine, which refuse the same way once a load has an IdBee.
std::string sentMessage(std::int64_t id) {
    return "La carga " + std::to_string(id) + " ya fue enviada a BeeTrack y conserva sus facturas.";
}

// 1 of nuvSetDespachosBee: a new, empty load of a centre; answers its number.
Result createLoad(ProcedureCall& call) {
    const std::int64_t centre = call.integer("IdCD");
    const Result centreRow = call.query("SELECT Estado FROM CentrosDespacho WHERE IdCD = ?", {centre});
    // A missing centre and one whose Estado is anything but "A" both fail here with the same
    // message.
    if (centreRow.rows.empty() || toText(centreRow.rows[0][0]) != "A") {
        throw Error("El centro de despacho " + std::to_string(centre) + " no existe o está inactivo.");
    }
    const std::string now = ProcedureCall::now();
    // ?1 is bound once, so Fecha and FechaCrea take the same timestamp; a missing Descripcion or
    // IdUsuario is stored as an empty string.
    call.run("INSERT INTO CargasBee (Fecha, IdCD, Descripcion, IdUsuarioCrea, FechaCrea) VALUES (?1, ?2, ?3, "
             "?4, ?1)",
             {now, centre, call.text("Descripcion", ""), call.text("IdUsuario", "")});
    // Read straight after the insert on the same call, before anything else is inserted.
    return singleRow({"IdCarga"}, {call.lastInsertId()});
}

// 2: adds an invoice pending delivery to a load not sent yet, once.
Result addLine(ProcedureCall& call) {
    const std::int64_t id = call.integer("IdCarga");
    const std::string serie = call.text("SERIE");
    const std::int64_t numero = call.integer("NUMERO");
    const Load load = findLoad(call, id);
    if (!load.found) {
        throw Error("La carga " + std::to_string(id) + " no existe.");
    }
    if (load.sent) {
        throw Error(sentMessage(id));
    }
    // The checks run in order: unknown load, sent load, unknown invoice, duplicate in this load,
    // then not pending; the first that fails decides the error.
    support::requireInvoice(call, serie, numero);
    // Only this load is searched, so the same invoice in another load does not stop it here.
    if (!call.query("SELECT 1 FROM CargasBeeDetalle WHERE IdCarga = ? AND Serie = ? AND Numero = ?",
                    {id, serie, numero})
             .rows.empty()) {
        throw Error("La factura " + support::invoiceName(serie, numero) + " ya está en la carga " +
                    std::to_string(id) + ".");
    }
    if (!support::isPending(call, serie, numero)) {
        support::notPending(call, serie, numero);
    }
    // Serie and Numero are taken from the Facturas row itself, so no line is written unless that
    // invoice exists.
    call.run("INSERT INTO CargasBeeDetalle (IdCarga, Serie, Numero, IdUsuarioCrea, FechaCrea) "
             "SELECT ?, Serie, Numero, ?, ? FROM Facturas WHERE Serie = ? AND Numero = ?",
             {id, call.text("IdUsuario", ""), ProcedureCall::now(), serie, numero});
    return {};
}

// 3: deletes a load with its lines, unless the planner already has it.
Result deleteLoad(ProcedureCall& call) {
    const std::int64_t id = call.integer("IdCarga");
    const Load load = findLoad(call, id);
    if (!load.found) {
        // Unlike options 1, 2 and 5, this option and option 4 answer failures as text instead of
        // throwing; an empty text means success.
        return errorText("La carga " + std::to_string(id) + " no existe.");
    }
    if (load.sent) {
        return errorText("La carga " + std::to_string(id) +
                         " ya fue enviada a BeeTrack; no se puede eliminar.");
    }
    call.run("DELETE FROM CargasBee WHERE IdCarga = ?", {id});
    return errorText("");
}

// 4: removes one line from a load not sent yet.
Result removeLine(ProcedureCall& call) {
    const std::int64_t line = call.integer("IdTabla");
    // A null result means no line has this IdTabla.
    const Value load = call.scalar("SELECT IdCarga FROM CargasBeeDetalle WHERE IdTabla = ?", {line});
    if (std::holds_alternative<std::monostate>(load)) {
        return errorText("La línea " + std::to_string(line) + " no está en ninguna carga.");
    }
    // The load is not checked for existence, since the line just found already points to it.
    const std::int64_t id = std::get<std::int64_t>(load);
    if (findLoad(call, id).sent) {
        return errorText(sentMessage(id));
    }
    call.run("DELETE FROM CargasBeeDetalle WHERE IdTabla = ?", {line});
    return errorText("");
}

// 5: records the id the planner gave the load; a load posted again keeps the latest id.
Result recordPlannerId(ProcedureCall& call) {
    const std::int64_t id = call.integer("IdCarga");
    const std::int64_t planner = call.integer("IdBee");
    // Existence is checked before the id's value, and a sent load is not refused, so posting again
    // overwrites IdBee, FechaEnvio and IdUsuarioEnvia.
    if (!findLoad(call, id).found) {
        throw Error("La carga " + std::to_string(id) + " no existe.");
    }
    // Zero and negative ids are refused, since a recorded IdBee marks the load as sent.
    if (planner <= 0) {
        throw Error("El identificador de BeeTrack debe ser un número mayor que cero.");
    }
    call.run("UPDATE CargasBee SET IdBee = ?, FechaEnvio = ?, IdUsuarioEnvia = ? WHERE IdCarga = ?",
             {planner, ProcedureCall::now(), call.text("IdUsuario", ""), id});
    return {};
}

} // namespace

void registerDespachosBee(ProcedureRegistry& registry) {
    // The list beside each option names the parameters its handler reads without a default; option
    // 1 reads none.
    registry
        .add("nuvGetDespachosBee",
             {{"IdCarga", ParamType::Integer}, {"SERIE"}, {"NUMERO", ParamType::Integer}})
        .option("1", {}, loads)
        .option("2", {"IdCarga"}, loadLines)
        .option("3", {"SERIE", "NUMERO"}, loadArticles);

    // Untyped entries such as SERIE, Descripcion and IdUsuario are the ones the handlers read
    // through call.text.
    registry
        .add("nuvSetDespachosBee", {{"IdCD", ParamType::Integer},
                                    {"Descripcion"},
                                    {"IdUsuario"},
                                    {"IdCarga", ParamType::Integer},
                                    {"SERIE"},
                                    {"NUMERO", ParamType::Integer},
                                    {"IdTabla", ParamType::Integer},
                                    {"IdBee", ParamType::Integer}})
        .option("1", {"IdCD"}, createLoad)
        .option("2", {"SERIE", "NUMERO", "IdCarga"}, addLine)
        .option("3", {"IdCarga"}, deleteLoad)
        .option("4", {"IdTabla"}, removeLine)
        .option("5", {"IdBee", "IdCarga"}, recordPlannerId);
}

} // namespace suitedb
