/*
 * Tests the reception of delivery trips through the menu, the recording gateway and the demo
 * database. The console lists a centre's trips, and Enter opens the liquidation of one trip with
 * its invoices. On an unsettled invoice, Enter opens the confirmation and Delete opens the return
 * window. Printing closes the reception and shows its report. The tests check four things: the
 * commands each step sends, the rows the database ends with, which window is active or disabled,
 * and that a liquidation cannot close while its confirmation is open. Helpers pick trips with at
 * least two unsettled invoices from the demo data.
 */
#include "DeliveryTestSupport.h"
#include "core/RunContext.h"
#include "delivery/frmMov_RecepcionesCon.h"
#include "delivery/frmMov_RecepcionesData.h"
#include "delivery/frmMov_RecepcionesRec.h"
#include "delivery/frmMov_RecepcionesRet.h"
#include "widgets/DropDown.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace despachos::test {
namespace {

// Column order of the liquidation list, the same as the seven fields in the scripted answer of the
// first test: series, invoice number, date, client, received flag, receiver, notes.
enum { ColSerie, ColNumero, ColFecha, ColCliente, ColRecibio, ColPersona, ColNotas };

class ReceptionTest : public DeliveryTest {
protected:
    // A trip on the road with at least two invoices not settled yet.
    QString tripWithTwoOpenInvoices() const {
        // The lowest-numbered trip that is printed, with its reception still open and at least two
        // detail rows whose Estado is neither E nor R. Gives an empty text when the demo data has
        // none.
        return sqlText("SELECT Numero FROM Despachos d WHERE Impreso = 1 AND RecepcionCerrada = 0 "
                       "AND (SELECT COUNT(*) FROM DespachosDetalle l WHERE l.Numero = d.Numero "
                       "AND l.Estado NOT IN ('E', 'R')) >= 2 ORDER BY Numero LIMIT 1");
    }

    // Picks the trip's centre in the console's selector, as the user does.
    void pickCentreOf(frmMov_RecepcionesCon& console, const QString& trip) {
        auto* centre = control<DropDown>(&console, "idCD");
        // Reads the trip's centre from the database, then finds its place in the selector by key.
        const int index =
            centre->findKey(sqlText("SELECT IdCD FROM Despachos WHERE Numero = ?", {trip.toLongLong()}));
        // The index must lie past the selector's first entry. ASSERT is allowed here because the
        // helper returns void.
        ASSERT_GT(index, 0);
        centre->setCurrentIndex(index);
        // setCurrentIndex alone is not the user's pick, so the activated signal is raised by hand
        // to make the console reload its trips for that centre.
        emit centre->activated(index);
    }

    // Rows of the liquidation list that are not settled yet.
    static QList<int> openRows(const ReportList* list) {
        QList<int> rows;
        for (int row = 0; row < list->rowCount(); ++row) {
            // An empty received column marks a row not yet settled; settled rows show SI or NO.
            if (list->text(row, ColRecibio).isEmpty())
                rows.append(row);
        }
        return rows;
    }

