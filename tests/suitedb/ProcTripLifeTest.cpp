// The life of a trip through command texts alone: created, filled, printed, checked, received,
// settled and closed, with the refusals of a printed trip and of a closed reception.

#include "ProcFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// The helpers build each procedure call as command text, so the tests read as a series of steps.
// They all act on the database the fixture holds, so each step sees what earlier steps wrote.
class TripLife : public ProcFixture {
protected:
    // Creates a trip header with pilot 3, vehicle 1 and route 1 for the given centre. It returns
    // the first column of the single answered row, which the tests use as the new trip number.
    // Description and notes are checked later on the header and on the printed sheet.
    std::string createTrip(int centre = 1) {
        const auto row = oneRow("Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, @IDVEHICULO=1, "
                                "@DESCRIPCION='ENTREGAS ZONA 1 Y 3', @IdRuta=1,@NOTAS='LLEVAR CONOS', "
                                "@USUARIO='demo',@IdCD=" +
                                std::to_string(centre));
        return textOf(row[0]);
    }
    // An accepted addition is expected to answer no result columns.
    void add(const Invoice& invoice, const std::string& trip) {
        EXPECT_TRUE(run("Exec nuvSetDespachos @OPCION='C', @SERIE='" + invoice.serie +
                        "', @NUMERO_F=" + invoice.numero + ", @NUMERO=" + trip)
                        .columns.empty());
    }
    // Uses the same command text as add, but returns the refusal message so that tests can compare
    // it word for word.
    std::string addRefusal(const Invoice& invoice, const std::string& trip) {
        return refusal("Exec nuvSetDespachos @OPCION='C', @SERIE='" + invoice.serie +
                       "', @NUMERO_F=" + invoice.numero + ", @NUMERO=" + trip);
    }
    // Builds the "SERIE-NUMERO" form that invoices() and the procedures' messages share. For
    // example, serie FA and numero 12 give "FA-12".
    static std::string name(const Invoice& invoice) { return invoice.serie + "-" + invoice.numero; }

    // "SERIE-NUMERO" of the rows of a result with those two columns.
    static Texts invoices(const suitedb::Result& result, const std::string& serie,
                          const std::string& numero) {
        // Both columns are read from the same result, and the loop pairs them by position. This
        // assumes numbers has at least as many entries as series.
        const Texts series = columnOf(result, serie);
        const Texts numbers = columnOf(result, numero);
        Texts names;
        for (std::size_t i = 0; i < series.size(); ++i) {
            names.push_back(series[i] + "-" + numbers[i]);
        }
        return names;
    }
    // Lists a centre's pending invoices from the 'E' listing. The test also passes centre 0 and
    // expects the invoices of centre 1 to appear there too.
    Texts pending(int centre) {
        return invoices(run("Exec nuvGetDespachos @OPCION='E', @IdCD=" + std::to_string(centre)), "Serie",
                        "Numero");
    }
    // Returns the invoices of a trip in the order the 'F' listing gives them. The tests expect
    // this to be the order in which they were added.
    Texts onTrip(const std::string& trip) {
        return invoices(run("Exec nuvGetDespachos @OPCION='F', @NUMERO=" + trip), "SERIE", "NUMERO");
    }
    // Adds @IdCD only when centre is non-empty, because the 'K' listing is called without a
    // centre.
    Texts tripsOf(const std::string& option, const std::string& centre = "") {
        return columnOf(run("Exec nuvGetDespachos @OPCION='" + option + "'" +
                            (centre.empty() ? "" : ", @IdCD=" + centre)),
                        "NUMERO");
    }
    static bool contains(const Texts& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
    // Sums the second column of every row of the 'O' listing for the invoice, each read as a
    // double. An invoice with no rows weighs 0.
    double netWeight(const Invoice& invoice) {
        double sum = 0;
        for (const auto& row : run("Exec nuvGetDespachos @OPCION='O', @SERIE='" + invoice.serie +
                                   "', @NUMERO=" + invoice.numero)
                                   .rows) {
            sum += std::get<double>(row[1]);
        }
        return sum;
    }
    // Reads the sixth header column as a double. It is 0.0 right after creation, and the tests
    // compare it with the sum of the netWeight values of the invoices on the trip.
    double load(const std::string& trip) {
        const auto header = oneRow("Exec nuvGetDespachos @OPCION='D', @NUMERO=" + trip);
        return std::get<double>(header[5]);
    }
    // Answers 'B' only for items whose Editable column is "S". The 'J' command refuses an item
    // that is not a question, as shown for item 1 in RefusesWhatTheRulesForbid.
    void answerChecklist(const std::string& trip) {
        const suitedb::Result items = run("Exec nuvGetDespachos @OPCION='L'");
        const Texts ids = columnOf(items, "Id");
        const Texts editable = columnOf(items, "Editable");
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (editable[i] == "S") {
                run("Exec nuvSetDespachos @OPCION='J', @NUMERO=" + trip + ", @ID=" + ids[i] +
                    ",@VALOR='B',@EXPLICACION=''");
            }
        }
    }
    // Prints as user demo. A later print by operador must keep demo and the first print time.
    void print(const std::string& trip) {
        run("Exec nuvSetDespachos @OPCION='E', @USUARIO='demo', @NUMERO=" + trip);
    }
    // Names only the invoice, never the trip, so the procedure has to find the invoice's trip by
    // itself.
    void confirm(const Invoice& invoice, const std::string& receiver, const std::string& notes) {
        run("Exec nuvSetDespachos @OPCION='F', @SERIE='" + invoice.serie + "' , @NUMERO=" + invoice.numero +
            ", @RECIBE='" + receiver + "', @NOTAS='" + notes + "', @USUARIO='operador'");
    }
    // Builds the return command without running it, so the same text can be run or passed to
    // refusal. The observation text later appears after the reason name in NOTAS.
    std::string returnText(const Invoice& invoice, const std::string& trip, int reason) {
        return "Exec nuvSetDespachos @OPCION='D', @SERIE='" + invoice.serie + "', @NUMERO=" + trip +
               ", @NUMERO_F=" + invoice.numero +
               ", @IDUSUARIO='operador', @IdMotivoRetorno=" + std::to_string(reason) +
               ",@Observaciones='Local cerrado a las 10'";
    }
};

