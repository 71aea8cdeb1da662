/*
 * Drives the drivers catalogue: a console with a search box, a list and buttons, and a data window
 * of text boxes, masked date boxes, a receipt-series drop-down and a state box. Tests fill the
 * form with fillValid and typeDate, save with grabar, and compare the commands recorded under
 * SaveCall, the messages shown, where the focus lands and, through demo.sqlValue and direct
 * queries, the stored rows. Checks on the form run in a fixed order, each refusal putting the
 * focus in the field it names, and the dates are checked both on leaving the birth date and before
 * a save. expectConsoleBack takes the focus expected on return: the list after a window opened
 * from the list, the search box after one opened with Nuevo.
 */
#include "CatalogTestSupport.h"
#include "catalogs/frmCat_PilotosCon.h"
#include "catalogs/frmCat_PilotosData.h"
#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "widgets/DropDown.h"
#include "widgets/ReportList.h"
#include "widgets/Tag.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace despachos::test {
namespace {

// Prefix of every driver save; sent() filters the recordings by it.
const QString SaveCall = "Exec nuvSetPilotos ";

class DriversTest : public CatalogTest {
protected:
    frmCat_PilotosCon& console() { return frmCat_PilotosCon::instance(); }
    frmCat_PilotosData& data() { return frmCat_PilotosData::instance(); }
    // The list's column 0 is hidden and holds the driver's code, read back with rowText.
    ReportList* list() { return control<ReportList>(&console(), "lvData"); }
    QLineEdit* box(const char* name) { return control<QLineEdit>(&data(), name); }
    QString label(const char* name) { return control<QLabel>(&data(), name)->text(); }
    void grabar() {
        control<QPushButton>(&data(), "btActualizar")->click();
        settle();
    }
    // New is opened here through the console's button, so the focus returns to the search box
    // afterwards.
    void openNew() {
        control<QPushButton>(&console(), "cNuevo")->click();
        ASSERT_TRUE(waitActive(&data()));
    }
    // Types a date into a masked box as the keyboard does.
    void typeDate(const char* name, const QString& digits) {
        QLineEdit* date = box(name);
        date->setFocus();
        settle();
        date->selectAll();
        typeText(date, digits);
    }
    // Fills every field with text that passes its check, Nombre's apostrophe included, then moves
    // the focus off the date boxes so their check on leaving has already run.
    void fillValid(const QString& identity) {
        box("Nombre")->setText("ANA LUCIA O'NEIL");
        box("Direccion")->setText("ZONA 1, 5A AVENIDA");
        box("Telefonos")->setText("5555-1234");
        box("Identificacion")->setText(identity);
        box("Licencia")->setText("C-123456");
        typeDate("Nacimiento", "05121980");
        typeDate("Vencimiento", "31012030");
        box("Nombre")->setFocus();
        settle();
    }
    // `focus` is the console control expected to hold the focus once the data window is gone.
    void expectConsoleBack(const char* focus) {
        EXPECT_FALSE(data().isVisible());
        EXPECT_TRUE(waitActive(&console()));
        EXPECT_TRUE(console().isEnabled());
        EXPECT_EQ(focusName(), focus);
    }
};

TEST_F(DriversTest, SearchUpperCasesTheTextAndTheListKeysWork) {
    openConsole<frmCat_PilotosCon>();
    // Opening the console lists every driver with an empty query.
    EXPECT_EQ(commands(), QStringList{"Exec nuvGetPilotos @OPCION='A', @CONSULTA=''"});
    EXPECT_EQ(console().windowTitle(), "Pilotos");
    EXPECT_GT(list()->rowCount(), 3);
    EXPECT_TRUE(list()->isColumnHidden(0));
    auto* search = control<QLineEdit>(&console(), "tConsulta");
    // The focus starts in the search box.
    EXPECT_EQ(focusName(), "tConsulta");
    auto* eliminar = control<QPushButton>(&console(), "cEliminar");
    EXPECT_FALSE(eliminar->isEnabled());
    EXPECT_FALSE(eliminar->toolTip().isEmpty());

    gateway.clearRecordings();
    // Typing raises a-z to upper case while the accented é is left as typed, giving "PéREZ".
    typeText(search, "pérez");
    EXPECT_EQ(search->text(), "PéREZ");
    search->setText("PEREZ'");
    pressKey(Qt::Key_Return);
    // The trailing apostrophe is doubled, so three quotes come before the closing one; nothing
    // matches and the list empties.
    EXPECT_EQ(commands(), QStringList{"Exec nuvGetPilotos @OPCION='A', @CONSULTA='PEREZ'''"});
    EXPECT_EQ(list()->rowCount(), 0);
    // With an empty list Down keeps the focus in the search box, and Modify opens nothing.
    pressKey(Qt::Key_Down);
    EXPECT_EQ(focusName(), "tConsulta");
    control<QPushButton>(&console(), "cModificar")->click();
    settle();
    EXPECT_FALSE(data().isVisible());

    search->setText("PEREZ");
    pressKey(Qt::Key_Return);
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(list()->text(0, 1), "JUAN CARLOS PEREZ LOPEZ");
    // With a row listed Down moves the focus into the list, and Esc takes it back to the search
    // box.
    pressKey(Qt::Key_Down);
    EXPECT_EQ(focusName(), "lvData");
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(focusName(), "tConsulta");
    list()->setFocus();
    // Insert on the list opens a new record; its code reads "Auto..." until the save.
    pressKey(Qt::Key_Insert);
    ASSERT_TRUE(waitActive(&data()));
    EXPECT_EQ(label("IdPiloto"), "Auto...");
    EXPECT_FALSE(console().isEnabled());
    control<QPushButton>(&data(), "btRegresar")->click();
    settle();
    expectConsoleBack("lvData");
    // Enter on the list opens the selected driver.
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitActive(&data()));
    EXPECT_EQ(box("Nombre")->text(), "JUAN CARLOS PEREZ LOPEZ");
}

