/*
 * Tests for the dispatch console window frmMov_DespachosCon, driven through its widgets against
 * the DispatchTest fixture's recorded gateway, demo database and scripted message answers. A
 * typical test opens the console, often selects a trip row, and clears the gateway recordings so
 * that later checks see only the commands caused by the action under test. It then presses keys or
 * clicks buttons and checks the recorded command texts, the list rows, the database rows, and
 * which window is visible, enabled or active. The helpers look up child controls by object name
 * and read the print mark straight from the Despachos table.
 */
#include "DispatchTestSupport.h"
#include "core/Format.h"
#include "dispatch/frmMov_DespachosNew.h"
#include "widgets/DropDown.h"

#include <QPushButton>

namespace despachos::test {
namespace {

// Command text the console sends to fill the centre drop-down; tests compare recorded commands
// against it verbatim.
const QString CentreList = QStringLiteral("nuvGetDespachosCD @Opcion='05'");
// Trip listing for centre 0, expected whenever the list is filled with no centre or the blank
// entry chosen.
const QString TripsOfCentre0 = QStringLiteral("Exec nuvGetDespachos @OPCION='C', @IDCD=0");

// Each helper fetches the control from the console again on every call instead of caching a
// pointer.
class DispatchConsoleTest : public DispatchTest {
protected:
    ReportList* trips(frmMov_DespachosCon& console) { return control<ReportList>(&console, "lvData"); }
    DropDown* centre(frmMov_DespachosCon& console) { return control<DropDown>(&console, "idCD"); }
    QPushButton* button(frmMov_DespachosCon& console, const char* name) {
        return control<QPushButton>(&console, name);
    }

    // Selects the trip's row in the console's list.
    void selectTrip(frmMov_DespachosCon& console, const QString& trip) {
        // findRow searches column 0 for the trip number, and a negative result means the trip is
        // not listed; a failed ASSERT inside this void helper returns only from the helper, with
        // the trip named in the message.
        const int row = findRow(trips(console), 0, trip);
        ASSERT_GE(row, 0) << trip.toStdString();
        trips(console)->selectRow(row);
    }

