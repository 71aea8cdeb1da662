// The day's first job of the dispatch office, end to end on the demo database and through the
// windows' own controls: log in, open "Generación e Impresión de Despachos" from the menu,
// create a trip with driver, vehicle and route picked in the lookup dialog, put three invoices
// on it, print it, and come back to the console. The road is travelled on the embedded database
// and on the same database behind the SQL Server protocol test server, through Qt's ODBC driver,
// unixODBC and FreeTDS, as every user in production reaches the central server.

#include "LoginRoadSupport.h"
#include "core/Format.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "dispatch/frmMov_DespachosNew.h"
#include "lookups/zConsultas.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/DropDown.h"
#include "widgets/Tag.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace despachos::test {
namespace {

enum AssignmentColumn { ColSeleccionar = 1, ColSerie = 2, ColNumero = 3 };

enum class Backend { Embedded, Odbc };

class TypicalRoadTest : public LoginRoadTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        LoginRoadTest::SetUp();
        if (GetParam() == Backend::Odbc) {
            m_server = std::make_unique<TdsTestServer>(demo.databasePath());
            ASSERT_TRUE(m_server->isValid());
        }
        startAtTheLogin(m_server.get());
    }

    void TearDown() override {
        LoginRoadTest::TearDown();
        m_server.reset();
    }

    std::unique_ptr<TdsTestServer> m_server;

    // Moves the cursor of a list down to `row` with the arrow keys, from the first row.
    static void arrowTo(ReportList* list, int row) {
        ASSERT_GE(row, 0);
        list->setFocus();
        list->selectRow(0);
        for (int i = 0; i < row; ++i)
            pressKey(Qt::Key_Down);
        ASSERT_EQ(list->currentRow(), row);
    }

    // The lookup dialog is open on `code`'s rows: the row whose key is `key` is chosen with Enter.
    void chooseInLookup(const QString& key) {
        zConsultas& lookup = zConsultas::instance();
        ASSERT_TRUE(waitActive(&lookup));
        auto* rows = control<ReportList>(&lookup, "lvData");
        const int row = findRow(rows, 0, key);
        ASSERT_GE(row, 0) << key.toStdString();
        rows->setFocus();
        rows->selectRow(row);
        pressKey(Qt::Key_Return);
    }
};