TEST_F(DriversTest, EachLengthCheckRefusesFiveTrimmedCharactersInItsOrder) {
    struct Case {
        const char* field;
        QString text;
        QString message; // empty: the check passes
    };
    // The minimum is six characters counted after trimming, so " ABCDE " and "  A-123  " are
    // refused like "ABCDE"; each message is upper case under the title ERROR.
    const QList<Case> cases{
        {"Nombre", "ABCDE", "INGRESE UN NOMBRE VALIDO"},
        {"Nombre", " ABCDE ", "INGRESE UN NOMBRE VALIDO"},
        {"Direccion", "ZONA1", "INGRESE UNA DIRECCION VALIDA"},
        {"Identificacion", "12345", "INGRESE UNA IDENTIFICACION VALIDA"},
        {"Licencia", "  A-123  ", "INGRESE UNA LICENCIA VALIDA"},
    };
    openConsole<frmCat_PilotosCon>();
    openNew();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Refilled on every case so that only the field under test fails.
        fillValid("1111 22222 0101");
        box(c.field)->setText(c.text);
        ui.clear();
        gateway.clearRecordings();
        grabar();
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_EQ(ui.messages()[0].text, c.message);
        EXPECT_EQ(ui.messages()[0].title, "ERROR");
        EXPECT_EQ(focusName(), c.field);
        EXPECT_TRUE(sent(SaveCall).isEmpty());
    }

    // Six characters each pass; the texts go as typed, apostrophes doubled.
    fillValid("1111 22222 0101");
    for (const char* field : {"Nombre", "Direccion", "Identificacion", "Licencia"})
        box(field)->setText(QString(field).left(3) + "'AB");
    auto* series = control<DropDown>(&data(), "Cxc_Transaccion");
    ASSERT_GT(series->count(), 1);
    // Item 0 is the empty choice; choosing item 1 sets the Tag to that item's key, which the save
    // sends.
    EXPECT_TRUE(series->itemText(0).isEmpty());
    series->setCurrentIndex(1);
    const QString code = series->key(1);
    EXPECT_EQ(Tag(series), code);
    ui.clear();
    gateway.clearRecordings();
    // The answer to the "add another?" question that follows a successful new save.
    ui.setNextAnswer(MessageAnswer::Yes);
    grabar();
    // Dates go as dd-MMM-yyyy, telephones as typed; the string is compared whole, its mixed ", "
    // and "," separators included.
    EXPECT_EQ(
        sent(SaveCall),
        QStringList{"Exec nuvSetPilotos @OPCION='A', @NOMBRE='Nom''AB', @DIRECCION='Dir''AB', "
                    "@TELEFONOS='5555-1234', @IDENTIFICACION='Ide''AB', @NACIMIENTO='05-Dec-1980', "
                    "@LICENCIA='Lic''AB', @VENCIMIENTO='31-Jan-2030',@IdUsuario='ADMIN',@Cxc_Transaccion='" +
                    code + "',@Estado='A'"});
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, "REGISTRO INGRESADO EXITOSAMENTE, DESEA AGREGAR OTRO?");
    EXPECT_EQ(ui.messages()[0].title, "AGREGAR?");
    EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::YesNo);
    // The database holds the single apostrophe the user typed.
    EXPECT_EQ(demo.sqlValue("SELECT Nombre FROM Pilotos WHERE Identificacion = ?", {"Ide'AB"}).toString(),
              "Nom'AB");

    // Yes: the window stays open, cleared for the next driver.
    EXPECT_TRUE(data().isVisible());
    // After Yes the form is empty, the birth date shows its bare mask and the console stays
    // disabled.
    EXPECT_EQ(label("IdPiloto"), "Auto...");
    EXPECT_TRUE(box("Nombre")->text().isEmpty());
    EXPECT_EQ(box("Nacimiento")->displayText(), "__-__-____");
    EXPECT_EQ(focusName(), "Nombre");
    EXPECT_FALSE(console().isEnabled());

    // The console lists the new driver as soon as the window closes, and the dispatch lookups find it.
    control<QPushButton>(&data(), "btRegresar")->click();
    settle();
    expectConsoleBack("tConsulta");
    EXPECT_GE(findRow(list(), 1, "Nom'AB"), 0);
    DbScope scope;
    // A search through the catalogue calls with the upper-cased name finds the new driver.
    RowSet active = scope.query(PilotosCalls::SearchDrivers("NOM'AB"));
    ASSERT_TRUE(active.ok());
    ASSERT_FALSE(active.eof());
}

