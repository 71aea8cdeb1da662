/*
 * Tests for the vehicle catalog. The console lists vehicles with nuvGetVehiculos option A, and
 * Insert, Enter or the buttons open the singleton data window, whose save sends one
 * nuvSetVehiculos call. VehiclesTest reaches the data window's line edits by object name.
 * fillValid gives every field a passing value, so a case can spoil just one field. The tests cover
 * key filtering in the boxes, length rules for make and plate, the exact save text and what a
 * duplicate plate leaves behind.
 */
#include "CatalogTestSupport.h"
#include "catalogs/frmCat_VehiculosCon.h"
#include "catalogs/frmCat_VehiculosData.h"
#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "widgets/ReportList.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace despachos::test {
namespace {

// Exact text of the console's list read, whereas SaveCall is only a prefix used to filter the
// recorded commands.
const QString ListCall = "Exec nuvGetVehiculos @OPCION='A'";
const QString SaveCall = "Exec nuvSetVehiculos ";

class VehiclesTest : public CatalogTest {
protected:
    frmCat_VehiculosCon& console() { return frmCat_VehiculosCon::instance(); }
    frmCat_VehiculosData& data() { return frmCat_VehiculosData::instance(); }
    ReportList* list() { return control<ReportList>(&console(), "lvData"); }
    QLineEdit* box(const char* name) { return control<QLineEdit>(&data(), name); }
    void grabar() {
        control<QPushButton>(&data(), "btActualizar")->click();
        settle();
    }
    void openNew() {
        control<QPushButton>(&console(), "cNuevo")->click();
        ASSERT_TRUE(waitActive(&data()));
    }
    // Every value here passes the checks, and the owner's apostrophe tests doubling in the save
    // text.
    void fillValid() {
        box("Marca")->setText("FORD");
        box("Modelo")->setText("2021");
        box("Chasis")->setText("CH-1");
        box("Motor")->setText("MO-1");
        box("Placa")->setText("C-999ZZZ");
        box("Propietario")->setText("TRANSPORTES O'HARA");
    }
    // This is the state after a save or a return: the data window is hidden, the console is active
    // and enabled, and focus is on its list.
    void expectConsoleBack() {
        EXPECT_FALSE(data().isVisible());
        EXPECT_TRUE(waitActive(&console()));
        EXPECT_TRUE(console().isEnabled());
        EXPECT_EQ(focusName(), "lvData");
    }
};

TEST_F(VehiclesTest, TheNumberBoxesFilterTheirKeysAndANewVehicleStartsAtZero) {
    openConsole<frmCat_VehiculosCon>();
    EXPECT_EQ(commands(), QStringList{ListCall});
    EXPECT_EQ(console().windowTitle(), "Vehiculos");
    const int row = findRow(list(), 3, "C-458BKT");
    ASSERT_GE(row, 0);
    EXPECT_EQ(list()->text(row, 1), "ISUZU NPR");
    EXPECT_EQ(list()->text(row, 2), "2018");
    EXPECT_FALSE(control<QPushButton>(&console(), "cEliminar")->isEnabled());

    list()->setFocus();
    // Insert on the list opens a new vehicle, and the console stays disabled while the data window
    // is open.
    pressKey(Qt::Key_Insert);
    ASSERT_TRUE(waitActive(&data()));
    EXPECT_FALSE(console().isEnabled());
    EXPECT_EQ(data().windowTitle(), "Informacion General");
    // A new vehicle shows an empty code and both numbers as zero with five decimals.
    EXPECT_TRUE(control<QLabel>(&data(), "IdVehiculo")->text().isEmpty());
    EXPECT_EQ(box("Capacidad")->text(), "0.00000");
    EXPECT_EQ(box("Peso")->text(), "0.00000");
    EXPECT_EQ(focusName(), "Marca");

    struct Typing {
        const char* field;
        QString typed;
        QString shown;
    };
    // Each entry lists the typed text and what the box keeps. Make and plate are upper-cased, Ñ
    // included. Modelo keeps "201." from "20a-1.9". Capacidad drops the second point and the
    // letter, so "1.2.5x" becomes "1.25". Peso keeps whatever is typed.
    const QList<Typing> typings{{"Marca", "hino", "HINO"},
                                {"Modelo", "20a-1.9", "201."},
                                {"Capacidad", "1.2.5x", "1.25"},
                                {"Peso", "12 cajas", "12 cajas"},
                                {"Placa", "c-1ñ", "C-1Ñ"}};
    for (const Typing& t : typings) {
        box(t.field)->clear();
        typeText(box(t.field), t.typed);
        EXPECT_EQ(box(t.field)->text(), t.shown) << t.field;
    }
    // Enter moves through the fields in tab order.
    box("Marca")->setFocus();
    settle();
    pressKey(Qt::Key_Return);
    EXPECT_EQ(focusName(), "Modelo");
    // Escape moves focus back to the previous field.
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(focusName(), "Marca");
}

TEST_F(VehiclesTest, MakeAndPlateLengthsAndTheSaveText) {
    struct Case {
        const char* field;
        QString text;
        QString message;
    };
    // Lengths count after trimming. A three-letter make is refused with or without spaces, while
    // the four-character "KIA'" passes later. Five-character plates are refused, while "C-123Z"
    // passes. Each refusal is titled ERROR, focuses the bad field and sends nothing.
    const QList<Case> cases{{"Marca", "KIA", "INGRESE UNA MARCA VALIDA"},
                            {"Marca", "  KIA  ", "INGRESE UNA MARCA VALIDA"},
                            {"Placa", "C-123", "INGRESE UNA PLACA VALIDA"},
                            {"Placa", " P-12 ", "INGRESE UNA PLACA VALIDA"}};
    openConsole<frmCat_VehiculosCon>();
    // One data window serves all four cases, because a refusal leaves it open.
    openNew();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        fillValid();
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

    fillValid();
    box("Marca")->setText("KIA'");
    box("Placa")->setText("C-123Z");
    // Numbers are sent plain and unquoted: "1,250.5" goes out as 1250.5 and "12 cajas" as 12.
    box("Capacidad")->setText("1,250.5");
    box("Peso")->setText("12 cajas");
    ui.clear();
    gateway.clearRecordings();
    // Answering yes to "add another?" keeps the window open and cleared for the next vehicle.
    ui.setNextAnswer(MessageAnswer::Yes);
    grabar();
    // Text fields are quoted with their apostrophes doubled, and a new vehicle goes out active
    // with @Estado='A'.
    EXPECT_EQ(
        sent(SaveCall),
        QStringList{"Exec nuvSetVehiculos @OPCION='A', @MARCA = 'KIA''', @MODELO=2021, @CHASIS = 'CH-1', "
                    "@MOTOR = 'MO-1', @CAPACIDAD = 1250.5, @PESO =12, @PLACA = 'C-123Z', "
                    "@PROPIETARIO = 'TRANSPORTES O''HARA',@IdUsuario='ADMIN',@Estado='A'"});
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, "REGISTRO INGRESADO EXITOSAMENTE, DESEA INGRESAR OTRO?");
    EXPECT_EQ(ui.messages()[0].title, "AGREGAR?");
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Question);
    EXPECT_TRUE(data().isVisible());
    EXPECT_TRUE(box("Marca")->text().isEmpty());
    EXPECT_EQ(box("Capacidad")->text(), "0.00000");
    EXPECT_EQ(focusName(), "Marca");

    // A duplicate plate: the database's text, the window kept open with its input.
    fillValid();
    // This plate differs from the stored C-458BKT only in case and separator, yet it is reported
    // as already existing.
    box("Placa")->setText("c 458bkt");
    ui.clear();
    grabar();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Ya existe un vehículo con la placa"));
    EXPECT_EQ(ui.messages()[0].title, "ERROR");
    EXPECT_TRUE(data().isVisible());
    // The plate stays as set, because setText skips the upper-casing that typing gets.
    EXPECT_EQ(box("Placa")->text(), "c 458bkt");

    // Going back shows the console with the vehicle saved earlier, whose make keeps its
    // apostrophe.
    control<QPushButton>(&data(), "btRegresar")->click();
    settle();
    EXPECT_FALSE(data().isVisible());
    EXPECT_TRUE(waitActive(&console()));
    EXPECT_TRUE(console().isEnabled());
    const int row = findRow(list(), 3, "C-123Z");
    ASSERT_GE(row, 0);
    EXPECT_EQ(list()->text(row, 1), "KIA'");

    // The header editor's vehicle lookup finds it at once.
    DbScope scope;
    // The vehicle search call, run on its own DbScope, must find the new plate at once.
    RowSet found = scope.query(VehiculosCalls::SearchVehicles("C-123Z"));
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE(found.eof());
}