// One long test whose sections build on each other: trip, invoices a to d and the trip named other
// are reused through printing, reception and closing, so each section expects the state the one
// before it left.
TEST_F(TripLife, FromCreationToClosedReception) {
    // Created: the database gives the next number and the centre lists it for preparation.
    const std::string before = first("SELECT MAX(Numero) FROM Despachos");
    const std::string trip = createTrip(1);
    // The new number is one above the highest existing number. For example, a MAX of 120 must give
    // trip 121.
    EXPECT_EQ(std::stoll(trip), std::stoll(before) + 1);
    EXPECT_TRUE(contains(tripsOf("C", "1"), trip));
    // Centre 0 lists trips of every centre, so the trip appears under 0 and 1 but not under 2.
    EXPECT_TRUE(contains(tripsOf("C", "0"), trip));
    EXPECT_FALSE(contains(tripsOf("C", "2"), trip));
    const auto header = oneRow("Exec nuvGetDespachos @OPCION='D', @NUMERO=" + trip);
    EXPECT_EQ(textOf(header[1]), "BYRON ALEXANDER MORALES SIC");
    EXPECT_EQ(textOf(header[2]), "C-458BKT - ISUZU NPR 2018");
    EXPECT_EQ(textOf(header[3]), "ENTREGAS ZONA 1 Y 3");
    // Column 4 reads 4500.0 for vehicle 1, and the load in column 5 starts at zero before any
    // invoice is added.
    EXPECT_EQ(header[4], suitedb::Value{4500.0});
    EXPECT_EQ(header[5], suitedb::Value{0.0});

    // Pending invoices offered, put on the trip: they leave the pending lists.
    const Invoice a = pendingInvoice(1, 0);
    // Indices 0 to 3 pick four distinct pending invoices of centre 1.
    const Invoice b = pendingInvoice(1, 1);
    const Invoice c = pendingInvoice(1, 2);
    const Invoice d = pendingInvoice(1, 3);
    ASSERT_TRUE(contains(pending(1), name(a)));
    ASSERT_TRUE(contains(pending(0), name(a)));
    // The customer of a is read straight from Facturas, so the per-customer 'N' listing can be
    // checked before and after the addition.
    const std::string customer =
        first("SELECT IdCliente FROM Facturas WHERE Serie = '" + a.serie + "' AND Numero = " + a.numero);
    EXPECT_TRUE(contains(
        invoices(run("Exec nuvGetDespachos @OPCION='N', @IdCliente='" + customer + "'"), "Serie", "Numero"),
        name(a)));
    for (const Invoice& invoice : {a, b, c, d}) {
        add(invoice, trip);
    }
    // onTrip must keep the invoices in the order they were added.
    EXPECT_EQ(onTrip(trip), (Texts{name(a), name(b), name(c), name(d)}));
    const Texts stillPending = pending(1);
    for (const Invoice& invoice : {a, b, c, d}) {
        EXPECT_FALSE(contains(stillPending, name(invoice)));
    }
    EXPECT_FALSE(contains(
        invoices(run("Exec nuvGetDespachos @OPCION='N', @IdCliente='" + customer + "'"), "Serie", "Numero"),
        name(a)));
    // The 0.01 tolerance absorbs rounding between the stored load and the sum computed here.
    EXPECT_NEAR(load(trip), netWeight(a) + netWeight(b) + netWeight(c) + netWeight(d), 0.01);
    // A second addition is refused whether it targets the same trip or another open one, and the
    // message names the trip that already holds the invoice.
    EXPECT_EQ(addRefusal(a, trip), "La factura " + name(a) + " ya está en el despacho " + trip + ".");
    const std::string other = openTrip(1);
    EXPECT_EQ(addRefusal(a, other), "La factura " + name(a) + " ya está en el despacho " + trip + ".");

    // Removed: pending again. Moved: on the other open trip.
    run("Exec nuvSetDespachos @OPCION='K', @SERIE='" + b.serie + "', @NUMERO=" + trip +
        ", @NUMERO_F=" + b.numero);
    // The 'K' removal makes b pending again, and the other three invoices keep their order on the
    // trip.
    EXPECT_TRUE(contains(pending(1), name(b)));
    EXPECT_EQ(onTrip(trip), (Texts{name(a), name(c), name(d)}));
    // The 'J' listing offers the trips an invoice can be moved to, which include the other open
    // trip but not the trip itself.
    const Texts openTrips = columnOf(run("Exec nuvgetDespachos @OPCION='J', @NUMERO=" + trip), "NUMERO");
    EXPECT_TRUE(contains(openTrips, other));
    EXPECT_FALSE(contains(openTrips, trip));
    // A move names the source trip in @NUMERO and the destination in @NUMERO_D. Invoice c lands at
    // the end of the other trip and stays off the pending list.
    run("Exec nuvSetDespachos @OPCION='H', @NUMERO_F=" + c.numero + ", @SERIE='" + c.serie +
        "', @NUMERO=" + trip + ", @NUMERO_D=" + other);
    EXPECT_EQ(onTrip(trip), (Texts{name(a), name(d)}));
    EXPECT_EQ(onTrip(other).back(), name(c));
    EXPECT_FALSE(contains(pending(1), name(c)));

    // A second trip deleted: its invoice is pending again.
    const std::string doomed = createTrip(1);
    // Invoice b, pending again after its removal, is reused to fill the trip that is about to be
    // deleted.
    add(b, doomed);
    // Deletion with '01' answers no columns. It removes the header and the detail rows, which
    // sends b back to pending.
    EXPECT_TRUE(run("Exec nuvSetDespachos @Opcion = '01', @Numero=" + doomed).columns.empty());
    EXPECT_FALSE(contains(tripsOf("C", "0"), doomed));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DespachosDetalle WHERE Numero = " + doomed), 0);
    EXPECT_TRUE(contains(pending(1), name(b)));

    // Checklist: the trip waits for it until the answers are stored and it is printed.
    EXPECT_TRUE(contains(tripsOf("K"), trip));
    answerChecklist(trip);
    EXPECT_TRUE(contains(tripsOf("K"), trip));
    // Printing moves the trip from the 'C' list to the 'H' list, with the same centre filtering of
    // 0, 1 and 2.
    print(trip);
    EXPECT_FALSE(contains(tripsOf("K"), trip));
    EXPECT_FALSE(contains(tripsOf("C", "1"), trip));
    EXPECT_TRUE(contains(tripsOf("H", "1"), trip));
    EXPECT_TRUE(contains(tripsOf("H", "0"), trip));
    EXPECT_FALSE(contains(tripsOf("H", "2"), trip));
    // The 'M' listing, given today as both range ends, includes the printed trip.
    EXPECT_TRUE(contains(
        columnOf(run("Exec nuvGetDespachos @OPCION='M', @FDEL='" + day() + "', @FAL='" + day() + "'"),
                 "NUMERO"),
        trip));

    // The sheet: one row per product line, each invoice's lines together, in the order they went on.
    const suitedb::Result sheet = run("Exec nuvGetDespachos @NUMERO=" + trip + ", @OPCION='G'");
    const Texts groups = columnOf(sheet, "IdFactura");
    Texts distinct;
    for (const std::string& group : groups) {
        if (distinct.empty() || distinct.back() != group) {
            distinct.push_back(group);
        }
    }
    EXPECT_EQ(distinct, (Texts{name(a), name(d)}));
    // The number of sheet rows must equal the detail lines of a and d in FacturasDetalle, since
    // the sheet has one row per product line.
    const std::int64_t lines = count("SELECT COUNT(*) FROM FacturasDetalle WHERE (Serie = '" + a.serie +
                                     "' AND Numero = " + a.numero + ") OR (Serie = '" + d.serie +
                                     "' AND Numero = " + d.numero + ")");
    EXPECT_EQ(static_cast<std::int64_t>(groups.size()), lines);
    for (const std::string& number : columnOf(sheet, "NUMERO")) {
        EXPECT_EQ(number, trip);
    }
    EXPECT_EQ(columnOf(sheet, "NOTAS").front(), "LLEVAR CONOS");
    // Column 14 of the first sheet row holds a date-time value.
    EXPECT_TRUE(std::holds_alternative<suitedb::DateTime>(sheet.rows[0][14]));

    // A printed trip refuses additions, removals, moves and deletion, and writes nothing.
    const std::string frozen = "El despacho " + trip + " ya fue impreso y no admite cambios.";
    // This snapshot is taken before the refusals. Finding it unchanged afterwards shows that none
    // of the refused commands wrote anything.
    const std::string state = businessState();
    EXPECT_EQ(addRefusal(b, trip), frozen);
    EXPECT_EQ(refusal("Exec nuvSetDespachos @OPCION='K', @SERIE='" + a.serie + "', @NUMERO=" + trip +
                      ", @NUMERO_F=" + a.numero),
              frozen);
    // Moves are refused both out of the printed trip and into it from the open trip.
    EXPECT_EQ(refusal("Exec nuvSetDespachos @OPCION='H', @NUMERO_F=" + a.numero + ", @SERIE='" + a.serie +
                      "', @NUMERO=" + trip + ", @NUMERO_D=" + other),
              frozen);
    EXPECT_EQ(refusal("Exec nuvSetDespachos @OPCION='H', @NUMERO_F=" + c.numero + ", @SERIE='" + c.serie +
                      "', @NUMERO=" + other + ", @NUMERO_D=" + trip),
              frozen);
    EXPECT_EQ(refusal("Exec nuvSetDespachos @Opcion = '01', @Numero=" + trip),
              "El despacho " + trip + " ya fue impreso y no se puede eliminar.");
    EXPECT_EQ(businessState(), state);
    // Printing again keeps the first printing.
    const std::string printedAt = first("SELECT FechaImpreso FROM Despachos WHERE Numero = " + trip);
    run("Exec nuvSetDespachos @OPCION='E', @USUARIO='operador', @NUMERO=" + trip);
    EXPECT_EQ(first("SELECT FechaImpreso || IdUsuarioImprime FROM Despachos WHERE Numero = " + trip),
              printedAt + "demo");

    // Reception: delivered and returned.
    suitedb::Result received = run("Exec nuvGetDespachos @OPCION='I', @NUMERO=" + trip);
    EXPECT_EQ(invoices(received, "SERIE", "NUMERO_F"), (Texts{name(a), name(d)}));
    EXPECT_EQ(columnOf(received, "RECIBE"), (Texts{"", ""}));
    confirm(a, "ROSA MARIA GOMEZ", "RECIBIDO CONFORME");
    // The first confirmation sets FechaEntrega. Confirming again replaces the receiver and notes
    // but must leave that time as it was.
    const std::string deliveredAt = first("SELECT FechaEntrega FROM DespachosDetalle WHERE Serie = '" +
                                          a.serie + "' AND NumeroF = " + a.numero);
    confirm(a, "ROSA MARIA GOMEZ LOPEZ", "RECIBIDO CONFORME, FIRMA Y SELLO");
    EXPECT_EQ(first("SELECT FechaEntrega FROM DespachosDetalle WHERE Serie = '" + a.serie +
                    "' AND NumeroF = " + a.numero),
              deliveredAt);
    const std::string noReason = returnText(d, trip, 0);
    // A return reason of 0 is refused with its own message, separate from the message for an
    // unknown reason such as 7.
    EXPECT_EQ(refusal(noReason), "Debe seleccionar un motivo de retorno");
    EXPECT_EQ(refusal(returnText(d, trip, 7)), "El motivo de retorno 7 no existe o está inactivo.");
    // Reason 1 is accepted. NOTAS then reads "RETORNADA: ", the reason name and the observation.
    run(returnText(d, trip, 1));
    received = run("Exec nuvGetDespachos @OPCION='I', @NUMERO=" + trip);
    // RECIBE reads SI for the delivered a and NO for the returned d, which keeps its row in the
    // 'I' listing.
    EXPECT_EQ(columnOf(received, "RECIBE"), (Texts{"SI", "NO"}));
    EXPECT_EQ(columnOf(received, "PERSONA_RECIBE"), (Texts{"ROSA MARIA GOMEZ LOPEZ", ""}));
    EXPECT_EQ(columnOf(received, "NOTAS"), (Texts{"RECIBIDO CONFORME, FIRMA Y SELLO",
                                                  "RETORNADA: CLIENTE CERRADO - Local cerrado a las 10"}));
    // A returned invoice is pending again and no longer weighs on the trip; the return is final.
    EXPECT_TRUE(contains(pending(1), name(d)));
    EXPECT_FALSE(contains(pending(1), name(a)));
    // The returned d leaves onTrip and the load, so the load now equals a's weight alone.
    EXPECT_EQ(onTrip(trip), Texts{name(a)});
    EXPECT_NEAR(load(trip), netWeight(a), 0.01);
    // A second return is refused even with another reason, and confirming delivery of a returned
    // invoice is refused too.
    EXPECT_EQ(refusal(returnText(d, trip, 2)), "La factura " + name(d) + " ya fue retornada.");
    EXPECT_EQ(refusal("Exec nuvSetDespachos @OPCION='F', @SERIE='" + d.serie + "' , @NUMERO=" + d.numero +
                      ", @RECIBE='X', @NOTAS='YYYYYY', @USUARIO='demo'"),
              "La factura " + name(d) + " fue retornada en el despacho " + trip +
                  "; no se puede confirmar su entrega.");
    // The 'W' invoice listing for today includes the delivered a.
    EXPECT_TRUE(contains(columnOf(run("Exec nuvGetFacturas @FECHA_INICIAL='" + day() + "', @FECHA_FINAL='" +
                                      day() + "', @OPCION='W'"),
                                  "FACTURA"),
                         name(a)));

    // Reception closed: the trip leaves the list and refuses deliveries and returns.
    run("Exec nuvSetDespachos @OPCION='G', @USUARIO='operador', @NUMERO=" + trip);
    // After the reception is closed with 'G', the trip no longer appears in the 'H' list.
    EXPECT_FALSE(contains(tripsOf("H", "0"), trip));
    const std::string closed = businessState();
    const std::string closedText =
        "La recepción del despacho " + trip + " ya fue cerrada y no admite cambios.";
    EXPECT_EQ(refusal("Exec nuvSetDespachos @OPCION='F', @SERIE='" + a.serie + "' , @NUMERO=" + a.numero +
                      ", @RECIBE='OTRA PERSONA', @NOTAS='CAMBIO DE NOTAS', @USUARIO='demo'"),
              closedText);
    // Returning a is refused for the closed reception even though reason 1 is valid.
    const std::string onlyA = returnText(a, trip, 1);
    EXPECT_EQ(refusal(onlyA), closedText);
    EXPECT_EQ(businessState(), closed);
    // RecepcionCerrada joined with IdUsuarioRecepcion must read 1 followed by the closing user.
    EXPECT_EQ(first("SELECT RecepcionCerrada || IdUsuarioRecepcion FROM Despachos WHERE Numero = " + trip),
              "1operador");
    // The fixture's pending-flag check must find no mismatch at the end of the whole life.
    EXPECT_EQ(pendingFlagMismatches(), 0);
}

