/*
 * Tests the pickup window and its handover window through the menu, a recording gateway and a
 * scripted UI. Opening the pickups lists the invoices awaiting pickup and loads the first row's
 * products. A key on the list (Enter, Esc or a character) opens the handover singleton, filled
 * from the selected row. The handover checks the receiver's name, records the delivery and prints
 * a report. When the preview closes, the handover goes and the pickups are listed again. Each test
 * clears the recordings before the step it checks, so commands() shows only that step.
 */
#include "DeliveryTestSupport.h"
#include "delivery/frmMov_FacturasRecogen.h"
#include "delivery/frmMov_FacturasRecogenData.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace despachos::test {
namespace {

// The listing of invoices awaiting pickup. It runs when the window opens and again after a
// handover is printed.
const QString AwaitingPickup = QStringLiteral("Exec nuvGetDespachos @OPCION = 'A'");

class PickupTest : public DeliveryTest {
protected:
    // The products query for one invoice, built from the series and number in columns 0 and 1; the
    // number goes in unquoted.
    static QString productsCall(const ReportList* invoices, int row) {
        return "Exec nuvGetFacturas @OPCION='K', @SERIE='" + invoices->text(row, 0) +
               "', @NUMERO=" + invoices->text(row, 1);
    }

    // Enter on the pickups' list opens the handover of the selected invoice.
    frmMov_FacturasRecogenData& openHandover(ReportList* invoices) {
        invoices->setFocus();
        pressKey(Qt::Key_Return);
        return frmMov_FacturasRecogenData::instance();
    }
};

TEST_F(PickupTest, ThePickupRoadRefusesAShortCollectorAndPrintsTheSheet) {
    auto& pickups = openFromMenu<frmMov_FacturasRecogen>();
    EXPECT_EQ(pickups.windowTitle(), "Despacho de Facturas de Recogen");
    auto* invoices = control<ReportList>(&pickups, "lvData");
    auto* products = control<ReportList>(&pickups, "lvProductos");
    ASSERT_GE(invoices->rowCount(), 2);
    // Opening issues the listing first, then the products of the first row.
    EXPECT_EQ(commands(), QStringList({AwaitingPickup, productsCall(invoices, 0)}));
    EXPECT_GT(products->rowCount(), 0);
    const QString serie = invoices->text(0, 0);
    const QString numero = invoices->text(0, 1);

    // Esc opens the handover of the selected invoice; the pickup window stays open and usable.
    invoices->setFocus();
    pressKey(Qt::Key_Escape);
    frmMov_FacturasRecogenData& handover = frmMov_FacturasRecogenData::instance();
    ASSERT_TRUE(waitActive(&handover));
    EXPECT_TRUE(pickups.isVisible());
    EXPECT_TRUE(pickups.isEnabled());
    EXPECT_EQ(control<QLabel>(&handover, "Serie")->text(), serie);
    EXPECT_EQ(control<QLabel>(&handover, "Numero")->text(), numero);
    EXPECT_EQ(control<QLabel>(&handover, "Cliente")->text(), invoices->text(0, 3));
    auto* recibe = control<QLineEdit>(&handover, "Recibe");
    // The handover starts with the focus in Recibe.
    EXPECT_EQ(QApplication::focusWidget(), recibe);

    // Five characters after trimming: refused, with its message and the focus back in Recibe.
    typeText(recibe, " ana b ");
    // The focus is moved away first, so the check below shows the refusal putting it back in
    // Recibe.
    control<QPlainTextEdit>(&handover, "Notas")->setFocus();
    // With the recordings cleared, an empty commands() after the click proves the refusal reached
    // no database.
    gateway.clearRecordings();
    click(&handover, "cImprimir");
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, "INGRESE EL NOMBRE DE LA PERSONA QUE RECOGE EL PRODUCTO");
    EXPECT_EQ(ui.messages()[0].title, "ERROR");
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Information);
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), recibe);
    EXPECT_TRUE(openPreviews().isEmpty());

    // Six: recorded and printed.
    recibe->clear();
    // Six characters pass, and the name and notes reach the command in the form the expected text
    // shows.
    typeText(recibe, "ana bé");
    auto* notas = control<QPlainTextEdit>(&handover, "Notas");
    notas->setFocus();
    typeText(notas, "sin cajas");
    click(&handover, "cImprimir");
    EXPECT_EQ(commands(),
              QStringList({"Exec nuvSetDespachos @OPCION='A', @SERIE='" + serie + "' , @NUMERO=" + numero +
                           ", @RECIBE='ANA Bé', @NOTAS='SIN CAJAS', @USUARIO_ENTREGA='demo'"}));
    ReportPreview* preview = runningPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(gateway.commandTexts("report"), QStringList({"Exec nuvGetDespachos @SERIE='" + serie +
                                                           "', @NUMERO=" + numero + ", @OPCION='B'"}));
    // While the preview runs, the handover is disabled and refuses the user's close, so it stays
    // on screen.
    EXPECT_FALSE(handover.isEnabled());
    EXPECT_FALSE(closeByUser(&handover));
    EXPECT_TRUE(handover.isVisible());

    gateway.clearRecordings();
    preview->close();
    settle();
    // Closing the preview hides the handover and gives the list its focus back. The list is loaded
    // again, and the handed-over invoice no longer appears in it.
    EXPECT_FALSE(handover.isVisible());
    expectInUse(&pickups, invoices);
    EXPECT_EQ(commands().first(), AwaitingPickup);
    for (int row = 0; row < invoices->rowCount(); ++row)
        EXPECT_FALSE(invoices->text(row, 0) == serie && invoices->text(row, 1) == numero);
}

