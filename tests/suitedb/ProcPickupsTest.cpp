// Customer pickups: the invoices waiting at the warehouse, their products, the handover and its
// sheet, and the reports that follow them.

#include "ProcFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Helpers for the pickup window: the waiting list as "SERIE-NUMERO" names, the handover command
// text, and a delivery report for the current month.
class Pickups : public ProcFixture {
protected:
    Texts waiting() {
        // Option 'A' of nuvGetDespachos lists the pickups still waiting; names use the same
        // "SERIE-NUMERO" form as the refusal messages.
        const suitedb::Result rows = run("Exec nuvGetDespachos @OPCION = 'A'");
        Texts names;
        const Texts series = columnOf(rows, "SERIE");
        const Texts numbers = columnOf(rows, "NUMERO");
        for (std::size_t i = 0; i < series.size(); ++i) {
            names.push_back(series[i] + "-" + numbers[i]);
        }
        return names;
    }
    std::string handOver(const Invoice& invoice, const std::string& receiver, const std::string& notes) {
        // Returns only the text, so the same command can go to run or to refusal; the number is
        // spliced in unquoted.
        return "Exec nuvSetDespachos @OPCION='A', @SERIE='" + invoice.serie +
               "' , @NUMERO=" + invoice.numero + ", @RECIBE='" + receiver + "', @NOTAS='" + notes +
               "', @USUARIO_ENTREGA='operador'";
    }
    Texts report(const std::string& option) {
        // Covers the first of this month through today and returns only the NUMERO column.
        return columnOf(run("Exec nuvGetFacturas @FECHA_INICIAL='" + monthStart() + "', @FECHA_FINAL='" +
                            day() + "', @OPCION='" + option + "'"),
                        "NUMERO");
    }
    static bool contains(const Texts& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
};

TEST_F(Pickups, HandedOverOnceWithItsSheet) {
    // Serie and Numero come from two queries with the same filter and the same newest-first order.
    const Invoice invoice{first("SELECT Serie FROM Facturas WHERE RequiereRuta = 0 AND FechaRecibe IS NULL "
                                "ORDER BY Fecha DESC"),
                          first("SELECT Numero FROM Facturas WHERE RequiereRuta = 0 AND FechaRecibe IS NULL "
                                "ORDER BY Fecha DESC")};
    const std::string name = invoice.serie + "-" + invoice.numero;
    ASSERT_TRUE(contains(waiting(), name));
    const suitedb::Result listed = run("Exec nuvGetDespachos @OPCION = 'A'");
    // Checks the first listed row, not necessarily this invoice.
    EXPECT_FALSE(columnOf(listed, "NOMBRE").front().empty()); // the salesperson

    // The products shown in the window and on the sheet are the invoice's lines, in order.
    const suitedb::Result products =
        run("Exec nuvGetFacturas @OPCION='K', @SERIE='" + invoice.serie + "', @NUMERO=" + invoice.numero);
    EXPECT_EQ(static_cast<std::int64_t>(products.rows.size()),
              count("SELECT COUNT(*) FROM FacturasDetalle WHERE Serie = '" + invoice.serie +
                    "' AND Numero = " + invoice.numero));
    const std::string sheetText =
        "Exec nuvGetDespachos @SERIE='" + invoice.serie + "', @NUMERO=" + invoice.numero + ", @OPCION='B'";
    suitedb::Result sheet = run(sheetText);
    EXPECT_EQ(columnOf(sheet, "IDARTICULO"), columnOf(products, "IDARTICULO"));
    EXPECT_EQ(columnOf(sheet, "CANTIDAD"), columnOf(products, "CANTIDAD"));
    // Before the handover, the sheet has no receiver yet.
    EXPECT_EQ(columnOf(sheet, "RECIBE").front(), "");

    EXPECT_TRUE(run(handOver(invoice, "MARIA JOSE ORTIZ ÑAÑEZ", "RETIRA EN PICOP")).columns.empty());
    EXPECT_FALSE(contains(waiting(), name));
    sheet = run(sheetText);
    EXPECT_EQ(columnOf(sheet, "RECIBE").front(), "MARIA JOSE ORTIZ ÑAÑEZ");
    EXPECT_EQ(columnOf(sheet, "NOTAS").front(), "RETIRA EN PICOP");
    // The SQL comparison yields "1" only if the delivering user is operador and the receive date
    // is today in local time.
    EXPECT_EQ(
        first("SELECT UsuarioEntrega || ' ' || date(FechaRecibe) = 'operador ' || date('now', 'localtime') "
              "FROM Facturas WHERE Serie = '" +
              invoice.serie + "' AND Numero = " + invoice.numero),
        "1");
    // The delivered report "L" now lists the invoice and the "M" report does not.
    EXPECT_TRUE(contains(report("L"), name));
    EXPECT_FALSE(contains(report("M"), name));

    // Once handed over it cannot be handed over again.
    const std::string state = businessState();
    // The refusal names the earlier receiver and today's date in the day() format.
    EXPECT_EQ(refusal(handOver(invoice, "OTRA PERSONA DISTINTA", "")),
              "La factura " + name + " ya fue entregada a MARIA JOSE ORTIZ ÑAÑEZ el " + day() + ".");
    EXPECT_EQ(businessState(), state);
}

TEST_F(Pickups, OnlyPickupInvoicesAreHandedOver) {
    const std::string state = businessState();
    const Invoice pending = pendingInvoice(1);
    EXPECT_EQ(refusal(handOver(pending, "JUAN PEREZ LOPEZ", "")),
              "La factura " + pending.serie + "-" + pending.numero +
                  " se entrega en ruta; no es de las que recoge el cliente.");
    EXPECT_EQ(refusal(handOver({"FA", "1"}, "JUAN PEREZ LOPEZ", "")), "La factura FA-1 no existe.");
    // A receiver made only of spaces counts as no name.
    EXPECT_EQ(refusal(handOver(pickupWaiting(), "   ", "")),
              "Debe indicar el nombre de la persona que recoge el producto.");
    // None of the three refused handovers changed any business table.
    EXPECT_EQ(businessState(), state);
}

TEST_F(Pickups, WaitingListHoldsOnlyUncollectedPickups) {
    const suitedb::Result rows = run("Exec nuvGetDespachos @OPCION = 'A'");
    // The window lists exactly the route-free invoices with no receive date.
    EXPECT_EQ(static_cast<std::int64_t>(rows.rows.size()),
              count("SELECT COUNT(*) FROM Facturas WHERE RequiereRuta = 0 AND FechaRecibe IS NULL"));
    const Invoice collected = pickupCollected();
    EXPECT_FALSE(contains(waiting(), collected.serie + "-" + collected.numero));
}

} // namespace