TEST_P(TypicalRoadTest, FromTheLoginToThePrintedDispatchSheet) {
    frmMenu& mainMenu = logIn();
    ASSERT_FALSE(HasFatalFailure());

    // "DM1" from the menu: the console lists the trips being prepared.
    auto* folders = control<ReportList>(&mainMenu, "lvMenu");
    clickRow(folders, findRow(folders, 0, "DM"));
    auto* options = control<ReportList>(&mainMenu, "lvOpciones");
    clickRow(options, findRow(options, 1, "DM1"));
    frmMov_DespachosCon& console = frmMov_DespachosCon::instance();
    ASSERT_TRUE(waitActive(&console));
    EXPECT_FALSE(mainMenu.isVisible());
    auto* trips = control<ReportList>(&console, "lvData");
    EXPECT_EQ(rowTexts(trips), QStringList({"262", "263", "264", "265", "266"}));

    // "Nuevo": driver, vehicle and route through the lookup, the centre, description and notes.
    control<QPushButton>(&console, "cNuevo")->click();
    frmMov_DespachosNew& editor = frmMov_DespachosNew::instance();
    ASSERT_TRUE(waitActive(&editor));
    EXPECT_FALSE(console.isEnabled());
    auto* driver = control<QLineEdit>(&editor, "Piloto");
    auto* vehicle = control<QLineEdit>(&editor, "Vehiculo");
    auto* route = control<QLineEdit>(&editor, "IdRuta");
    driver->setFocus();
    pressKey(Qt::Key_F1);
    chooseInLookup("3");
    ASSERT_TRUE(waitActive(&editor));
    vehicle->setFocus();
    pressKey(Qt::Key_F1);
    chooseInLookup("1");
    ASSERT_TRUE(waitActive(&editor));
    route->setFocus();
    pressKey(Qt::Key_F1);
    chooseInLookup("2");
    ASSERT_TRUE(waitActive(&editor));
    EXPECT_EQ(Tag(driver), "3");
    EXPECT_EQ(Tag(vehicle), "1");
    EXPECT_EQ(Tag(route), "2");
    auto* centre = control<DropDown>(&editor, "idCD");
    centre->setCurrentIndex(centre->findKey("1"));
    emit centre->activated(centre->currentIndex());
    control<QLineEdit>(&editor, "Descripcion")->setFocus();
    typeText(control<QLineEdit>(&editor, "Descripcion"), "entregas zona 10 de l'aurora");
    control<QPlainTextEdit>(&editor, "Notas")->setFocus();
    typeText(control<QPlainTextEdit>(&editor, "Notas"), "llamar antes");
    gateway.clearRecordings();
    control<QPushButton>(&editor, "btActualizar")->click();
    settle();

    // The trip is stored; the contents window opens on its number, the console still waiting.
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join('|').toStdString();
    const QString trip = sqlText("SELECT MAX(Numero) FROM Despachos");
    EXPECT_EQ(trip, "267");
    EXPECT_EQ(commands().mid(1, 1),
              QStringList({"Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, @IDVEHICULO=1, "
                           "@DESCRIPCION='ENTREGAS ZONA 10 DE L''AURORA', @IdRuta=2,@NOTAS='LLAMAR ANTES', "
                           "@USUARIO='demo',@IdCD=1"}));
    EXPECT_EQ(sqlText("SELECT Descripcion FROM Despachos WHERE Numero = 267"),
              "ENTREGAS ZONA 10 DE L'AURORA");
    frmMov_DespachosData& contents = frmMov_DespachosData::instance();
    ASSERT_TRUE(waitActive(&contents));
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(console.isEnabled());
    EXPECT_EQ(control<QLabel>(&contents, "Numero")->text(), trip);
    auto* invoices = control<ReportList>(&contents, "lvData");
    EXPECT_EQ(invoices->rowCount(), 0);
    EXPECT_EQ(control<QLabel>(&contents, "ACTUAL")->text(), "0.00 Kg");

    // Insert, mark three invoices, Enter: one add call per invoice.
    ASSERT_EQ(QApplication::focusWidget(), invoices);
    pressKey(Qt::Key_Insert);
    frmMov_DespachosAdd& assignment = frmMov_DespachosAdd::instance();
    ASSERT_TRUE(waitActive(&assignment));
    EXPECT_FALSE(contents.isEnabled());
    auto* grid = control<CheckGrid>(&assignment, "vsData");
    CheckGridModel& rows = *grid->gridModel();
    ASSERT_GE(rows.rowCount(), 3);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    QStringList chosen;
    for (int row : {0, 1, 2}) {
        ASSERT_TRUE(grid->setCurrentCell(row, ColSeleccionar));
        pressKey(Qt::Key_Space);
        EXPECT_TRUE(rows.isChecked(row, ColSeleccionar));
        chosen.append("Exec nuvSetDespachos @OPCION='C', @SERIE='" + rows.text(row, ColSerie) +
                      "', @NUMERO_F=" + rows.text(row, ColNumero) + ", @NUMERO=" + trip);
    }
    gateway.clearRecordings();
    pressKey(Qt::Key_Return);

    EXPECT_EQ(commands().mid(0, 3), chosen);
    EXPECT_FALSE(assignment.isVisible());
    expectInUse(&contents, invoices);
    EXPECT_EQ(invoices->rowCount(), 3);
    EXPECT_EQ(demo.sqlValue("SELECT COUNT(*) FROM DespachosDetalle WHERE Numero = 267").toInt(), 3);
    const double weight =
        demo.sqlValue("SELECT SUM(f.Peso) FROM DespachosDetalle d JOIN Facturas f ON f.Serie = d.Serie AND "
                      "f.Numero = d.NumeroF WHERE d.Numero = 267")
            .toDouble();
    EXPECT_GT(weight, 0);
    EXPECT_EQ(control<QLabel>(&contents, "ACTUAL")->text(), Format(weight, "##,##0.00") + " Kg");

    // Print, Yes: the trip is marked printed and its sheet shown.
    ui.setNextAnswer(MessageAnswer::Yes);
    control<QPushButton>(&contents, "cImprimir")->click();
    EXPECT_EQ(sqlText("SELECT Impreso FROM Despachos WHERE Numero = 267"), "1");
    ASSERT_EQ(openPreviews().size(), 1);
    ReportPreview* preview = openPreviews().front();
    ASSERT_TRUE(processUntil([&] { return !preview->isRunning(); }));
    EXPECT_GE(preview->pageCount(), 1);
    ASSERT_TRUE(waitActive(preview));
    EXPECT_FALSE(contents.isEnabled());
    EXPECT_FALSE(console.isEnabled());

    // The sheet closes: the contents window with it, and the console is back with the trip gone
    // from the trips being prepared.
    preview->close();
    settle();
    EXPECT_FALSE(contents.isVisible());
    expectInUse(&console, trips);
    EXPECT_EQ(rowTexts(trips), QStringList({"262", "263", "264", "265", "266"}));
    EXPECT_FALSE(mainMenu.isVisible());

    // Esc: the menu again.
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(waitActive(&mainMenu));
}

