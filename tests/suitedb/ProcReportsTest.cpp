// The demo company as the windows and reports see it, and what the report data calls return.

#include "ProcFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

using Texts = std::vector<std::string>;

// Colours are three 0–255 components packed as first + second * 256 + third * 65536; 16777215 has
// all three at 255.
constexpr std::int64_t kWhite = 16777215;
constexpr std::int64_t kYellow = 255 + 255 * 256 + 192 * 65536;
constexpr std::int64_t kGreen = 192 + 255 * 256 + 192 * 65536;
constexpr std::int64_t kBlue = 192 + 192 * 256 + 255 * 65536;
constexpr std::int64_t kOrange = 255 + 224 * 256 + 192 * 65536;

// Maps a customer's pending count to a colour: 1 white, 2 yellow, 3 green, 4 blue, and 5 or more
// orange (0 would also give orange).
std::int64_t colourFor(std::size_t pending) {
    switch (pending) {
    case 1:
        return kWhite;
    case 2:
        return kYellow;
    case 3:
        return kGreen;
    case 4:
        return kBlue;
    default:
        return kOrange;
    }
}

// report runs nuvGetFacturas over a date range for one report option.
class DemoReports : public ProcFixture {
protected:
    suitedb::Result report(const std::string& option, const std::string& from, const std::string& to) {
        return run("Exec nuvGetFacturas @FECHA_INICIAL='" + from + "', @FECHA_FINAL='" + to + "', @OPCION='" +
                   option + "'");
    }
};

TEST_F(DemoReports, PendingColoursFollowTheCustomersPendingCount) {
    // The stored flags are checked against the rule first, so the FacturasPendientes count below
    // can be trusted.
    EXPECT_EQ(pendingFlagMismatches(), 0);
    const suitedb::Result all = run("Exec nuvGetDespachos @OPCION='E', @IdCD=0");
    // IdCD 0 lists the pending invoices of every centre.
    EXPECT_EQ(static_cast<std::int64_t>(all.rows.size()), count("SELECT COUNT(*) FROM FacturasPendientes"));
    const Texts customers = columnOf(all, "IdCliente");
    std::map<std::string, std::size_t> perCustomer;
    for (const std::string& customer : customers) {
        // Each customer's count is taken from this listing, which the colour in column 12 is then
        // checked against.
        ++perCustomer[customer];
    }
    std::set<std::int64_t> colours;
    for (std::size_t i = 0; i < all.rows.size(); ++i) {
        const std::int64_t colour = integerOf(all.rows[i][12]);
        EXPECT_EQ(colour, colourFor(perCustomer[customers[i]])) << customers[i];
        colours.insert(colour);
    }
    // The demo data covers all five colour bands.
    EXPECT_EQ(colours, (std::set<std::int64_t>{kWhite, kYellow, kGreen, kBlue, kOrange}));
    // The first six customers have one to six pending invoices.
    for (int n = 1; n <= 6; ++n) {
        // Builds C00001 through C00006.
        const std::string customer = "C0000" + std::to_string(n);
        EXPECT_EQ(run("Exec nuvGetDespachos @OPCION='N', @IdCliente='" + customer + "'").rows.size(),
                  static_cast<std::size_t>(n));
        EXPECT_EQ(perCustomer[customer], static_cast<std::size_t>(n));
    }
    // A customer's invoices come together, and no listed column is NULL.
    for (std::size_t i = 1; i < customers.size(); ++i) {
        // Where the customer changes at i, the previous customer must not appear again later, so
        // each customer's rows form one block.
        if (customers[i] != customers[i - 1]) {
            EXPECT_EQ(std::count(customers.begin() + static_cast<std::ptrdiff_t>(i), customers.end(),
                                 customers[i - 1]),
                      0);
        }
    }
    for (const auto& row : all.rows) {
        for (const auto& value : row) {
            EXPECT_FALSE(std::holds_alternative<std::monostate>(value));
        }
    }
    // Each centre lists the invoices of its own series.
    std::size_t byCentre = 0;
    // Each centre lists only series mapped to it, and the per-centre totals add up to the IdCD 0
    // total.
    for (int centre = 1; centre <= 3; ++centre) {
        const suitedb::Result list = run("Exec nuvGetDespachos @OPCION='E', @IdCD=" + std::to_string(centre));
        EXPECT_FALSE(list.rows.empty());
        byCentre += list.rows.size();
        for (const std::string& serie : columnOf(list, "Serie")) {
            EXPECT_EQ(first("SELECT IdCD FROM CentrosDespachoSeries WHERE Serie = '" + serie + "'"),
                      std::to_string(centre));
        }
    }
    EXPECT_EQ(byCentre, all.rows.size());
}