    // The console on centre 1 and the liquidation window opened on `trip` by Enter.
    frmMov_RecepcionesData& openLiquidation(const QString& trip) {
        auto& console = openFromMenu<frmMov_RecepcionesCon>();
        pickCentreOf(console, trip);
        auto* trips = control<ReportList>(&console, "lvData");
        // findRow gives -1 when the trip is not listed, as the last checks of the road test rely
        // on.
        const int row = findRow(trips, 0, trip);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function and this
        // one returns the window.
        EXPECT_GE(row, 0);
        trips->selectRow(row);
        trips->setFocus();
        // Enter on the trips list opens the liquidation singleton for the selected trip.
        pressKey(Qt::Key_Return);
        frmMov_RecepcionesData& liquidation = frmMov_RecepcionesData::instance();
        EXPECT_TRUE(waitActive(&liquidation));
        return liquidation;
    }
};

// An invoice listed without a whole number can be neither confirmed nor sent back: Enter and
// Delete open nothing for it, where a confirmation would have taken the user's typing and then
// done nothing.
TEST_F(ReceptionTest, AnInvoiceListedWithoutAWholeNumberOpensNothing) {
    const QString trip = tripWithTwoOpenInvoices();
    ASSERT_FALSE(trip.isEmpty());
    // The trip's invoice listing is replaced by two rows: one whose number is NULL and one whose
    // number contains a letter.
    gateway.answer("Exec nuvGetDespachos @OPCION='I', @NUMERO=" + trip,
                   {"SERIE", "NUMERO_F", "FECHA", "TNOMBRE", "RECIBE", "PERSONA_RECIBE", "NOTAS"},
                   {{"FA", QVariant(), QVariant(), "SIN NUMERO", "", "", ""},
                    {"FA", "12A", QVariant(), "NUMERO CON LETRA", "", "", ""}});
    frmMov_RecepcionesData& liquidation = openLiquidation(trip);
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    ASSERT_EQ(invoices->rowCount(), 2);
    // Each row is tried with Enter, which would confirm, and with Delete, which would return.
    for (int row = 0; row < invoices->rowCount(); ++row) {
        SCOPED_TRACE(invoices->text(row, ColCliente).toStdString());
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Delete}) {
            invoices->selectRow(row);
            invoices->setFocus();
            gateway.clearRecordings();
            pressKey(key);
            settle();
            EXPECT_FALSE(frmMov_RecepcionesRec::instance().isVisible());
            EXPECT_FALSE(frmMov_RecepcionesRet::instance().isVisible());
            // The liquidation stays active, and no message or nuvSetDespachos command appears.
            EXPECT_TRUE(waitActive(&liquidation));
            EXPECT_TRUE(ui.messages().isEmpty());
            for (const QString& command : commands())
                EXPECT_FALSE(command.startsWith("Exec nuvSetDespachos")) << command.toStdString();
        }
    }
}