    // Reads the Impreso column of the trip's row, the mark the print action sets: 0 before
    // printing, 1 after.
    int printed(int trip) const {
        return demo.sqlValue("SELECT Impreso FROM Despachos WHERE Numero = ?", {trip}).toInt();
    }
};

TEST_F(DispatchConsoleTest, OpensOnCentreZeroWithEveryOpenTripAndTheBlankCentre) {
    frmMov_DespachosCon& console = openConsole();

    // Opening sends exactly two commands, in this order: the centre list, then the centre-0 trips.
    EXPECT_EQ(commands(), QStringList({CentreList, TripsOfCentre0}));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(console.windowTitle(), "Generación e Impresión de Despachos");
    EXPECT_EQ(rowTexts(trips(console)), QStringList({"262", "263", "264", "265", "266"}));
    const QDate today = QDate::currentDate();
    // The row is joined with "|": number, today as dd-MMM-yyyy, driver, vehicle, route, and a
    // description ending with today as dd/MM.
    EXPECT_EQ(listRows(trips(console)).first(),
              "262|" + Format(today, "dd-MMM-yyyy") +
                  "|EDGAR ROLANDO HERNANDEZ CUXIL|C-099BNM - FREIGHTLINER M2 106 2016|RUTA 02 MIXCO|"
                  "ENTREGAS RUTA 02 MIXCO " +
                  today.toString("dd/MM"));
    // The blank first entry (key "0"), then the centres; nothing chosen.
    ASSERT_EQ(centre(console)->count(), 4);
    EXPECT_EQ(centre(console)->key(0), "0");
    EXPECT_EQ(centre(console)->itemText(1), "CD CENTRAL GUATEMALA");
    EXPECT_EQ(centre(console)->currentIndex(), -1);
    EXPECT_EQ(QApplication::focusWidget(), trips(console));
}

TEST_F(DispatchConsoleTest, ChoosingACentreListsItsTripsAndTheBlankEntryListsCentreZeroAgain) {
    frmMov_DespachosCon& console = openConsole();
    // Cleared so the first expectation sees only the command caused by choosing the centre.
    gateway.clearRecordings();

    // Setting the index and emitting activated together stand for a user's choice; the expected
    // command shows that the entry's key 1 goes into @IDCD.
    centre(console)->setCurrentIndex(1);
    emit centre(console)->activated(1);
    EXPECT_EQ(commands(), QStringList({"Exec nuvGetDespachos @OPCION='C', @IDCD=1"}));
    EXPECT_EQ(rowTexts(trips(console)), QStringList({"262", "265"}));

    // Index 0 is the blank entry with key "0", so all five centre-0 trips come back.
    centre(console)->setCurrentIndex(0);
    emit centre(console)->activated(0);
    EXPECT_EQ(commands().last(), TripsOfCentre0);
    EXPECT_EQ(trips(console)->rowCount(), 5);
}

TEST_F(DispatchConsoleTest, EveryActivationListsAfresh) {
    frmMov_DespachosCon& console = openConsole();
    // Another workstation deletes a trip meanwhile.
    ASSERT_TRUE(demo.sqlExec("DELETE FROM Despachos WHERE Numero = 266"));
    selectTrip(console, "263");
    gateway.clearRecordings();

    // Return on the focused list opens the contents window for the selected trip.
    trips(console)->setFocus();
    pressKey(Qt::Key_Return);
    frmMov_DespachosData& contents = frmMov_DespachosData::instance();
    ASSERT_TRUE(waitActive(&contents));
    pressKey(Qt::Key_Escape);

    // Coming back from the contents window lists again, so 266 is gone, while the selection stays
    // on 263 even though the row set changed.
    expectInUse(&console, trips(console));
    EXPECT_EQ(commands().last(), TripsOfCentre0);
    EXPECT_EQ(rowTexts(trips(console)), QStringList({"262", "263", "264", "265"}));
    // The trip the user was on is still the selected one.
    EXPECT_EQ(trips(console)->rowText(trips(console)->currentRow()), "263");
}

TEST_F(DispatchConsoleTest, EnterOpensTheSelectedTripInTheContentsWindow) {
    frmMov_DespachosCon& console = openConsole();
    selectTrip(console, "264");
    trips(console)->setFocus();

    pressKey(Qt::Key_Return);

    frmMov_DespachosData& contents = frmMov_DespachosData::instance();
    ASSERT_TRUE(waitActive(&contents));
    EXPECT_EQ(contents.numero(), "264");
    // While the contents window is open, the console stays visible but disabled.
    EXPECT_FALSE(console.isEnabled());
    EXPECT_TRUE(console.isVisible());

    contents.close();
    expectInUse(&console, trips(console));
}

TEST_F(DispatchConsoleTest, NuevoOpensTheHeaderEditorAndItsExitGivesTheConsoleBack) {
    frmMov_DespachosCon& console = openConsole();

    button(console, "cNuevo")->click();
    frmMov_DespachosNew& editor = frmMov_DespachosNew::instance();
    ASSERT_TRUE(waitActive(&editor));
    EXPECT_FALSE(console.isEnabled());

    control<QPushButton>(&editor, "btRegresar")->click();
    expectInUse(&console, trips(console));
}

TEST_F(DispatchConsoleTest, EscAndSalidaCloseTheConsoleAndTheMenuShowsAgain) {
    // Runs the same checks for both ways of closing, opening a new console on each pass;
    // SCOPED_TRACE labels any failure with its pass.
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "Salida");
        frmMov_DespachosCon& console = openConsole();
        if (byEsc) {
            trips(console)->setFocus();
            pressKey(Qt::Key_Escape);
        } else {
            button(console, "cSalida")->click();
            settle();
        }
        EXPECT_FALSE(console.isVisible());
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(menu->isEnabled());
        EXPECT_TRUE(waitActive(menu));
    }
}

TEST_F(DispatchConsoleTest, DeleteAsksFirstAndNoKeepsTheTrip) {
    frmMov_DespachosCon& console = openConsole();
    selectTrip(console, "266");
    gateway.clearRecordings();
    // Scripts the answer to the next message box, so the confirmation returns No without user
    // input.
    ui.setNextAnswer(MessageAnswer::No);

    button(console, "cEliminar")->click();

    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, "Desea eliminar el despacho seleccionado");
    EXPECT_EQ(ui.messages()[0].title, "Eliminar?");
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Question);
    EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::YesNo);
    // With No, no command is sent and both the list and the table keep trip 266.
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_EQ(trips(console)->rowCount(), 5);
    EXPECT_EQ(demo.sqlValue("SELECT COUNT(*) FROM Despachos WHERE Numero = 266").toInt(), 1);
}