TEST_F(DemoReports, TripsInEveryStateOfTheirLife) {
    for (const char* centre : {"1", "2", "3"}) {
        EXPECT_FALSE(run(std::string("Exec nuvGetDespachos @OPCION='C', @IDCD=") + centre).rows.empty())
            << centre;
        EXPECT_FALSE(run(std::string("Exec nuvGetDespachos @OPCION='H', @IdCD=") + centre).rows.empty())
            << centre;
    }
    EXPECT_FALSE(emptyOpenTrip().empty());
    EXPECT_FALSE(closedTrip().empty());
    // An open trip that carries more than its vehicle's maximum.
    bool overweight = false;
    for (const std::string& trip : columnOf(run("Exec nuvGetDespachos @OPCION='C', @IDCD=0"), "NUMERO")) {
        // Column 5 is compared with column 4 of the trip header, i.e. carried weight against the
        // vehicle's maximum.
        const auto header = oneRow("Exec nuvGetDespachos @OPCION='D', @NUMERO=" + trip);
        // The || skips the comparison once true, but oneRow still runs for every trip.
        overweight = overweight || std::get<double>(header[5]) > std::get<double>(header[4]);
    }
    EXPECT_TRUE(overweight);
    // On the road: invoices still unsettled, delivered and returned.
    const Texts states = columnOf(run("SELECT DISTINCT d.Estado FROM DespachosDetalle d JOIN Despachos t "
                                      "ON t.Numero = d.Numero WHERE t.Impreso = 1 AND t.RecepcionCerrada = 0 "
                                      "ORDER BY 1"),
                                  "Estado");
    // DISTINCT with ORDER BY 1 makes the expected list exact: delivered, pending and returned.
    EXPECT_EQ(states, (Texts{"E", "P", "R"}));
    // Waiting for the checklist: a verified trip not printed yet and a printed one not verified.
    const Texts checklist = columnOf(run("Exec nuvGetDespachos @OPCION='K'"), "NUMERO");
    const std::string verifiedOpen =
        first("SELECT t.Numero FROM Despachos t WHERE t.Impreso = 0 AND EXISTS "
              "(SELECT 1 FROM DespachosVerificacion v WHERE v.Numero = t.Numero)");
    const std::string printedUnverified = first(
        "SELECT t.Numero FROM Despachos t WHERE t.Impreso = 1 AND t.RecepcionCerrada = 0 AND NOT EXISTS "
        "(SELECT 1 FROM DespachosVerificacion v WHERE v.Numero = t.Numero)");
    const std::string verifiedOnRoad =
        first("SELECT t.Numero FROM Despachos t WHERE t.Impreso = 1 AND t.RecepcionCerrada = 0 AND EXISTS "
              "(SELECT 1 FROM DespachosVerificacion v WHERE v.Numero = t.Numero)");
    ASSERT_FALSE(verifiedOpen.empty());
    ASSERT_FALSE(printedUnverified.empty());
    ASSERT_FALSE(verifiedOnRoad.empty());
    // The checklist holds trips verified but not printed and trips printed but not verified;
    // verified trips on the road and closed trips are left out.
    EXPECT_NE(std::find(checklist.begin(), checklist.end(), verifiedOpen), checklist.end());
    EXPECT_NE(std::find(checklist.begin(), checklist.end(), printedUnverified), checklist.end());
    EXPECT_EQ(std::find(checklist.begin(), checklist.end(), verifiedOnRoad), checklist.end());
    EXPECT_EQ(std::find(checklist.begin(), checklist.end(), closedTrip()), checklist.end());
    // Loads: one sent, one being filled, one empty.
    EXPECT_FALSE(sentLoad().empty());
    EXPECT_FALSE(unsentLoadWithLines().empty());
    // Exactly one load in the demo has no lines.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CargasBee b WHERE NOT EXISTS "
                    "(SELECT 1 FROM CargasBeeDetalle l WHERE l.IdCarga = b.IdCarga)"),
              1);
    // The checklist: titles and numbered questions.
    const suitedb::Result items = run("Exec nuvGetDespachos @OPCION='L'");
    // The first checklist row is a title with Editable "N"; the numbered questions follow it.
    EXPECT_EQ(columnOf(items, "Editable").front(), "N");
    EXPECT_EQ(columnOf(items, "Titulo").front(), "LLANTAS Y FRENOS");
    EXPECT_EQ(columnOf(items, "Pregunta")[1], "Presión y estado de las llantas delanteras");
    EXPECT_EQ(columnOf(items, "Numero")[1], "1");
}