// The snapshot is taken before any trip or invoice is picked, and it must match once every refusal
// has run.
TEST_F(TripLife, RefusesWhatTheRulesForbid) {
    const std::string state = businessState();
    const std::string open = openTrip(1);
    const std::string road = roadTrip();
    const Invoice pickup = pickupWaiting();
    // The first delivered detail row by IdTabla supplies the invoice and its trip. All three
    // queries share the same filter and order, so they read the same row.
    const Invoice delivered{
        first("SELECT Serie FROM DespachosDetalle WHERE Estado = 'E' ORDER BY IdTabla"),
        first("SELECT NumeroF FROM DespachosDetalle WHERE Estado = 'E' ORDER BY IdTabla")};
    const std::string deliveredTrip =
        first("SELECT Numero FROM DespachosDetalle WHERE Estado = 'E' ORDER BY IdTabla");
    // FA-1 is expected not to exist, and likewise 999999 as a trip number.
    EXPECT_EQ(addRefusal({"FA", "1"}, open), "La factura FA-1 no existe.");
    EXPECT_EQ(addRefusal(pendingInvoice(1), "999999"), "El despacho 999999 no existe.");
    EXPECT_EQ(addRefusal(pickup, open),
              "La factura " + name(pickup) + " la recoge el cliente en bodega; no se despacha en ruta.");
    EXPECT_EQ(addRefusal(delivered, open),
              "La factura " + name(delivered) + " ya fue entregada (despacho " + deliveredTrip + ").");
    const Invoice onRoad = invoiceOnTrip(road);
    EXPECT_EQ(addRefusal(onRoad, open),
              "La factura " + name(onRoad) + " ya está en el despacho " + road + ".");
    EXPECT_EQ(refusal("Exec nuvSetDespachos @OPCION='K', @SERIE='FA', @NUMERO=" + open + ", @NUMERO_F=1"),
              "La factura FA-1 no está en el despacho " + open + ".");
    const Invoice onOpen = invoiceOnTrip(open);
    // Moving an invoice to the trip it is already on is refused with the already-on-trip message.
    EXPECT_EQ(refusal("Exec nuvSetDespachos @OPCION='H', @NUMERO_F=" + onOpen.numero + ", @SERIE='" +
                      onOpen.serie + "', @NUMERO=" + open + ", @NUMERO_D=" + open),
              "La factura " + name(onOpen) + " ya está en el despacho " + open + ".");
    EXPECT_EQ(refusal("Exec nuvSetDespachos @OPCION='H', @NUMERO_F=" + onOpen.numero + ", @SERIE='" +
                      onOpen.serie + "', @NUMERO=" + open + ", @NUMERO_D=999999"),
              "El despacho 999999 no existe.");
    // Deliveries are settled on trips out on the road only.
    EXPECT_EQ(refusal("Exec nuvSetDespachos @OPCION='F', @SERIE='" + onOpen.serie +
                      "' , @NUMERO=" + onOpen.numero + ", @RECIBE='X', @NOTAS='YYYYYY', @USUARIO='demo'"),
              "El despacho " + open + " no ha sido impreso; aún no ha salido a ruta.");
    // Closing the reception of an unprinted trip is refused with its own message.
    EXPECT_EQ(refusal("Exec nuvSetDespachos @OPCION='G', @USUARIO='demo', @NUMERO=" + open),
              "El despacho " + open + " no ha sido impreso; su recepción no se puede cerrar.");
    // Header of a new trip: every key must name something usable.
    const std::string create = "Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, @IDVEHICULO=9, "
                               "@DESCRIPCION='ENTREGAS', @IdRuta=1,@NOTAS='', @USUARIO='demo',@IdCD=1";
    // Vehicle 9 is inactive while the other fields are valid. Each following header changes a
    // single field of a valid header, so only one check can fail.
    EXPECT_EQ(refusal(create), "El vehículo 9 está inactivo.");
    EXPECT_EQ(
        refusal("Exec nuvSetDespachos @OPCION='B', @IDPILOTO=0, @IDVEHICULO=1, @DESCRIPCION='ENTREGAS', "
                "@IdRuta=1,@NOTAS='', @USUARIO='demo',@IdCD=1"),
        "El piloto 0 no existe.");
    EXPECT_EQ(
        refusal("Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, @IDVEHICULO=1, @DESCRIPCION='ENTREGAS', "
                "@IdRuta=0,@NOTAS='', @USUARIO='demo',@IdCD=1"),
        "La ruta 0 no existe.");
    EXPECT_EQ(
        refusal("Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, @IDVEHICULO=1, @DESCRIPCION='ENTREGAS', "
                "@IdRuta=1,@NOTAS='', @USUARIO='demo',@IdCD=0"),
        "El centro de despacho 0 no existe o está inactivo.");
    // A description made only of spaces counts as missing.
    EXPECT_EQ(refusal("Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, @IDVEHICULO=1, @DESCRIPCION='   ', "
                      "@IdRuta=1,@NOTAS='', @USUARIO='demo',@IdCD=1"),
              "La descripción del despacho es obligatoria.");
    EXPECT_EQ(
        refusal("Exec nuvSetDespachos @OPCION='J', @NUMERO=" + open + ", @ID=1,@VALOR='B',@EXPLICACION=''"),
        "El elemento 1 de la verificación no es una pregunta.");
    // Only B, R or M are accepted as answers. ChecklistAnswersAreReplacedNotDuplicated shows that
    // lowercase m passes.
    EXPECT_EQ(
        refusal("Exec nuvSetDespachos @OPCION='J', @NUMERO=" + open + ", @ID=2,@VALOR='X',@EXPLICACION=''"),
        "La respuesta de la verificación debe ser B, R o M.");
    EXPECT_EQ(businessState(), state);
}