TEST_F(DriversTest, DatesAreCheckedOnLeavingTheBirthDateAndBeforeTheSave) {
    openConsole<frmCat_PilotosCon>();
    openNew();
    fillValid("3333 44444 0101");
    // 31-02-1990 is not a date: Enter on the box shows the message and keeps the focus there.
    typeDate("Nacimiento", "31021990");
    ui.clear();
    pressKey(Qt::Key_Return);
    settle();
    ASSERT_EQ(ui.messageTexts(), QStringList{"Ingrese una fecha válida"});
    EXPECT_EQ(ui.messages()[0].title, "Error");
    EXPECT_EQ(focusName(), "Nacimiento");

    // The expiry date has no check on leaving, but an empty one never reaches the database.
    typeDate("Nacimiento", "01011990");
    box("Vencimiento")->setFocus();
    settle();
    // Clearing the expiry date raises nothing on leaving; the check before the save refuses it and
    // focuses it.
    box("Vencimiento")->clear();
    box("Nombre")->setFocus();
    settle();
    ui.clear();
    gateway.clearRecordings();
    grabar();
    EXPECT_EQ(ui.messageTexts(), QStringList{"Ingrese una fecha válida"});
    EXPECT_EQ(focusName(), "Vencimiento");
    EXPECT_TRUE(sent(SaveCall).isEmpty());
}

// The way out stays open from an empty birth date: a button's Alt letter goes to the button as a
// click on it does, while every other way of leaving the box (Tab, Shift+Tab, Enter, Esc, a
// caption's Alt letter) still keeps the focus there with the message.
TEST_F(DriversTest, AnEmptyBirthDateKeepsTheFocusButAltSReachesSalir) {
    openConsole<frmCat_PilotosCon>();
    openNew();
    auto* salir = control<QPushButton>(&data(), "btRegresar");
    // Salir's caption carries an ampersand, so Alt+S is its key.
    EXPECT_EQ(shownCaption(salir->text()), "Salir");
    EXPECT_EQ(QKeySequence::mnemonic(salir->text()), QKeySequence(Qt::ALT | Qt::Key_S));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } leavings[] = {{Qt::Key_Tab, Qt::NoModifier},
                    {Qt::Key_Backtab, Qt::ShiftModifier},
                    {Qt::Key_Return, Qt::NoModifier},
                    {Qt::Key_Escape, Qt::NoModifier},
                    {Qt::Key_N, Qt::AltModifier}};
    // Each way out is sent to the focused birth-date box, which must answer with the message and
    // keep the focus.
    for (const auto& leaving : leavings) {
        box("Nacimiento")->setFocus();
        settle();
        ui.clear();
        QTest::keyClick(QApplication::focusWidget(), leaving.key, leaving.modifiers);
        settle();
        EXPECT_EQ(ui.messageTexts(), QStringList{"Ingrese una fecha válida"}) << int(leaving.key);
        EXPECT_EQ(focusName(), "Nacimiento") << int(leaving.key);
    }

    ui.clear();
    // Alt+S moves the focus to Salir with no message.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    settle();
    EXPECT_EQ(focusName(), "btRegresar");
    EXPECT_TRUE(ui.messages().isEmpty());
    // The letter presses the button too: the window closes without a word.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !data().isVisible(); }));
    EXPECT_TRUE(ui.messages().isEmpty());
    expectConsoleBack("tConsulta");
}

