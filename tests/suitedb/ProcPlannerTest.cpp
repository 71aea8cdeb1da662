// Planner loads: created for a centre, filled with pending invoices, a line removed, the articles
// of each stop, the planner's id recorded (after which the load is kept as sent), deleted.

#include "ProcFixture.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Helpers for nuvSetDespachosBee and nuvGetDespachosBee; create returns the new load's id, and
// status returns the message cell of calls that report a refusal as a row instead of throwing.
class PlannerLoads : public ProcFixture {
protected:
    std::string create(const std::string& description, int centre = 2) {
        // Option 1 returns a single row whose first cell is the new IdCarga; the centre defaults
        // to 2.
        return textOf(oneRow("Exec nuvSetDespachosBee @Opcion=1, @IdCD=" + std::to_string(centre) +
                             ", @Descripcion='" + description + "', @IdUsuario='demo'")[0]);
    }
    std::string addText(const Invoice& invoice, const std::string& load) {
        return "Exec nuvSetDespachosBee @OPCION=2, @SERIE='" + invoice.serie +
               "', @NUMERO=" + invoice.numero + ", @IdCarga=" + load + ",@IdUsuario='operador'";
    }
    suitedb::Result lines(const std::string& load) {
        return run("Exec nuvGetDespachosBee @Opcion=2, @IdCarga=" + load);
    }
    // Used for options 3 and 4, where "" means done and anything else is the refusal text.
    std::string status(const std::string& text) { return textOf(oneRow(text)[0]); }
};