TEST_F(ReceptionTest, TheReceptionRoadConfirmsReturnsAndPrints) {
    const QString trip = tripWithTwoOpenInvoices();
    ASSERT_FALSE(trip.isEmpty());
    auto& console = openFromMenu<frmMov_RecepcionesCon>();
    EXPECT_EQ(console.windowTitle(), "Recepción de Documentos de Despachos");
    // Opening the console loads the centres, then the trips of centre 0.
    EXPECT_EQ(commands(),
              QStringList({"nuvGetDespachosCD @Opcion='05'", "Exec nuvGetDespachos @OPCION='H', @IdCD=0"}));
    auto* trips = control<ReportList>(&console, "lvData");

    pickCentreOf(console, trip);
    const QString centre = sqlText("SELECT IdCD FROM Despachos WHERE Numero = ?", {trip.toLongLong()});
    // Picking the trip's centre lists that centre's trips.
    EXPECT_EQ(commands().last(), "Exec nuvGetDespachos @OPCION='H', @IdCD=" + centre);
    const int tripRow = findRow(trips, 0, trip);
    ASSERT_GE(tripRow, 0);
    trips->selectRow(tripRow);
    gateway.clearRecordings();

    // Enter on the trip.
    trips->setFocus();
    pressKey(Qt::Key_Return);
    frmMov_RecepcionesData& liquidation = frmMov_RecepcionesData::instance();
    ASSERT_TRUE(waitActive(&liquidation));
    // The console is disabled while its liquidation is open. The liquidation loads the trip with
    // option D, then its invoices with option I.
    EXPECT_FALSE(console.isEnabled());
    EXPECT_EQ(commands(), QStringList({"Exec nuvGetDespachos @OPCION='D', @NUMERO=" + trip,
                                       "Exec nuvGetDespachos @OPCION='I', @NUMERO=" + trip}));
    EXPECT_EQ(control<QLabel>(&liquidation, "Numero")->text(), trip);
    EXPECT_FALSE(control<QLabel>(&liquidation, "Piloto")->text().isEmpty());
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    const QList<int> open = openRows(invoices);
    // Two unsettled rows are needed: the first is confirmed and the second returned.
    ASSERT_GE(open.size(), 2);
    const QString serie = invoices->text(open[0], ColSerie);
    const QString factura = invoices->text(open[0], ColNumero);

    // Enter on an invoice: the confirmation, filled from the row.
    invoices->selectRow(open[0]);
    gateway.clearRecordings();
    pressKey(Qt::Key_Return);
    frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
    ASSERT_TRUE(waitActive(&confirmation));
    // The confirmation leaves the liquidation enabled; the return window below disables it.
    EXPECT_TRUE(liquidation.isEnabled());
    EXPECT_EQ(control<QLabel>(&confirmation, "Serie")->text(), serie);
    EXPECT_EQ(control<QLabel>(&confirmation, "Numero")->text(), factura);
    EXPECT_EQ(control<QLabel>(&confirmation, "Cliente")->text(), invoices->text(open[0], ColCliente));
    auto* recibe = control<QLineEdit>(&confirmation, "Recibe");
    EXPECT_EQ(QApplication::focusWidget(), recibe);
    typeText(recibe, "juan peña");
    auto* notas = control<QPlainTextEdit>(&confirmation, "Notas");
    notas->setFocus();
    typeText(notas, "todo en orden");
    // Both fields uppercase what is typed, the ñ included.
    EXPECT_EQ(recibe->text(), "JUAN PEÑA");
    EXPECT_EQ(notas->toPlainText(), "TODO EN ORDEN");

    click(&confirmation, "btActualizar");
    // Only the first command is checked; the later ones are not pinned here.
    EXPECT_EQ(commands().first(), "Exec nuvSetDespachos @OPCION='F', @SERIE='" + serie +
                                      "' , @NUMERO=" + factura +
                                      ", @RECIBE='JUAN PEÑA', @NOTAS='TODO EN ORDEN', @USUARIO='demo'");
    EXPECT_FALSE(confirmation.isVisible());
    expectInUse(&liquidation, invoices);
    // The list shows the receiver at once.
    const int confirmed = findRow(invoices, ColNumero, factura);
    EXPECT_EQ(invoices->text(confirmed, ColRecibio), "SI");
    EXPECT_EQ(invoices->text(confirmed, ColPersona), "JUAN PEÑA");
    EXPECT_EQ(invoices->text(confirmed, ColNotas), "TODO EN ORDEN");

    // Delete on another invoice: the return window, with a reason and Yes.
    const QString serie2 = invoices->text(open[1], ColSerie);
    const QString factura2 = invoices->text(open[1], ColNumero);
    invoices->selectRow(open[1]);
    gateway.clearRecordings();
    pressKey(Qt::Key_Delete);
    frmMov_RecepcionesRet& giveBack = frmMov_RecepcionesRet::instance();
    ASSERT_TRUE(waitActive(&giveBack));
    // The return window disables the liquidation.
    EXPECT_FALSE(liquidation.isEnabled());
    // The DO0 permission is checked before the return reasons are loaded.
    EXPECT_EQ(commands(), QStringList({"Exec nuvPermisos @USUARIO='demo', @IDMENU='DO0', @Especial=''",
                                       "Exec nuvGetDespachosMotivosR @Opcion='03'"}));
    EXPECT_EQ(control<QLabel>(&giveBack, "Numero")->text(), factura2);
    auto* reason = control<DropDown>(&giveBack, "idMotivoRetorno");
    ASSERT_GT(reason->count(), 0);
    // No reason is chosen at first. The first entry is then picked and activated as a user would.
    EXPECT_EQ(reason->currentIndex(), -1);
    reason->setCurrentIndex(0);
    emit reason->activated(0);
    auto* remarks = control<QPlainTextEdit>(&giveBack, "Observaciones");
    remarks->setFocus();
    typeText(remarks, "Cliente cerrado");
    EXPECT_EQ(remarks->toPlainText(), "Cliente cerrado");
    ui.clear();
    gateway.clearRecordings();
    // The scripted UI answers Yes to the question the save asks.
    ui.setNextAnswer(MessageAnswer::Yes);
    click(&giveBack, "btActualizar");
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text,
              "Desea marcar la factura como no entregada, este proceso no tiene reversion");
    EXPECT_EQ(ui.messages()[0].title, "Retornar?");
    EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::YesNo);
    const QStringList returned = commands();
    ASSERT_GE(returned.size(), 2);
    EXPECT_EQ(returned[0], "Exec nuvSetDespachos @OPCION='D', @SERIE='" + serie2 + "', @NUMERO=" + trip +
                               ", @NUMERO_F=" + factura2 + ", @IDUSUARIO='demo', @IdMotivoRetorno=" +
                               reason->key(0) + ",@Observaciones='Cliente cerrado'");
    // The list is reloaded before the window closes, and again when the liquidation comes back.
    EXPECT_EQ(returned[1], "Exec nuvGetDespachos @OPCION='I', @NUMERO=" + trip);
    // The return closes the window, marks the detail row R in the database and shows NO in the
    // list.
    EXPECT_FALSE(giveBack.isVisible());
    expectInUse(&liquidation, invoices);
    // The trip and invoice numbers are bound as integers and the series as text.
    EXPECT_EQ(sqlText("SELECT Estado FROM DespachosDetalle WHERE Numero = ? AND Serie = ? AND NumeroF = ?",
                      {trip.toLongLong(), serie2, factura2.toLongLong()}),
              "R");
    EXPECT_EQ(invoices->text(findRow(invoices, ColNumero, factura2), ColRecibio), "NO");

    // "Imprimir", Yes: the reception is closed and shown.
    gateway.clearRecordings();
    ui.clear();
    ui.setNextAnswer(MessageAnswer::Yes);
    // Printing asks first, and the scripted Yes lets option G close the reception.
    click(&liquidation, "cImprimir");
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, "AL IMPRIMIR LA RECEPCION, NO PODRA MODIFICARLA. DESEA PROCEDER?");
    EXPECT_EQ(ui.messages()[0].title, "PROCEDER?");
    EXPECT_EQ(commands(),
              QStringList({"Exec nuvSetDespachos @OPCION='G', @USUARIO='demo', @NUMERO=" + trip}));
    // RecepcionCerrada is 1 once the close is recorded.
    EXPECT_EQ(sqlText("SELECT RecepcionCerrada FROM Despachos WHERE Numero = ?", {trip.toLongLong()}), "1");
    ReportPreview* preview = runningPreview();
    ASSERT_NE(preview, nullptr);
    // The preview's report runs on the gateway's report channel, listing the trip's invoices with
    // option I.
    EXPECT_EQ(gateway.commandTexts("report"),
              QStringList({"Exec nuvGetDespachos @NUMERO=" + trip + ", @OPCION='I'"}));
    // The liquidation stays disabled until the preview is closed.
    EXPECT_FALSE(liquidation.isEnabled());

    preview->close();
    settle();
    EXPECT_FALSE(liquidation.isVisible());
    expectInUse(&console, trips);
    // After the preview the liquidation is gone, the console is back in use and its reloaded list
    // no longer holds the closed trip.
    EXPECT_EQ(findRow(trips, 0, trip), -1);
}