TEST_F(DriversTest, ChangingADriverLoadsItShowsTheAuditAndSavesByItsCode) {
    openConsole<frmCat_PilotosCon>();
    const int row = findRow(list(), 1, "JUAN CARLOS PEREZ LOPEZ");
    ASSERT_GE(row, 0);
    // The row's code, sent as @IDPILOTO and shown in the IdPiloto label.
    const QString id = list()->rowText(row);
    list()->selectRow(row);
    list()->setFocus();
    gateway.clearRecordings();
    control<QPushButton>(&console(), "cModificar")->click();
    ASSERT_TRUE(waitActive(&data()));
    // Modify loads the driver with option 'B' and its code.
    EXPECT_EQ(sent("Exec nuvGetPilotos @OPCION='B'"),
              QStringList{"Exec nuvGetPilotos @OPCION='B', @IDPILOTO=" + id});
    EXPECT_EQ(data().windowTitle(), "Pilotos - Datos Generales");
    EXPECT_EQ(label("IdPiloto"), id);
    EXPECT_EQ(box("Direccion")->text(), "COLONIA EL MILAGRO, MIXCO");
    EXPECT_TRUE(box("Nacimiento")->text().contains("-1982"));
    // dd-MMM-yyyy is 11 characters, e.g. "05-Dec-1982".
    EXPECT_EQ(box("Nacimiento")->text().size(), 11);
    EXPECT_TRUE(control<QCheckBox>(&data(), "Estado")->isChecked());
    EXPECT_EQ(label("IdUsuarioCrea"), "demo");
    EXPECT_EQ(label("IdUsuarioModifica"), "N/A");
    EXPECT_FALSE(label("FechaCrea").isEmpty());
    // The drop-down shows code-description; the save sends the code alone, 'RR1'.
    EXPECT_TRUE(control<DropDown>(&data(), "Cxc_Transaccion")->currentText().startsWith("RR1-"));

    box("Nombre")->setText("JUAN CARLOS PEREZ D'LEON");
    control<QCheckBox>(&data(), "Estado")->setChecked(false);
    gateway.clearRecordings();
    grabar();
    const QStringList saves = sent(SaveCall);
    ASSERT_EQ(saves.size(), 1);
    // Only the start and the end of the command are compared; the fields in between are not.
    EXPECT_TRUE(saves[0].startsWith("Exec nuvSetPilotos @OPCION='B', @IDPILOTO=" + id +
                                    ", @NOMBRE='JUAN CARLOS PEREZ D''LEON', @DIRECCION="));
    EXPECT_TRUE(saves[0].endsWith(",@IdUsuario='ADMIN',@Cxc_Transaccion='RR1',@Estado='I'"));
    expectConsoleBack("lvData");
    EXPECT_GE(findRow(list(), 1, "JUAN CARLOS PEREZ D'LEON"), 0);
    EXPECT_EQ(demo.sqlValue("SELECT Estado FROM Pilotos WHERE IdPiloto = ?", {id.toLongLong()}).toString(),
              "I");
}