TEST_F(PlannerLoads, CreatedFilledSentAndKept) {
    const std::string before = first("SELECT MAX(IdCarga) FROM CargasBee");
    const std::string load = create("PLAN DE RUTAS OCCIDENTE LUNES");
    // Ids continue from the highest existing one, e.g. a highest IdCarga of 4 gives 5.
    EXPECT_EQ(std::stoll(load), std::stoll(before) + 1);
    const suitedb::Result listed = run("Exec nuvGetDespachosBee @Opcion=1");
    // The new load is listed first.
    EXPECT_EQ(columnOf(listed, "IdCarga").front(), load);
    EXPECT_EQ(columnOf(listed, "Descripcion").front(), "PLAN DE RUTAS OCCIDENTE LUNES");
    EXPECT_EQ(columnOf(listed, "CentroDespacho").front(), "CD OCCIDENTE QUETZALTENANGO");
    EXPECT_TRUE(lines(load).rows.empty());

    // skip 0, 1 and 2 take centre 2's three newest pending invoices.
    const Invoice a = pendingInvoice(2, 0);
    const Invoice b = pendingInvoice(2, 1);
    const Invoice c = pendingInvoice(2, 2);
    for (const Invoice& invoice : {a, b, c}) {
        EXPECT_TRUE(run(addText(invoice, load)).columns.empty());
    }
    suitedb::Result stops = lines(load);
    // Lines come back in the order they were added.
    EXPECT_EQ(columnOf(stops, "Serie"), (Texts{a.serie, b.serie, c.serie}));
    EXPECT_EQ(columnOf(stops, "Numero"), (Texts{a.numero, b.numero, c.numero}));
    const std::string customer =
        first("SELECT IdCliente FROM Facturas WHERE Serie = '" + a.serie + "' AND Numero = " + a.numero);
    EXPECT_EQ(columnOf(stops, "IdCliente").front(), customer);
    EXPECT_EQ(columnOf(stops, "Lat").front(),
              first("SELECT Lat FROM Clientes WHERE IdCliente = '" + customer + "'"));
    EXPECT_EQ(columnOf(stops, "Direccion").front(),
              first("SELECT DireccionEntrega FROM Facturas WHERE Serie = '" + a.serie +
                    "' AND Numero = " + a.numero));
    EXPECT_TRUE(std::holds_alternative<suitedb::DateTime>(stops.rows[0][6]));
    // Column 6 holds a DateTime whose first 11 characters, including the space, are "1900-01-01 ".
    EXPECT_EQ(textOf(stops.rows[0][6]).substr(0, 11), "1900-01-01 ");
    // Loads take invoices pending delivery, each once; the invoices stay pending.
    EXPECT_EQ(refusal(addText(a, load)),
              "La factura " + a.serie + "-" + a.numero + " ya está en la carga " + load + ".");
    const Invoice pickup = pickupWaiting();
    EXPECT_EQ(refusal(addText(pickup, load)), "La factura " + pickup.serie + "-" + pickup.numero +
                                                  " la recoge el cliente en bodega; no se despacha en ruta.");
    EXPECT_EQ(refusal(addText(a, "999999")), "La carga 999999 no existe.");
    // Adding an invoice to a load leaves it in FacturasPendientes.
    EXPECT_EQ(count("SELECT COUNT(*) FROM FacturasPendientes WHERE Serie = '" + a.serie +
                    "' AND Numero = " + a.numero),
              1);

    // Articles of a stop.
    const suitedb::Result articles =
        run("Exec nuvGetDespachosBee @Opcion=3, @Serie='" + a.serie + "', @Numero=" + a.numero);
    EXPECT_EQ(static_cast<std::int64_t>(articles.rows.size()),
              count("SELECT COUNT(*) FROM FacturasDetalle WHERE Serie = '" + a.serie +
                    "' AND Numero = " + a.numero));
    // Column 4 of each article comes back as a double.
    EXPECT_TRUE(std::holds_alternative<double>(articles.rows[0][4]));

    // A line removed.
    const std::string line = columnOf(stops, "IdTabla")[1];
    EXPECT_EQ(status("Exec nuvSetDespachosBee @Opcion=4, @IdTabla=" + line), "");
    EXPECT_EQ(columnOf(lines(load), "Numero"), (Texts{a.numero, c.numero}));
    // Removing the same line again gives a message row, not an Error.
    EXPECT_EQ(status("Exec nuvSetDespachosBee @Opcion=4, @IdTabla=" + line),
              "La línea " + line + " no está en ninguna carga.");

    // Sent: the planner's id is recorded and the load keeps its lines.
    run("Exec nuvSetDespachosBee @Opcion=5, @IdUsuario='demo', @IdBee=55443322,@IdCarga=" + load);
    EXPECT_EQ(first("SELECT IdBee || IdUsuarioEnvia FROM CargasBee WHERE IdCarga = " + load), "55443322demo");
    // Snapshot taken so that the three refused changes below can be shown to write nothing.
    const std::string state = businessState();
    const std::string kept = "La carga " + load + " ya fue enviada a BeeTrack y conserva sus facturas.";
    EXPECT_EQ(refusal(addText(b, load)), kept);
    EXPECT_EQ(status("Exec nuvSetDespachosBee @Opcion=4, @IdTabla=" + columnOf(stops, "IdTabla")[0]), kept);
    EXPECT_EQ(status("Exec nuvSetDespachosBee @Opcion=3, @IdCarga=" + load),
              "La carga " + load + " ya fue enviada a BeeTrack; no se puede eliminar.");
    EXPECT_EQ(businessState(), state);
    // Posted again, it records the planner's new id.
    run("Exec nuvSetDespachosBee @Opcion=5, @IdUsuario='operador', @IdBee=55449999,@IdCarga=" + load);
    EXPECT_EQ(first("SELECT IdBee FROM CargasBee WHERE IdCarga = " + load), "55449999");
    // IdBee 0 is refused with an Error, unlike the message rows of options 3 and 4.
    EXPECT_EQ(refusal("Exec nuvSetDespachosBee @Opcion=5, @IdUsuario='demo', @IdBee=0,@IdCarga=" + load),
              "El identificador de BeeTrack debe ser un número mayor que cero.");
}

TEST_F(PlannerLoads, DeletedWithItsLines) {
    const std::string load = unsentLoadWithLines();
    ASSERT_FALSE(lines(load).rows.empty());
    // Deleting a load that has not been sent removes the load and all its lines.
    EXPECT_EQ(status("Exec nuvSetDespachosBee @Opcion=3, @IdCarga=" + load), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM CargasBee WHERE IdCarga = " + load), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CargasBeeDetalle WHERE IdCarga = " + load), 0);
    // A second delete reports the load as missing.
    EXPECT_EQ(status("Exec nuvSetDespachosBee @Opcion=3, @IdCarga=" + load),
              "La carga " + load + " no existe.");
}

TEST_F(PlannerLoads, ALoadBelongsToAnActiveCentre) {
    // Centre 0 is refused as missing or inactive before any load is created.
    EXPECT_EQ(
        refusal(
            "Exec nuvSetDespachosBee @Opcion=1, @IdCD=0, @Descripcion='CARGA SIN CENTRO', @IdUsuario='demo'"),
        "El centro de despacho 0 no existe o está inactivo.");
}

} // namespace