// The parameter is the report option passed to nuvGetFacturas.
class DemoReportsToday : public DemoReports, public ::testing::WithParamInterface<const char*> {};

// Every delivery report, opened on today's date or on the current month, has rows to print.
TEST_P(DemoReportsToday, HaveRowsForTodayAndTheMonth) {
    const suitedb::Result today = report(GetParam(), day(), day());
    EXPECT_FALSE(today.rows.empty()) << GetParam();
    const suitedb::Result month = report(GetParam(), monthStart(), day());
    // The month range includes today, so it has at least as many rows.
    EXPECT_GE(month.rows.size(), today.rows.size());
    // The last column must be REPORTDATE, holding a DateTime.
    const std::size_t stamp = month.columns.size() - 1;
    ASSERT_EQ(month.columns[stamp], "REPORTDATE");
    EXPECT_TRUE(std::holds_alternative<suitedb::DateTime>(month.rows[0][stamp]));
    // A range that ends before it starts has no rows.
    EXPECT_TRUE(report(GetParam(), day(), day(-1)).rows.empty());
}

// The delivery reports checked: delivered pickups "L", "M", pending dispatch "U", on the road "29"
// and delivery times "W".
INSTANTIATE_TEST_SUITE_P(Demo, DemoReportsToday, ::testing::Values("L", "M", "U", "29", "W"));

