/*
 * Helpers the procedure handlers share: tidying and formatting texts for messages, building the
 * one-row status results, and checking invoices and names through a ProcedureCall's scalar and
 * query. The existence checks read the SQL EXISTS answer as an integer, 0 or 1. notPending reads
 * the invoice's route flag and its trip lines to choose which Error it raises.
 */
#include "suitedb/ProcedureSupport.h"

#include "suitedb/DateText.h"
#include "suitedb/ProcedureCall.h"

#include <array>

namespace suitedb::support {

// Blanks are space, tab, CR and LF; an empty or all-blank text gives an empty string, and "  FA
// \n" gives "FA".
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::string invoiceName(const std::string& serie, std::int64_t numero) {
    return serie + "-" + std::to_string(numero);
}

// Only the first ten characters are parsed, so a stored "YYYY-MM-DD HH:MM:SS.mmm" is read by its
// date part; any text parseDate does not accept comes back unchanged.
std::string displayDate(const Value& value) {
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string text = toText(value);
    const auto iso = DateText::parseDate(text.substr(0, 10));
    if (!iso) {
        return text;
    }
    // The month digits of the ISO result pick the abbreviation: "2024-03-05" gives month 3,
    // kMonths[2] "Mar", and so "05-Mar-2024".
    const int month = std::stoi(iso->substr(5, 2));
    return iso->substr(8, 2) + "-" + kMonths[static_cast<std::size_t>(month - 1)] + "-" + iso->substr(0, 4);
}

Result errorText(std::string message) {
    return singleRow({"Error"}, {std::move(message)});
}

Result errorCode(std::int64_t code, const char* textColumn, std::string message) {
    return singleRow({"ERROR", textColumn}, {code, std::move(message)});
}

bool validState(const std::string& state) {
    return state == "A" || state == "I";
}

// The identifiers are pasted into the SQL and only the name and `except` are bound. The given name
// is trimmed here and the stored one by trim() in SQL, both then passed through normalizar. The
// record being edited is skipped by its id, so " Norte" finds another route named "norte" but not
// the one under edit.
bool nameTaken(ProcedureCall& call, const char* table, const char* idColumn, const char* nameColumn,
               const std::string& name, std::int64_t except) {
    const std::string sql = std::string("SELECT EXISTS (SELECT 1 FROM ") + table + " WHERE normalizar(trim(" +
                            nameColumn + ")) = normalizar(?) AND " + idColumn + " <> ?)";
    return std::get<std::int64_t>(call.scalar(sql, {trimmed(name), except})) != 0;
}

void requireInvoice(ProcedureCall& call, const std::string& serie, std::int64_t numero) {
    const Value found =
        call.scalar("SELECT EXISTS (SELECT 1 FROM Facturas WHERE Serie = ? AND Numero = ?)", {serie, numero});
    if (std::get<std::int64_t>(found) == 0) {
        throw Error("La factura " + invoiceName(serie, numero) + " no existe.");
    }
}

bool isPending(ProcedureCall& call, const std::string& serie, std::int64_t numero) {
    return std::get<std::int64_t>(
               call.scalar("SELECT EXISTS (SELECT 1 FROM FacturasPendientes WHERE Serie = ? AND Numero = ?)",
                           {serie, numero})) != 0;
}

// Why an invoice that is not pending delivery cannot go on a trip.
[[noreturn]] void notPending(ProcedureCall& call, const std::string& serie, std::int64_t numero) {
    const std::string name = invoiceName(serie, numero);
    const Value needsRoute =
        call.scalar("SELECT RequiereRuta FROM Facturas WHERE Serie = ? AND Numero = ?", {serie, numero});
    if (std::get<std::int64_t>(needsRoute) == 0) {
        throw Error("La factura " + name + " la recoge el cliente en bodega; no se despacha en ruta.");
    }
    // The conditions match those of ReglaPendiente: a delivered line, or an unsettled line whose
    // trip's reception is still open. The ordering puts a delivered line first, then the newest
    // line by IdTabla, so LIMIT 1 keeps the most telling one.
    const Result lines = call.query("SELECT d.Numero, d.Estado FROM DespachosDetalle d "
                                    "JOIN Despachos t ON t.Numero = d.Numero "
                                    "WHERE d.Serie = ? AND d.NumeroF = ? "
                                    "AND (d.Estado = 'E' OR (d.Estado = 'P' AND t.RecepcionCerrada = 0)) "
                                    "ORDER BY d.Estado = 'E' DESC, d.IdTabla DESC LIMIT 1",
                                    {serie, numero});
    if (!lines.rows.empty() && toText(lines.rows[0][1]) == "E") {
        throw Error("La factura " + name + " ya fue entregada (despacho " + toText(lines.rows[0][0]) + ").");
    }
    if (!lines.rows.empty()) {
        throw Error("La factura " + name + " ya está en el despacho " + toText(lines.rows[0][0]) + ".");
    }
    // The invoice needs a route and no blocking trip line was found, yet it is not pending.
    throw Error("La factura " + name + " no está pendiente de entrega.");
}

} // namespace suitedb::support