TEST_F(ReceptionTest, TheReturnNeedsPermissionDO0BeforeAnythingElse) {
    // A user the demo permissions refuse for DO0.
    runContext().UserCode = QStringLiteral("operador");
    frmMov_RecepcionesData& liquidation = openLiquidation(tripWithTwoOpenInvoices());
    gateway.clearRecordings();
    ui.clear();

    pressKey(Qt::Key_Delete);

    // Only the permission query runs. The refusal shows its message, opens no return window and
    // leaves the liquidation enabled.
    EXPECT_EQ(commands(), QStringList({"Exec nuvPermisos @USUARIO='operador', @IDMENU='DO0', @Especial=''"}));
    EXPECT_EQ(ui.messageTexts(),
              QStringList({"NO POSEE ACCESO A ESTA OPCION, CONSULTE CON EL ADMINISTRADOR DEL SISTEMA"}));
    EXPECT_FALSE(frmMov_RecepcionesRet::instance().isVisible());
    EXPECT_TRUE(liquidation.isEnabled());
}

TEST_F(ReceptionTest, NotesNeedMoreThanFiveCharactersAfterTrimming) {
    struct Case {
        QString notes;
        bool accepted;
    };
    // The trimmed notes must exceed five characters. ABCDE and its padded form are five, and AB DE
    // is five with its inner space. ABCDEF and AB  DE are six, since both inner spaces count.
    const QList<Case> cases = {
        {"ABCDE", false}, {"   ABCDE   ", false}, {"ABCDEF", true}, {"AB DE", false}, {"AB  DE", true}};
    frmMov_RecepcionesData& liquidation = openLiquidation(tripWithTwoOpenInvoices());
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes.toStdString());
        invoices->setFocus();
        // Enter on the list's current row opens the confirmation each round.
        pressKey(Qt::Key_Return);
        frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
        ASSERT_TRUE(waitActive(&confirmation));
        auto* notas = control<QPlainTextEdit>(&confirmation, "Notas");
        // The notes are set in one step with their spaces, so only the trim rule decides.
        notas->setPlainText(c.notes);
        gateway.clearRecordings();
        ui.clear();
        click(&confirmation, "btActualizar");
        // Accepted notes give no message, send option F and close the confirmation.
        if (c.accepted) {
            EXPECT_TRUE(ui.messages().isEmpty());
            EXPECT_TRUE(commands().first().startsWith("Exec nuvSetDespachos @OPCION='F'"));
            EXPECT_FALSE(confirmation.isVisible());
        } else {
            ASSERT_EQ(ui.messages().size(), 1);
            EXPECT_EQ(ui.messages()[0].text, "DEBE LLENAR LA INFORMACION NECESARIA EN NOTAS");
            EXPECT_EQ(ui.messages()[0].title, "ERROR");
            EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Information);
            EXPECT_TRUE(commands().isEmpty());
            EXPECT_TRUE(confirmation.isVisible());
            // A refusal sends nothing, keeps the window and puts the focus in Notas.
            EXPECT_EQ(QApplication::focusWidget(), notas);
            // Closed by the test so the next round starts again from the liquidation.
            confirmation.close();
            settle();
        }
        // Either way, the liquidation is back in use before the next case.
        expectInUse(&liquidation);
    }
}