TEST_F(DemoReports, ReportRowsFollowTheirRules) {
    // A 30-day window ending today.
    const std::string from = day(-30);
    const std::string to = day();
    // Pending dispatch: exactly the pending invoices issued in the range.
    EXPECT_EQ(static_cast<std::int64_t>(report("U", from, to).rows.size()),
              count("SELECT COUNT(*) FROM FacturasPendientes WHERE date(Fecha) >= date('now', 'localtime', "
                    "'-30 days')"));
    // Pickups delivered: collected in the range, with who took them.
    const suitedb::Result delivered = report("L", from, to);
    EXPECT_EQ(static_cast<std::int64_t>(delivered.rows.size()),
              count("SELECT COUNT(*) FROM Facturas WHERE RequiereRuta = 0 AND date(FechaRecibe) >= "
                    "date('now', 'localtime', '-30 days')"));
    for (const std::string& receiver : columnOf(delivered, "RECIBE")) {
        EXPECT_FALSE(receiver.empty());
    }
    // On the road: returned invoices are not on it any more.
    for (const std::string& invoice : columnOf(report("29", from, to), "NUMERO")) {
        const auto dash = invoice.find('-');
        EXPECT_EQ(count("SELECT COUNT(*) FROM DespachosDetalle d JOIN Despachos t ON t.Numero = d.Numero "
                        "WHERE t.RecepcionCerrada = 0 AND d.Estado = 'R' AND d.Serie = '" +
                        invoice.substr(0, dash) + "' AND d.NumeroF = " + invoice.substr(dash + 1)),
                  0)
            << invoice;
    }
    // Delivery times: days from the invoice to its delivery, and its net weight.
    const suitedb::Result times = report("W", from, to);
    ASSERT_FALSE(times.rows.empty());
    // Checks the last row of the times report.
    const auto& row = times.rows.back();
    const std::string invoice = textOf(row[0]);
    const auto dash = invoice.find('-');
    // Column 5 is whole days from invoice date to delivery date, e.g. invoiced on the 2nd and
    // delivered on the 5th gives 3.
    EXPECT_EQ(textOf(row[5]),
              first("SELECT CAST(julianday(date(d.FechaEntrega)) - julianday(date(f.Fecha)) AS INTEGER) "
                    "FROM DespachosDetalle d JOIN Facturas f ON f.Serie = d.Serie AND f.Numero = "
                    "d.NumeroF WHERE d.Estado = 'E' AND d.Serie = '" +
                    invoice.substr(0, dash) + "' AND d.NumeroF = " + invoice.substr(dash + 1)));
    double net = 0;
    for (const auto& line : run("Exec nuvGetDespachos @OPCION='O', @SERIE='" + invoice.substr(0, dash) +
                                "', @NUMERO=" + invoice.substr(dash + 1))
                                .rows) {
        // Sums column 1 of the invoice's option 'O' lines to get the net weight that column 6 must
        // match.
        net += std::get<double>(line[1]);
    }
    // The 0.01 tolerance allows for rounding in the summed doubles.
    EXPECT_NEAR(std::get<double>(row[6]), net, 0.01);
    EXPECT_GE(std::get<std::int64_t>(row[5]), 0);
}

TEST_F(DemoReports, ScaleMultipliesTheBusiness) {
    // Builds a separate database at scale 2 next to the fixture's own.
    const std::string path = pathOf("escala.db");
    suitedb::Database::create(path, 2);
    const auto scaled = suitedb::Database::open(path);
    const auto number = [&](const std::string& sql) { return integerOf(scaled->execute(sql).rows[0][0]); };
    // Customers double exactly, invoices land between 1.8 and 2.2 times, printed trips grow by
    // more than 1.2 times, pilots stay the same and there are 5 loads.
    EXPECT_EQ(number("SELECT COUNT(*) FROM Clientes"), 2 * count("SELECT COUNT(*) FROM Clientes"));
    const double invoices = static_cast<double>(number("SELECT COUNT(*) FROM Facturas")) /
                            static_cast<double>(count("SELECT COUNT(*) FROM Facturas"));
    const double trips = static_cast<double>(number("SELECT COUNT(*) FROM Despachos WHERE Impreso = 1")) /
                         static_cast<double>(count("SELECT COUNT(*) FROM Despachos WHERE Impreso = 1"));
    EXPECT_GT(invoices, 1.8);
    EXPECT_LT(invoices, 2.2);
    EXPECT_GT(trips, 1.2);
    EXPECT_EQ(number("SELECT COUNT(*) FROM Pilotos"), count("SELECT COUNT(*) FROM Pilotos"));
    EXPECT_EQ(number("SELECT COUNT(*) FROM CargasBee"), 5);
    for (int n = 1; n <= 6; ++n) {
        // Customers C00151 to C00156 have one to six pending invoices, just as C00001 to C00006 do
        // in the demo.
        EXPECT_EQ(number("SELECT COUNT(*) FROM FacturasPendientes WHERE IdCliente = 'C0015" +
                         std::to_string(n) + "'"),
                  n);
    }
}

} // namespace