// A driver whose receipt series the list no longer offers (it is of another kind now) shows it
// as its row would read; a save that leaves it sends it back unchanged and the database takes
// it; another series chosen then replaces it.
TEST_F(DriversTest, ASeriesTheListNoLongerOffersIsShownAndKeptUntilChanged) {
    // Adds series RV9 with a TIPO2 of 'X', which the drop-down does not list, then gives it to the
    // driver below.
    ASSERT_TRUE(demo.sqlExec("INSERT INTO CXC_TRANSACCIONES (CODIGO, DESCRIPCION, TIPO2) "
                             "VALUES ('RV9', 'RECIBOS VIEJOS', 'X')"));
    openConsole<frmCat_PilotosCon>();
    const int row = findRow(list(), 1, "JUAN CARLOS PEREZ LOPEZ");
    ASSERT_GE(row, 0);
    const qint64 id = list()->rowText(row).toLongLong();
    ASSERT_TRUE(demo.sqlExec("UPDATE Pilotos SET Cxc_Transaccion = 'RV9' WHERE IdPiloto = ?", {id}));
    const auto open = [&] {
        list()->selectRow(row);
        list()->setFocus();
        control<QPushButton>(&console(), "cModificar")->click();
        return waitActive(&data());
    };
    ASSERT_TRUE(open());
    auto* series = control<DropDown>(&data(), "Cxc_Transaccion");
    EXPECT_EQ(series->currentText(), "RV9-RECIBOS VIEJOS");
    // The missing series is appended as the last item so the driver's current value can be shown.
    EXPECT_EQ(series->findText("RV9-RECIBOS VIEJOS"), series->count() - 1);
    EXPECT_EQ(Tag(series), "RV9");

    box("Telefonos")->setText("5555-0000");
    gateway.clearRecordings();
    grabar();
    ASSERT_EQ(sent(SaveCall).size(), 1);
    // Left untouched, RV9 goes back in the save unchanged.
    EXPECT_TRUE(sent(SaveCall)[0].endsWith(",@Cxc_Transaccion='RV9',@Estado='A'"))
        << sent(SaveCall)[0].toStdString();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join('\n').toStdString();
    expectConsoleBack("lvData");
    EXPECT_EQ(
        demo.sqlValue("SELECT Telefonos || ' ' || Cxc_Transaccion FROM Pilotos WHERE IdPiloto = ?", {id})
            .toString(),
        "5555-0000 RV9");

    // Another series chosen replaces it; the one no longer offered is not offered again.
    ASSERT_TRUE(open());
    ASSERT_EQ(series->currentText(), "RV9-RECIBOS VIEJOS");
    series->setCurrentIndex(1);
    const QString chosen = series->key(1);
    grabar();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join('\n').toStdString();
    EXPECT_EQ(demo.sqlValue("SELECT Cxc_Transaccion FROM Pilotos WHERE IdPiloto = ?", {id}).toString(),
              chosen);
    ASSERT_TRUE(open());
    // Once replaced, RV9 is no longer added to the drop-down.
    EXPECT_EQ(series->findText("RV9-RECIBOS VIEJOS"), -1);
    EXPECT_EQ(series->currentKey(), chosen);
}

// A driver listed without a whole-number code has no record to change: "Modificar" and Enter open
// nothing, so that no save can go out as driver 0.
TEST_F(DriversTest, ADriverListedWithoutAWholeNumberCodeOpensNothing) {
    // Replaces the list reply with four rows whose codes are null, empty, with a letter and
    // fractional, none a whole number.
    gateway.answer("Exec nuvGetPilotos @OPCION='A'", {"IDPILOTO", "NOMBRE"},
                   {{QVariant(), "SIN CODIGO"},
                    {"", "CODIGO VACIO"},
                    {"7B", "CODIGO CON LETRA"},
                    {1.5, "CODIGO PARTIDO"}});
    openConsole<frmCat_PilotosCon>();
    ASSERT_EQ(list()->rowCount(), 4);
    for (int row = 0; row < list()->rowCount(); ++row) {
        SCOPED_TRACE(list()->text(row, 1).toStdString());
        list()->selectRow(row);
        list()->setFocus();
        gateway.clearRecordings();
        control<QPushButton>(&console(), "cModificar")->click();
        // Both Modify and Enter are tried on every row.
        pressKey(Qt::Key_Return);
        settle();
        EXPECT_FALSE(data().isVisible());
        EXPECT_TRUE(console().isEnabled());
        EXPECT_TRUE(waitActive(&console()));
        // Not even a load command goes out.
        EXPECT_TRUE(commands().isEmpty());
    }
}

} // namespace
} // namespace despachos::test
