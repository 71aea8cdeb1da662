/*
 * The fixture's helpers run SQL through the inherited run and read cells as text with textOf.
 * first is the base that count and every single-value lookup (openTrip, closedTrip, sentLoad and
 * the like) build on, and it returns "" when no row comes back. The Invoice lookups run their own
 * query instead. When that query does not give exactly one row, they record a non-fatal failure
 * and return an empty Invoice. businessState is meant to be called before and after a refused
 * command, and the two strings are compared. The date helpers print dates in the "dd-Mon-yyyy"
 * form the stored procedures take.
 */
#include "ProcFixture.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

namespace {

// Indexed by QDate::month() - 1, so January, month 1, reads index 0.
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string dayText(const QDate& date) {
    char text[32];
    // Day and year are zero-padded, so 5 March 2024 gives "05-Mar-2024", which is 11 characters
    // and fits well within the 32-byte buffer.
    std::snprintf(text, sizeof text, "%02d-%s-%04d", date.day(),
                  kMonths[static_cast<std::size_t>(date.month() - 1)], date.year());
    return text;
}

} // namespace

std::string ProcFixture::first(const std::string& sql) {
    const suitedb::Result result = run(sql);
    // An empty result and a row with no cells both give "", so callers cannot tell these apart
    // from a cell that is itself empty text.
    if (result.rows.empty() || result.rows[0].empty()) {
        return {};
    }
    return textOf(result.rows[0][0]);
}

std::int64_t ProcFixture::count(const std::string& sql) {
    // std::stoll throws std::invalid_argument on "", so this depends on the query always returning
    // a row, which a bare COUNT(*) does.
    return std::stoll(first(sql));
}

std::string ProcFixture::refusal(const std::string& text) {
    try {
        // The result is thrown away; only whether run throws matters here.
        run(text);
    } catch (const suitedb::Error& failure) {
        // Only suitedb::Error is caught; any other exception escapes to the test.
        return failure.what();
    }
    return "(no error)";
}

std::string ProcFixture::day(int offset) {
    // Uses the local current date; a negative offset goes back in time, so day(-1) is yesterday.
    return dayText(QDate::currentDate().addDays(offset));
}

std::string ProcFixture::monthStart() {
    const QDate today = QDate::currentDate();
    // The first day of the current month, e.g. "01-Mar-2024" on any day in March 2024.
    return dayText(QDate(today.year(), today.month(), 1));
}