TEST_F(ReceptionTest, TheReceiverTakesAHundredCharactersAndEnterRefillsAnOpenConfirmation) {
    frmMov_RecepcionesData& liquidation = openLiquidation(tripWithTwoOpenInvoices());
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    invoices->selectRow(0);
    invoices->setFocus();
    pressKey(Qt::Key_Return);
    frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
    ASSERT_TRUE(waitActive(&confirmation));
    auto* recibe = control<QLineEdit>(&confirmation, "Recibe");
    recibe->clear();
    // Typing 101 letters leaves 100, uppercased.
    typeText(recibe, QString(101, u'a'));
    EXPECT_EQ(recibe->text(), QString(100, u'A'));

    // The liquidation stays usable: Enter on another row refills the open window.
    liquidation.activateWindow();
    ASSERT_TRUE(waitActive(&liquidation));
    invoices->selectRow(1);
    invoices->setFocus();
    pressKey(Qt::Key_Return);
    // Enter on row 1 refills the same confirmation: its number, and the receiver taken from that
    // row's receiver column.
    EXPECT_EQ(control<QLabel>(&confirmation, "Numero")->text(), invoices->text(1, ColNumero));
    EXPECT_EQ(recibe->text(), invoices->text(1, ColPersona));
}

// The confirmation works for the liquidation window: the liquidation does not close while it is
// open, however the user tries ("Salida", the close box, Esc in the list); the confirmation comes
// to the front instead, and nothing can be recorded for a window that is gone.
TEST_F(ReceptionTest, TheLiquidationDoesNotCloseWhileItsConfirmationIsOpen) {
    frmMov_RecepcionesData& liquidation = openLiquidation(tripWithTwoOpenInvoices());
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    invoices->selectRow(openRows(invoices).first());
    invoices->setFocus();
    pressKey(Qt::Key_Return);
    frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
    ASSERT_TRUE(waitActive(&confirmation));
    // Three ways of closing the liquidation, each tried while the confirmation is open.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Salida", [&] { click(&liquidation, "cSalida"); }},
        {"close box", [&] { closeByUser(&liquidation); }},
        {"Esc",
         [&] {
             invoices->setFocus();
             pressKey(Qt::Key_Escape);
         }},
    };
    for (const auto& [way, closeIt] : ways) {
        liquidation.activateWindow();
        ASSERT_TRUE(waitActive(&liquidation)) << way;
        // None of them closes it: the liquidation stays, and the confirmation is brought forward
        // and active.
        closeIt();
        settle();
        EXPECT_TRUE(liquidation.isVisible()) << way;
        EXPECT_TRUE(confirmation.isVisible()) << way;
        EXPECT_TRUE(waitActive(&confirmation)) << way;
    }

    // Closed first, the confirmation gives the liquidation back, which then closes.
    click(&confirmation, "cSalida");
    expectInUse(&liquidation, invoices);
    click(&liquidation, "cSalida");
    EXPECT_FALSE(liquidation.isVisible());
    EXPECT_FALSE(confirmation.isVisible());
    // Once the liquidation closes, its console becomes active again.
    EXPECT_TRUE(waitActive(&frmMov_RecepcionesCon::instance()));
}