TEST_F(DispatchConsoleTest, DeleteOnYesRemovesTheTripAndListsAgain) {
    frmMov_DespachosCon& console = openConsole();
    selectTrip(console, "266");
    gateway.clearRecordings();
    ui.setNextAnswer(MessageAnswer::Yes);

    button(console, "cEliminar")->click();

    // On Yes the delete command carries the trip number, and then the centre-0 list is fetched
    // again.
    EXPECT_EQ(commands(), QStringList({"Exec nuvSetDespachos @Opcion = '01', @Numero=266", TripsOfCentre0}));
    EXPECT_EQ(rowTexts(trips(console)), QStringList({"262", "263", "264", "265"}));
    EXPECT_EQ(demo.sqlValue("SELECT COUNT(*) FROM Despachos WHERE Numero = 266").toInt(), 0);
}

TEST_F(DispatchConsoleTest, PrintAnsweredNoChangesNothing) {
    frmMov_DespachosCon& console = openConsole();
    selectTrip(console, "264");
    gateway.clearRecordings();
    ui.setNextAnswer(MessageAnswer::No);

    button(console, "cImprimir")->click();
    settle();

    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, "AL IMPRIMIR EL DESPACHO, NO PODRA MODIFICARLO. DESEA PROCEDER?");
    EXPECT_EQ(ui.messages()[0].title, "PROCEDER?");
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Question);
    EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    EXPECT_TRUE(openPreviews().isEmpty());
    EXPECT_TRUE(console.isEnabled());
    EXPECT_EQ(printed(264), 0);
}

TEST_F(DispatchConsoleTest, PrintOnYesMarksTheTripShowsItsSheetAndGivesTheConsoleBackWhenTheSheetCloses) {
    frmMov_DespachosCon& console = openConsole();
    selectTrip(console, "264");
    gateway.clearRecordings();
    ui.setNextAnswer(MessageAnswer::Yes);

    button(console, "cImprimir")->click();

    // Marking comes before the sheet is shown; the signed-in user 'demo' goes into @USUARIO.
    EXPECT_EQ(commands(), QStringList({"Exec nuvSetDespachos @OPCION='E', @USUARIO='demo', @NUMERO=264"}));
    EXPECT_EQ(printed(264), 1);
    ASSERT_EQ(openPreviews().size(), 1);
    ReportPreview* preview = openPreviews().front();
    // The preview runs its report while events are processed, so the test waits until it stops
    // before checking the command recorded under "report".
    ASSERT_TRUE(processUntil([&] { return !preview->isRunning(); }));
    EXPECT_EQ(gateway.commandTexts("report"), QStringList({"Exec nuvGetDespachos @NUMERO=264, @OPCION='G'"}));
    EXPECT_FALSE(console.isEnabled());
    ASSERT_TRUE(waitActive(preview));

    // Closed without printing on paper: the mark stays.
    preview->close();
    expectInUse(&console, trips(console));
    EXPECT_EQ(printed(264), 1);
    // The printed trip 264 no longer appears once the console lists again.
    EXPECT_EQ(rowTexts(trips(console)), QStringList({"262", "263", "265", "266"}));
}

TEST_F(DispatchConsoleTest, ARefusedPrintMarkShowsTheDatabaseTextAndNoSheet) {
    frmMov_DespachosCon& console = openConsole();
    selectTrip(console, "264");
    // The given text is the leading part of the mark command that printing sends, so that command
    // fails with this message.
    gateway.failCommand("Exec nuvSetDespachos @OPCION='E'", "El despacho no se pudo marcar.");
    ui.setNextAnswer(MessageAnswer::Yes);

    button(console, "cImprimir")->click();
    settle();

    // The database's text is the last message, shown after the confirmation that was answered Yes.
    EXPECT_EQ(ui.messageTexts().last(), "El despacho no se pudo marcar.");
    EXPECT_TRUE(openPreviews().isEmpty());
    EXPECT_TRUE(console.isEnabled());
}

TEST_F(DispatchConsoleTest, ButtonsThatNeedATripDoNothingOnAnEmptyList) {
    // Answers the trip listing with column names and no rows, so the console opens on an empty
    // list.
    gateway.answer("Exec nuvGetDespachos @OPCION='C'",
                   {"NUMERO", "FECHA", "PILOTO", "VEHICULO", "RUTA", "DESCRIPCION"});
    frmMov_DespachosCon& console = openConsole();
    ASSERT_EQ(trips(console)->rowCount(), 0);
    gateway.clearRecordings();

    // With no row, none of these buttons nor Return shows a message, sends a command or opens the
    // contents window.
    for (const char* name : {"cModificar", "cEliminar", "cImprimir"})
        button(console, name)->click();
    trips(console)->setFocus();
    pressKey(Qt::Key_Return);

    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    EXPECT_FALSE(frmMov_DespachosData::instance().isVisible());
    expectInUse(&console, trips(console));
}

} // namespace
} // namespace despachos::test