TEST_F(VehiclesTest, ChangingAVehicleShowsItsNumbersFormattedAndSavesThemPlain) {
    openConsole<frmCat_VehiculosCon>();
    const int row = findRow(list(), 3, "C-458BKT");
    ASSERT_GE(row, 0);
    const QString id = list()->rowText(row);
    list()->selectRow(row);
    list()->setFocus();
    gateway.clearRecordings();
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitActive(&data()));
    EXPECT_EQ(sent("Exec nuvGetVehiculos @OPCION='B'"),
              QStringList{"Exec nuvGetVehiculos @OPCION='B', @IDVEHICULO=" + id});
    // Numbers are shown with five decimals and thousands separators, and the save below sends them
    // as 18.5 and 4500.
    EXPECT_EQ(box("Capacidad")->text(), "18.50000");
    EXPECT_EQ(box("Peso")->text(), "4,500.00000");
    // A vehicle that was never changed shows N/A as its last modifier.
    EXPECT_EQ(control<QLabel>(&data(), "IdUsuarioModifica")->text(), "N/A");
    box("Marca")->setText("ISUZU NPR 2");
    // Unchecking Estado makes the save send @Estado='I'.
    control<QCheckBox>(&data(), "Estado")->setChecked(false);
    gateway.clearRecordings();
    grabar();
    // The expected owner is read from the database with its apostrophes doubled, matching the
    // window's quoting.
    EXPECT_EQ(
        sent(SaveCall),
        QStringList{"Exec nuvSetVehiculos @OPCION='B', @IDVEHICULO = " + id +
                    ", @MARCA = 'ISUZU NPR 2', @MODELO=2018, @CHASIS = 'JALC4B16007012345', "
                    "@MOTOR = '4HK1-123456', @CAPACIDAD = 18.5, @PESO =4500, "
                    "@PLACA = 'C-458BKT', @PROPIETARIO = '" +
                    demo.sqlValue("SELECT Propietario FROM Vehiculos WHERE IdVehiculo = ?", {id.toLongLong()})
                        .toString()
                        .replace("'", "''") +
                    "',@IdUsuario='ADMIN',@Estado='I'"});
    expectConsoleBack();
    EXPECT_EQ(list()->text(findRow(list(), 3, "C-458BKT"), 1), "ISUZU NPR 2");
}

} // namespace
} // namespace despachos::test