// Once the reception is closed nothing more can be confirmed on it: the confirmation goes at
// once, not when the reception's preview is closed.
TEST_F(ReceptionTest, PrintingTheReceptionClosesTheConfirmationAtOnce) {
    const QString trip = tripWithTwoOpenInvoices();
    frmMov_RecepcionesData& liquidation = openLiquidation(trip);
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    invoices->selectRow(openRows(invoices).first());
    invoices->setFocus();
    pressKey(Qt::Key_Return);
    frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
    ASSERT_TRUE(waitActive(&confirmation));
    // The liquidation is brought forward with the confirmation still open, so the print starts
    // while it is open.
    liquidation.activateWindow();
    ASSERT_TRUE(waitActive(&liquidation));

    ui.setNextAnswer(MessageAnswer::Yes);
    click(&liquidation, "cImprimir");
    ASSERT_EQ(sqlText("SELECT RecepcionCerrada FROM Despachos WHERE Numero = ?", {trip.toLongLong()}), "1");
    ReportPreview* preview = runningPreview();
    ASSERT_NE(preview, nullptr);
    // The confirmation is gone while the preview is still running, and the liquidation is
    // disabled.
    EXPECT_FALSE(confirmation.isVisible());
    EXPECT_FALSE(liquidation.isEnabled());

    preview->close();
    settle();
    EXPECT_FALSE(liquidation.isVisible());
    EXPECT_TRUE(waitActive(&frmMov_RecepcionesCon::instance()));
}

TEST_F(ReceptionTest, TheSettledInvoiceStaysSelectedWhenTheListIsReloaded) {
    frmMov_RecepcionesData& liquidation = openLiquidation(tripWithTwoOpenInvoices());
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    // Not the first row, which a freshly filled list could select by itself.
    const int row = openRows(invoices).last();
    ASSERT_GT(row, 0);
    const QString factura = invoices->text(row, ColNumero);
    invoices->selectRow(row);
    invoices->setFocus();
    pressKey(Qt::Key_Return);
    frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
    ASSERT_TRUE(waitActive(&confirmation));
    // A receiver and notes of more than five characters make the save accepted.
    typeText(control<QLineEdit>(&confirmation, "Recibe"), "juan");
    control<QPlainTextEdit>(&confirmation, "Notas")->setPlainText("TODO EN ORDEN");
    gateway.clearRecordings();
    click(&confirmation, "btActualizar");

    expectInUse(&liquidation, invoices);
    // The invoice list is reloaded, yet the selection stays on the same invoice at the same row,
    // now marked SI.
    EXPECT_TRUE(commands().contains("Exec nuvGetDespachos @OPCION='I', @NUMERO=" + liquidation.numero()));
    EXPECT_EQ(invoices->currentRow(), row);
    EXPECT_EQ(invoices->text(row, ColNumero), factura);
    EXPECT_EQ(invoices->text(row, ColRecibio), "SI");
}

TEST_F(ReceptionTest, TheReturnAsksForAReasonFirstAndRecordsNothingUnlessSaved) {
    frmMov_RecepcionesData& liquidation = openLiquidation(tripWithTwoOpenInvoices());
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    const int row = openRows(invoices).first();
    invoices->selectRow(row);
    invoices->setFocus();
    pressKey(Qt::Key_Delete);
    frmMov_RecepcionesRet& giveBack = frmMov_RecepcionesRet::instance();
    ASSERT_TRUE(waitActive(&giveBack));
    gateway.clearRecordings();
    ui.clear();

    // With no reason chosen, the save only shows the reason error.
    click(&giveBack, "btActualizar");
    EXPECT_EQ(ui.messageTexts(), QStringList({"Debe seleccionar un motivo de retorno"}));
    EXPECT_EQ(ui.messages()[0].title, "Error");

    auto* reason = control<DropDown>(&giveBack, "idMotivoRetorno");
    reason->setCurrentIndex(0);
    emit reason->activated(0);
    // Answering No to the question keeps the window open. The empty commands() check then covers
    // both saves since the clear.
    ui.setNextAnswer(MessageAnswer::No);
    click(&giveBack, "btActualizar");
    EXPECT_TRUE(giveBack.isVisible());
    EXPECT_TRUE(commands().isEmpty());

    // Closed by "Salir": nothing recorded, the liquidation is back.
    click(&giveBack, "btRegresar");
    EXPECT_FALSE(giveBack.isVisible());
    expectInUse(&liquidation, invoices);
    // The row is still unsettled.
    EXPECT_EQ(invoices->text(row, ColRecibio), "");
    for (const QString& text : commands())
        EXPECT_FALSE(text.startsWith("Exec nuvSetDespachos")) << text.toStdString();
}