TEST_F(PickupTest, AClickLoadsTheRowsProductsAndCharacterKeysOpenTheHandover) {
    auto& pickups = openFromMenu<frmMov_FacturasRecogen>();
    auto* invoices = control<ReportList>(&pickups, "lvData");
    gateway.clearRecordings();

    // A click loads only that row's products.
    clickRow(invoices, 1);
    EXPECT_EQ(commands(), QStringList({productsCall(invoices, 1)}));

    // An arrow key types no character: nothing opens.
    invoices->setFocus();
    // The handover is not visible afterwards.
    pressKey(Qt::Key_Down);
    EXPECT_FALSE(frmMov_FacturasRecogenData::instance().isVisible());

    // Enter and a letter each open the handover on the current row; Salida closes it and returns
    // the focus to the list.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_A}) {
        invoices->setFocus();
        pressKey(key);
        frmMov_FacturasRecogenData& handover = frmMov_FacturasRecogenData::instance();
        ASSERT_TRUE(waitActive(&handover));
        EXPECT_EQ(control<QLabel>(&handover, "Numero")->text(), invoices->text(invoices->currentRow(), 1));
        click(&handover, "cSalida");
        EXPECT_FALSE(handover.isVisible());
        expectInUse(&pickups, invoices);
    }
}

// The handover works for the pickup window, by the same rule as the liquidation's confirmation:
// "Salida" or the close box on the pickups while it is open bring it to the front, and the
// pickups close only after it.
TEST_F(PickupTest, ThePickupsDoNotCloseWhileTheirHandoverIsOpen) {
    auto& pickups = openFromMenu<frmMov_FacturasRecogen>();
    auto* invoices = control<ReportList>(&pickups, "lvData");
    frmMov_FacturasRecogenData& handover = openHandover(invoices);
    ASSERT_TRUE(waitActive(&handover));

    // false tries the Salida button and true the close box. Each leaves the pickups open, the
    // handover active and the menu hidden.
    for (const bool byUser : {false, true}) {
        pickups.activateWindow();
        ASSERT_TRUE(waitActive(&pickups));
        if (byUser)
            closeByUser(&pickups);
        else
            click(&pickups, "cSalida");
        settle();
        EXPECT_TRUE(pickups.isVisible()) << byUser;
        EXPECT_TRUE(handover.isVisible()) << byUser;
        EXPECT_TRUE(waitActive(&handover)) << byUser;
        EXPECT_FALSE(menu->isVisible()) << byUser;
    }

    // Once the handover is gone, the same Salida closes the pickups and brings the menu back.
    click(&handover, "cSalida");
    expectInUse(&pickups, invoices);
    click(&pickups, "cSalida");
    EXPECT_FALSE(pickups.isVisible());
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(PickupTest, ARefusedHandoverIsShownAndNothingIsPrinted) {
    auto& pickups = openFromMenu<frmMov_FacturasRecogen>();
    auto* invoices = control<ReportList>(&pickups, "lvData");
    frmMov_FacturasRecogenData& handover = openHandover(invoices);
    ASSERT_TRUE(waitActive(&handover));
    control<QLineEdit>(&handover, "Recibe")->setText("PEDRO LOPEZ");
    // The handover's record command begins with this text, as the first test's expected command
    // shows, so it fails with this message.
    gateway.failCommand("Exec nuvSetDespachos @OPCION='A'", "La factura ya fue entregada.");

    click(&handover, "cImprimir");

    EXPECT_EQ(ui.messageTexts().last(), "La factura ya fue entregada.");
    EXPECT_TRUE(openPreviews().isEmpty());
    // The handover stays open and enabled with the typed name kept.
    EXPECT_TRUE(handover.isVisible());
    EXPECT_TRUE(handover.isEnabled());
    EXPECT_EQ(control<QLineEdit>(&handover, "Recibe")->text(), "PEDRO LOPEZ");
}

} // namespace
} // namespace despachos::test
