// nuvGetDespachosCD, nuvSetDespachosCD: distribution centres and the invoice series each owns;
// nuvGetDespachosMotivosR, nuvSetDespachosMotivosR: the reasons an invoice comes back undelivered.

#include "suitedb/ProcedureCall.h"
#include "suitedb/ProcedureRegistry.h"
#include "suitedb/ProcedureSupport.h"
#include "suitedb/Procedures.h"

namespace suitedb {

namespace {

using support::errorText;

// ---------------------------------------------------------------------------------------------
// Centres

Result centres(ProcedureCall& call) {
    return call.query("SELECT IdCD, CentroDespacho, Estado FROM CentrosDespacho ORDER BY IdCD");
}

Result centre(ProcedureCall& call) {
    return call.query(
        "SELECT CentroDespacho, Estado, IdUsuarioCrea, FechaCrea, IdUsuarioModifica, FechaModifica "
        "FROM CentrosDespacho WHERE IdCD = ?",
        {call.integer("IdCD")});
}

Result seriesOfCentre(ProcedureCall& call) {
    return call.query("SELECT cs.Serie AS Serie, s.Descripcion AS Descripcion FROM CentrosDespachoSeries cs "
                      "JOIN Series s ON s.Serie = cs.Serie WHERE cs.IdCD = ? ORDER BY cs.Serie",
                      {call.integer("IdCD")});
}

// '04': the series a centre can take: those no centre owns yet, whose code or description holds
// the typed text (without regard to case or accents).
Result seriesCandidates(ProcedureCall& call) {
    return call.query("SELECT s.Serie AS Serie, s.Descripcion AS Descripcion FROM Series s "
                      "WHERE NOT EXISTS (SELECT 1 FROM CentrosDespachoSeries cs WHERE cs.Serie = s.Serie) "
                      "AND (instr(normalizar(s.Serie), normalizar(trim(?1))) > 0 "
                      "OR instr(normalizar(s.Descripcion), normalizar(trim(?1))) > 0) ORDER BY s.Serie",
                      {call.text("Consulta", "")});
}

// '05': the active centres for the drop-down lists.
Result activeCentres(ProcedureCall& call) {
    return call.query("SELECT IdCD AS idCD, CentroDespacho FROM CentrosDespacho WHERE Estado = 'A' ORDER BY "
                      "CentroDespacho");
}

// A catalogue of named records with a state ('A' or 'I') and the audit columns.
struct NamedCatalogue {
    const char* table;
    const char* idColumn;   // also the procedure's parameter
    const char* nameColumn; // also the procedure's parameter
    const char* record;     // what one record is called in the messages
    const char* nameTaken;  // the message before the quoted name that another record has
};

const NamedCatalogue Centres{"CentrosDespacho", "IdCD", "CentroDespacho", "centro de despacho",
                             "Ya existe un centro de despacho con el nombre '"};
const NamedCatalogue Reasons{"MotivosRetorno", "IdMotivoRetorno", "MotivoRetorno", "motivo de retorno",
                             "Ya existe el motivo de retorno '"};

// '01' (creating) and '02' of the save procedures: the name must be unique in the catalogue. The
// name is stored as typed (the window decides how short it may be).
Result saveNamed(ProcedureCall& call, const NamedCatalogue& catalogue, bool creating) {
    const std::string table = catalogue.table;
    const std::string idColumn = catalogue.idColumn;
    const std::string nameColumn = catalogue.nameColumn;
    const std::string record = catalogue.record;
    const std::string name = call.text(catalogue.nameColumn, "");
    const std::string state = call.text("Estado", "A");
    const std::string user = call.text("IdUsuario", "");
    const std::int64_t id = creating ? 0 : call.integer(catalogue.idColumn);
    if (!creating &&
        call.query("SELECT 1 FROM " + table + " WHERE " + idColumn + " = ?", {id}).rows.empty()) {
        return errorText("El " + record + " " + std::to_string(id) + " no existe.");
    }
    if (!support::validState(state)) {
        return errorText("El estado del " + record + " debe ser 'A' (activo) o 'I' (inactivo).");
    }
    if (support::nameTaken(call, catalogue.table, catalogue.idColumn, catalogue.nameColumn, name, id)) {
        return errorText(catalogue.nameTaken + support::trimmed(name) + "'.");
    }
    const std::string now = ProcedureCall::now();
    if (creating) {
        call.run("INSERT INTO " + table + " (" + nameColumn +
                     ", Estado, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?)",
                 {name, state, user, now});
    } else {
        call.run("UPDATE " + table + " SET " + nameColumn +
                     " = ?, Estado = ?, IdUsuarioModifica = ?, FechaModifica = ? WHERE " + idColumn + " = ?",
                 {name, state, user, now, id});
    }
    return errorText("");
}

// '03': gives a series to a centre. A series belongs to one centre at most.
Result addSeries(ProcedureCall& call) {
    const std::int64_t id = call.integer("IdCD");
    const std::string serie = support::trimmed(call.text("Serie"));
    if (call.query("SELECT 1 FROM CentrosDespacho WHERE IdCD = ?", {id}).rows.empty()) {
        throw Error("El centro de despacho " + std::to_string(id) + " no existe.");
    }
    if (call.query("SELECT 1 FROM Series WHERE Serie = ?", {serie}).rows.empty()) {
        throw Error("La serie '" + serie + "' no existe.");
    }
    const Result owner = call.query("SELECT cs.IdCD, c.CentroDespacho FROM CentrosDespachoSeries cs "
                                    "JOIN CentrosDespacho c ON c.IdCD = cs.IdCD WHERE cs.Serie = ?",
                                    {serie});
    if (!owner.rows.empty()) {
        if (std::get<std::int64_t>(owner.rows[0][0]) == id) {
            return {};
        }
        throw Error("La serie '" + serie + "' ya está asignada al centro " + toText(owner.rows[0][1]) + ".");
    }
    call.run("INSERT INTO CentrosDespachoSeries (Serie, IdCD, FechaCrea) SELECT Serie, ?, ? FROM Series "
             "WHERE Serie = ?",
             {id, ProcedureCall::now(), serie});
    return {};
}

// '04': takes a series away from the centre that owns it; its pending invoices then belong to
// no centre's list until another centre takes it.
Result removeSeries(ProcedureCall& call) {
    call.run("DELETE FROM CentrosDespachoSeries WHERE Serie = ?", {support::trimmed(call.text("Serie"))});
    return {};
}

// ---------------------------------------------------------------------------------------------
// Return reasons

Result reasons(ProcedureCall& call) {
    return call.query(
        "SELECT IdMotivoRetorno, MotivoRetorno, Estado FROM MotivosRetorno ORDER BY IdMotivoRetorno");
}

Result reason(ProcedureCall& call) {
    return call.query(
        "SELECT MotivoRetorno, Estado, IdUsuarioCrea, FechaCrea, IdUsuarioModifica, FechaModifica "
        "FROM MotivosRetorno WHERE IdMotivoRetorno = ?",
        {call.integer("IdMotivoRetorno")});
}

// '03': the reasons a return can be recorded with: the active ones.
Result activeReasons(ProcedureCall& call) {
    return call.query("SELECT IdMotivoRetorno, MotivoRetorno FROM MotivosRetorno WHERE Estado = 'A' "
                      "ORDER BY MotivoRetorno");
}

} // namespace

void registerDespachosCD(ProcedureRegistry& registry) {
    registry.add("nuvGetDespachosCD", {{"IdCD", ParamType::Integer}, {"Consulta"}})
        .option("01", {}, centres)
        .option("02", {"IdCD"}, centre)
        .option("03", {"IdCD"}, seriesOfCentre)
        .option("04", {"IdCD"}, seriesCandidates)
        .option("05", {}, activeCentres);

    registry
        .add("nuvSetDespachosCD",
             {{"IdCD", ParamType::Integer}, {"CentroDespacho"}, {"Estado"}, {"IdUsuario"}, {"Serie"}})
        .option("01", {"CentroDespacho"}, [](ProcedureCall& call) { return saveNamed(call, Centres, true); })
        .option("02", {"IdCD", "CentroDespacho"},
                [](ProcedureCall& call) { return saveNamed(call, Centres, false); })
        .option("03", {"IdCD", "Serie"}, addSeries)
        .option("04", {"Serie"}, removeSeries);

    registry.add("nuvGetDespachosMotivosR", {{"IdMotivoRetorno", ParamType::Integer}})
        .option("01", {}, reasons)
        .option("02", {"IdMotivoRetorno"}, reason)
        .option("03", {}, activeReasons);

    registry
        .add("nuvSetDespachosMotivosR",
             {{"IdMotivoRetorno", ParamType::Integer}, {"MotivoRetorno"}, {"Estado"}, {"IdUsuario"}})
        .option("01", {"MotivoRetorno"}, [](ProcedureCall& call) { return saveNamed(call, Reasons, true); })
        .option("02", {"IdMotivoRetorno", "MotivoRetorno"},
                [](ProcedureCall& call) { return saveNamed(call, Reasons, false); });
}

} // namespace suitedb