TEST_F(ReceptionTest, RefusalsOfTheDatabaseAreShownAndKeepTheWindowOpen) {
    frmMov_RecepcionesData& liquidation = openLiquidation(tripWithTwoOpenInvoices());
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    invoices->selectRow(openRows(invoices).first());

    // A delivery.
    gateway.failCommand("Exec nuvSetDespachos @OPCION='F'", "La factura no se pudo confirmar.");
    invoices->setFocus();
    pressKey(Qt::Key_Return);
    frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
    ASSERT_TRUE(waitActive(&confirmation));
    control<QPlainTextEdit>(&confirmation, "Notas")->setPlainText("ENTREGADO COMPLETO");
    // The gateway's text is shown, and the confirmation stays open with its notes kept.
    click(&confirmation, "btActualizar");
    EXPECT_EQ(ui.messageTexts().last(), "La factura no se pudo confirmar.");
    EXPECT_TRUE(confirmation.isVisible());
    EXPECT_EQ(control<QPlainTextEdit>(&confirmation, "Notas")->toPlainText(), "ENTREGADO COMPLETO");
    // Closed directly so the return can be tried next.
    confirmation.close();
    settle();

    // A return.
    gateway.failCommand("Exec nuvSetDespachos @OPCION='D'", "La factura no se pudo retornar.");
    invoices->setFocus();
    pressKey(Qt::Key_Delete);
    frmMov_RecepcionesRet& giveBack = frmMov_RecepcionesRet::instance();
    ASSERT_TRUE(waitActive(&giveBack));
    auto* reason = control<DropDown>(&giveBack, "idMotivoRetorno");
    reason->setCurrentIndex(0);
    emit reason->activated(0);
    ui.setNextAnswer(MessageAnswer::Yes);
    click(&giveBack, "btActualizar");
    // The failed return is shown and its window stays open.
    EXPECT_EQ(ui.messageTexts().last(), "La factura no se pudo retornar.");
    EXPECT_TRUE(giveBack.isVisible());
    giveBack.close();
    settle();

    // The reception close: nothing printed.
    gateway.failCommand("Exec nuvSetDespachos @OPCION='G'", "La recepcion no se pudo cerrar.");
    ui.setNextAnswer(MessageAnswer::Yes);
    click(&liquidation, "cImprimir");
    // A failed close shows its message, opens no preview and leaves the liquidation visible and
    // enabled.
    EXPECT_EQ(ui.messageTexts().last(), "La recepcion no se pudo cerrar.");
    EXPECT_TRUE(openPreviews().isEmpty());
    EXPECT_TRUE(liquidation.isVisible());
    EXPECT_TRUE(liquidation.isEnabled());
}

TEST_F(ReceptionTest, TheConsolePrintsTooAndNoLeavesEverything) {
    const QString trip = tripWithTwoOpenInvoices();
    auto& console = openFromMenu<frmMov_RecepcionesCon>();
    auto* trips = control<ReportList>(&console, "lvData");
    trips->selectRow(findRow(trips, 0, trip));
    gateway.clearRecordings();

    // No to the print question sends no command and opens no preview.
    ui.setNextAnswer(MessageAnswer::No);
    click(&console, "cImprimir");
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_TRUE(openPreviews().isEmpty());

    ui.setNextAnswer(MessageAnswer::Yes);
    click(&console, "cImprimir");
    // Yes closes the selected trip's reception with option G from the console itself.
    EXPECT_EQ(commands(),
              QStringList({"Exec nuvSetDespachos @OPCION='G', @USUARIO='demo', @NUMERO=" + trip}));
    ReportPreview* preview = runningPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(console.isEnabled());
    // The console waits for its print: the user's close brings the print to the front.
    EXPECT_FALSE(closeByUser(&console));
    EXPECT_TRUE(console.isVisible());
    // The menu stays hidden while the console is still open.
    EXPECT_FALSE(menu->isVisible());
    preview->close();
    settle();
    // After the preview, the console is in use again and the printed trip is no longer listed.
    expectInUse(&console, trips);
    EXPECT_EQ(findRow(trips, 0, trip), -1);

    // Esc closes the console and gives the menu back.
    trips->setFocus();
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(console.isVisible());
    EXPECT_TRUE(menu->isVisible());
}

} // namespace
} // namespace despachos::test