// Closing the reception of a trip on the road sends its invoices still in state P back to the
// pending list of the centre that owns their serie.
TEST_F(TripLife, ClosingAReceptionLeavesUnsettledInvoicesPendingAgain) {
    const std::string road = roadTrip();
    const Invoice unsettled = invoiceOnTrip(road, "P");
    // Pending lists are kept per centre, so the centre is looked up from the invoice's serie.
    const std::string centre =
        first("SELECT IdCD FROM CentrosDespachoSeries WHERE Serie = '" + unsettled.serie + "'");
    EXPECT_FALSE(contains(pending(std::stoi(centre)), name(unsettled)));
    run("Exec nuvSetDespachos @OPCION='G', @USUARIO='demo', @NUMERO=" + road);
    EXPECT_TRUE(contains(pending(std::stoi(centre)), name(unsettled)));
    // It can go on a new trip, and its old trip's history stays.
    const std::string trip = createTrip(1);
    // Adding the invoice to a new trip writes a second detail row while the old row stays, which
    // gives a count of 2.
    add(unsettled, trip);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DespachosDetalle WHERE Serie = '" + unsettled.serie +
                    "' AND NumeroF = " + unsettled.numero),
              2);
    EXPECT_EQ(pendingFlagMismatches(), 0);
}

// A printed trip with no invoices still gives one sheet row carrying the trip number, with column
// 5 empty, and it appears in the 'H' list.
TEST_F(TripLife, AnEmptyTripPrintsItsHeader) {
    const std::string trip = emptyOpenTrip();
    print(trip);
    const suitedb::Result sheet = run("Exec nuvGetDespachos @NUMERO=" + trip + ", @OPCION='G'");
    ASSERT_EQ(sheet.rows.size(), 1u);
    EXPECT_EQ(columnOf(sheet, "NUMERO"), Texts{trip});
    EXPECT_EQ(sheet.rows[0][5], suitedb::Value{});
    EXPECT_TRUE(contains(tripsOf("H", "0"), trip));
}

// Two answers for item 2 must leave a single row holding the second answer. The query joins count,
// value and explanation, giving "1RCAMBIAR PRONTO".
TEST_F(TripLife, ChecklistAnswersAreReplacedNotDuplicated) {
    const std::string trip = openTrip(2);
    run("Exec nuvSetDespachos @OPCION='J', @NUMERO=" + trip +
        ", @ID=2,@VALOR='m',@EXPLICACION='LLANTA LISA'");
    run("Exec nuvSetDespachos @OPCION='J', @NUMERO=" + trip +
        ", @ID=2,@VALOR='R',@EXPLICACION='CAMBIAR PRONTO'");
    EXPECT_EQ(first("SELECT COUNT(*) || Valor || Explicacion FROM DespachosVerificacion WHERE Numero = " +
                    trip + " AND Id = 2"),
              "1RCAMBIAR PRONTO");
}

} // namespace