TEST_P(TypicalRoadTest, TheSameRoadByKeyboardAlone) {
    frmMenu& mainMenu = logIn();
    ASSERT_FALSE(HasFatalFailure());
    auto* folders = control<ReportList>(&mainMenu, "lvMenu");
    arrowTo(folders, findRow(folders, 0, "DM"));
    pressKey(Qt::Key_Return);
    auto* options = control<ReportList>(&mainMenu, "lvOpciones");
    arrowTo(options, findRow(options, 1, "DM1"));
    pressKey(Qt::Key_Return);
    frmMov_DespachosCon& console = frmMov_DespachosCon::instance();
    ASSERT_TRUE(waitActive(&console));
    auto* trips = control<ReportList>(&console, "lvData");
    ASSERT_EQ(QApplication::focusWidget(), trips);

    // Tab to "Nuevo", Enter.
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control<QPushButton>(&console, "cNuevo"));
    pressKey(Qt::Key_Return);
    frmMov_DespachosNew& editor = frmMov_DespachosNew::instance();
    ASSERT_TRUE(waitActive(&editor));

    // F1 in each lookup box, the first row of the lookup with Down and Enter; Enter moves on.
    for (const char* box : {"Piloto", "Vehiculo", "IdRuta"}) {
        SCOPED_TRACE(box);
        ASSERT_EQ(QApplication::focusWidget(), control<QLineEdit>(&editor, box));
        pressKey(Qt::Key_F1);
        zConsultas& lookup = zConsultas::instance();
        ASSERT_TRUE(waitActive(&lookup));
        pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Return);
        ASSERT_TRUE(waitActive(&editor));
        EXPECT_FALSE(Tag(control<QLineEdit>(&editor, box)).isEmpty());
        pressKey(Qt::Key_Return);
    }
    auto* centre = control<DropDown>(&editor, "idCD");
    ASSERT_EQ(QApplication::focusWidget(), centre);
    pressKey(Qt::Key_Down);
    EXPECT_EQ(Tag(centre), centre->key(centre->currentIndex()));
    EXPECT_FALSE(Tag(centre).isEmpty());
    pressKey(Qt::Key_Return);
    typeText(QApplication::focusWidget(), "entregas de la tarde");
    pressKey(Qt::Key_Return);
    typeText(QApplication::focusWidget(), "sin notas");
    pressKey(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), control<QPushButton>(&editor, "btActualizar"));
    // Enter walks on past "Grabar" without saving; Esc comes back and Space saves.
    pressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(&editor, "btRegresar"));
    EXPECT_EQ(sqlText("SELECT COUNT(*) FROM Despachos WHERE Numero = 267"), "0");
    pressKey(Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), control<QPushButton>(&editor, "btActualizar"));
    pressKey(Qt::Key_Space);

    frmMov_DespachosData& contents = frmMov_DespachosData::instance();
    ASSERT_TRUE(waitActive(&contents)) << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(contents.numero(), "267");
    EXPECT_EQ(sqlText("SELECT Descripcion || '/' || Notas FROM Despachos WHERE Numero = 267"),
              "ENTREGAS DE LA TARDE/SIN NOTAS");

    // Insert, Space on the first two invoices, Enter.
    pressKey(Qt::Key_Insert);
    frmMov_DespachosAdd& assignment = frmMov_DespachosAdd::instance();
    ASSERT_TRUE(waitActive(&assignment));
    pressKey(Qt::Key_Space);
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Space);
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitActive(&contents));
    EXPECT_EQ(control<ReportList>(&contents, "lvData")->rowCount(), 2);
    EXPECT_EQ(demo.sqlValue("SELECT COUNT(*) FROM DespachosDetalle WHERE Numero = 267").toInt(), 2);

    // Tab to "Imprimir", Enter, Yes.
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control<QPushButton>(&contents, "cImprimir"));
    ui.setNextAnswer(MessageAnswer::Yes);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(sqlText("SELECT Impreso FROM Despachos WHERE Numero = 267"), "1");
    ASSERT_EQ(openPreviews().size(), 1);
    ReportPreview* preview = openPreviews().front();
    ASSERT_TRUE(waitActive(preview));
    preview->close();
    settle();

    expectInUse(&console, trips);
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(waitActive(&mainMenu));
}

INSTANTIATE_TEST_SUITE_P(Backends, TypicalRoadTest, ::testing::Values(Backend::Embedded, Backend::Odbc),
                         [](const ::testing::TestParamInfo<Backend>& road) {
                             return road.param == Backend::Odbc ? std::string("Odbc")
                                                                : std::string("Embedded");
                         });

} // namespace
} // namespace despachos::test