std::string ProcFixture::businessState() {
    static constexpr const char* kTables[] = {
        "CentrosDespacho",
        "CentrosDespachoSeries",
        "Pilotos",
        "Vehiculos",
        "Rutas",
        "MotivosRetorno",
        "Facturas",
        "Despachos",
        "DespachosDetalle",
        "DespachosVerificacion",
        "CargasBee",
        "CargasBeeDetalle",
    };
    std::string state;
    for (const char* table : kTables) {
        // Sorting by the first two columns gives the same row order on each call, so the two
        // digests compare matching content.
        const suitedb::Result rows = run(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2");
        std::string content;
        for (const auto& row : rows.rows) {
            for (const auto& value : row) {
                // Every value ends in "|" and every row in a newline, so a value moving to another
                // cell or row changes the text and hence the hash.
                content += textOf(value) + "|";
            }
            content += "\n";
        }
        // std::hash values are only stable within one run, which is enough for a before/after
        // comparison; the row count is printed plainly so a failure message shows it directly.
        state += std::string(table) + ": " + std::to_string(rows.rows.size()) + " rows, digest " +
                 std::to_string(std::hash<std::string>{}(content)) + "\n";
    }
    return state;
}

std::int64_t ProcFixture::pendingFlagMismatches() {
    // Counts invoices whose stored Pendiente column differs from whether a matching ReglaPendiente
    // row exists.
    return count("SELECT COUNT(*) FROM Facturas f WHERE f.Pendiente <> EXISTS "
                 "(SELECT 1 FROM ReglaPendiente r WHERE r.Serie = f.Serie AND r.Numero = f.Numero)");
}

std::string ProcFixture::openTrip(int centre) {
    // Requires at least two detail lines and takes the lowest trip number; the centre is spliced
    // into the SQL as a number.
    return first(
        "SELECT t.Numero FROM Despachos t WHERE t.Impreso = 0 AND t.IdCD = " + std::to_string(centre) +
        " AND (SELECT COUNT(*) FROM DespachosDetalle d WHERE d.Numero = t.Numero) >= 2 ORDER BY t.Numero");
}

std::string ProcFixture::emptyOpenTrip() {
    return first("SELECT t.Numero FROM Despachos t WHERE t.Impreso = 0 AND NOT EXISTS "
                 "(SELECT 1 FROM DespachosDetalle d WHERE d.Numero = t.Numero) ORDER BY t.Numero");
}

std::string ProcFixture::roadTrip() {
    return first(
        "SELECT t.Numero FROM Despachos t WHERE t.Impreso = 1 AND t.RecepcionCerrada = 0 AND EXISTS "
        "(SELECT 1 FROM DespachosDetalle d WHERE d.Numero = t.Numero AND d.Estado = 'P') ORDER BY t.Numero");
}

std::string ProcFixture::closedTrip() {
    return first("SELECT Numero FROM Despachos WHERE RecepcionCerrada = 1 ORDER BY Numero DESC");
}

ProcFixture::Invoice ProcFixture::pendingInvoice(int centre, int skip) {
    const suitedb::Result rows =
        run("SELECT f.Serie, f.Numero FROM FacturasPendientes f JOIN CentrosDespachoSeries s ON s.Serie = "
            "f.Serie "
            "WHERE s.IdCD = " +
            std::to_string(centre) + " ORDER BY f.Fecha DESC, f.Serie, f.Numero LIMIT 1 OFFSET " +
            std::to_string(skip));
    // A non-fatal check, so the test goes on and receives an empty Invoice if nothing matched;
    // skip picks further down the newest-first order, e.g. skip 1 is the second newest.
    EXPECT_EQ(rows.rows.size(), 1u);
    return rows.rows.empty() ? Invoice{} : Invoice{textOf(rows.rows[0][0]), textOf(rows.rows[0][1])};
}

ProcFixture::Invoice ProcFixture::invoiceOnTrip(const std::string& trip, const std::string& state) {
    const suitedb::Result rows = run("SELECT Serie, NumeroF FROM DespachosDetalle WHERE Numero = " + trip +
                                     " AND Estado = '" + state + "' ORDER BY IdTabla LIMIT 1");
    EXPECT_EQ(rows.rows.size(), 1u) << trip << " " << state;
    return rows.rows.empty() ? Invoice{} : Invoice{textOf(rows.rows[0][0]), textOf(rows.rows[0][1])};
}

ProcFixture::Invoice ProcFixture::pickupWaiting() {
    const suitedb::Result rows =
        run("SELECT Serie, Numero FROM Facturas WHERE RequiereRuta = 0 AND FechaRecibe IS NULL "
            "ORDER BY Fecha LIMIT 1");
    EXPECT_EQ(rows.rows.size(), 1u);
    return rows.rows.empty() ? Invoice{} : Invoice{textOf(rows.rows[0][0]), textOf(rows.rows[0][1])};
}

ProcFixture::Invoice ProcFixture::pickupCollected() {
    const suitedb::Result rows =
        run("SELECT Serie, Numero FROM Facturas WHERE RequiereRuta = 0 AND FechaRecibe IS NOT "
            "NULL ORDER BY Fecha LIMIT 1");
    EXPECT_EQ(rows.rows.size(), 1u);
    return rows.rows.empty() ? Invoice{} : Invoice{textOf(rows.rows[0][0]), textOf(rows.rows[0][1])};
}

std::string ProcFixture::unsentLoadWithLines() {
    return first("SELECT b.IdCarga FROM CargasBee b WHERE b.IdBee IS NULL AND EXISTS "
                 "(SELECT 1 FROM CargasBeeDetalle l WHERE l.IdCarga = b.IdCarga) ORDER BY b.IdCarga");
}

std::string ProcFixture::sentLoad() {
    return first("SELECT IdCarga FROM CargasBee WHERE IdBee IS NOT NULL ORDER BY IdCarga");
}

std::vector<std::string> upperSorted(const std::vector<std::string>& names) {
    std::vector<std::string> upper;
    // name is taken by value so the loop can upper-case its own copy.
    for (std::string name : names) {
        for (char& c : name) {
            // Only ASCII a–z are converted; accented letters and other bytes are kept as they are.
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        upper.push_back(name);
    }
    // Sorted by plain byte comparison.
    std::sort(upper.begin(), upper.end());
    return upper;
}
