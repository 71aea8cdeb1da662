/*
 * Drives the planner's load windows through the test fixture: the console that lists loads, the
 * window that creates one, the contents window with its invoice lines, and the invoice assignment
 * window. Each test opens the console from the menu and acts with mouse clicks and key events. It
 * then checks three records: the command texts the recording gateway saw, the messages the
 * scripted seam showed, and the rows of the demo database. Helpers pick loads by whether the
 * planner already has them and whether they have lines. clearRecordings is called before each
 * action, so commands() holds only what that action sent.
 */
#include "PlannerTestSupport.h"
#include "core/RunContext.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/DropDown.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// Command texts exactly as the gateway records them.
const QString LoadsCall = "Exec nuvGetDespachosBee @Opcion=1";
const QString CentresCall = "nuvGetDespachosCD @Opcion='05'";

// Lists the lines of one load. The id is appended as its text, so load 42 gives "@IdCarga=42".
QString linesCall(const QVariant& load) {
    return "Exec nuvGetDespachosBee @Opcion=2, @IdCarga=" + load.toString();
}

class LoadWindowsTest : public PlannerTest {
protected:
    // A load of the demo that the planner does not have yet, with lines.
    QVariant openLoadWithLines() const {
        // IdBee is null for a load the planner does not have. This takes the lowest such id with
        // at least one line, so each run picks the same load.
        return demo.sqlValue("SELECT IdCarga FROM CargasBee WHERE IdBee IS NULL AND EXISTS "
                             "(SELECT 1 FROM CargasBeeDetalle d WHERE d.IdCarga = CargasBee.IdCarga) "
                             "ORDER BY IdCarga LIMIT 1");
    }
    // The same choice among loads whose IdBee is set, which the database refuses to delete.
    QVariant sentLoad() const {
        return demo.sqlValue("SELECT IdCarga FROM CargasBee WHERE IdBee IS NOT NULL AND EXISTS "
                             "(SELECT 1 FROM CargasBeeDetalle d WHERE d.IdCarga = CargasBee.IdCarga) "
                             "ORDER BY IdCarga LIMIT 1");
    }
    int lineCount(const QVariant& load) const {
        return demo.sqlValue("SELECT COUNT(*) FROM CargasBeeDetalle WHERE IdCarga = ?", {load}).toInt();
    }

    // The contents window opened from the console on `load`.
    frmMov_DespachosBeeTData& openContents(frmMov_DespachosBeeTCon& console, const QVariant& load) {
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a reference. A missing row still goes on to the click on M.
        EXPECT_GE(clickRowWith(gridOf(&console), frmMov_DespachosBeeTCon::ColNumero, load.toString()), 0);
        // M, Modificar, opens the contents window of the current row.
        clickTool(console, "M");
        frmMov_DespachosBeeTData& contents = frmMov_DespachosBeeTData::instance();
        EXPECT_TRUE(waitActive(&contents));
        return contents;
    }
};

TEST_F(LoadWindowsTest, TheConsoleListsTheLoadsWithItsToolbarAndReloadsOnEveryTakeOver) {
    frmMov_DespachosBeeTCon& console = openConsole();
    EXPECT_EQ(console.windowTitle(), "Traslado de Rutas a BeeTrack");
    EXPECT_FALSE(menu->isVisible());
    // Opening the console lists the loads once and sends nothing else.
    EXPECT_EQ(commands(), QStringList{LoadsCall});
    EXPECT_EQ(control<QLabel>(&console, "tSql")->text(), LoadsCall);
    QTableWidget* grid = gridOf(&console);
    EXPECT_EQ(headers(grid), (QStringList{"Numero", "Fecha", "Descripcion", "CD", "Clientes", "Facturas",
                                          "Items", "Estado"}));
    // Newest first, the order in which the console lists them.
    const QList<QVariantList> loads = demo.sql(
        "SELECT b.IdCarga, b.Descripcion, c.CentroDespacho, b.IdBee FROM CargasBee b JOIN CentrosDespacho c "
        "ON c.IdCD = b.IdCD ORDER BY b.IdCarga DESC");
    ASSERT_EQ(grid->rowCount(), loads.size());
    for (int row = 0; row < grid->rowCount(); ++row) {
        EXPECT_EQ(grid->item(row, 0)->text(), loads[row][0].toString());
        EXPECT_EQ(grid->item(row, 2)->text(), loads[row][1].toString());
        EXPECT_EQ(grid->item(row, 3)->text(), loads[row][2].toString());
        // Estado reads Enviada only for a load whose IdBee is set, and is empty otherwise.
        EXPECT_EQ(grid->item(row, 7)->text(), loads[row][3].isNull() ? QString() : QStringLiteral("Enviada"));
        EXPECT_FALSE(grid->item(row, 0)->flags() & Qt::ItemIsEditable);
    }
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    auto* toolbar = control<QToolBar>(&console, "Toolbar1");
    QStringList tools;
    for (QAction* action : toolbar->actions())
        tools.append(action->text() + "/" + action->objectName() + "/" + action->toolTip());
    EXPECT_EQ(tools, (QStringList{"Filtro/F/Filtrar Resultados", "Nuevo/N/Adicionar Carga",
                                  "Modificar/M/Modificar Carga", "Eliminar/E/Eliminar Carga",
                                  "Cargar/C/Efectuar Carga", "Salida/S/Menu Principal"}));

    // A load made elsewhere shows up when the console takes over again.
    demo.sqlExec(
        "INSERT INTO CargasBee (Fecha, IdCD, Descripcion) VALUES ('2026-01-05 10:00:00', 2, 'HECHA FUERA')");
    // Cleared after the outside insert, so only the commands of opening and closing the contents
    // window are counted.
    gateway.clearRecordings();
    const QVariant load = openLoadWithLines();
    frmMov_DespachosBeeTData& contents = openContents(console, load);
    contents.close();
    EXPECT_TRUE(waitActive(&console));
    // Opening the contents lists its lines. Closing it hands back to the console, which lists the
    // loads again.
    EXPECT_EQ(commands(), (QStringList{linesCall(load), LoadsCall}));
    // The inserted load has the highest id, so it leads the newest-first list.
    EXPECT_EQ(grid->item(0, 2)->text(), "HECHA FUERA");
    // The load the user was on is still current.
    EXPECT_EQ(grid->item(grid->currentRow(), 0)->text(), load.toString());

    // S, Salida, hides the console and brings the menu back.
    clickTool(console, "S");
    EXPECT_FALSE(console.isVisible());
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(LoadWindowsTest, NothingIsDoneOnAnEmptyConsole) {
    // Scripts a reply with the column names and no rows, so the console lists nothing.
    gateway.answer(LoadsCall, {"IdCarga", "Fecha", "Descripcion", "CentroDespacho"});
    frmMov_DespachosBeeTCon& console = openConsole();
    ASSERT_EQ(gridOf(&console)->rowCount(), 0);
    gateway.clearRecordings();
    // With no current row, Modificar, Eliminar and Cargar must send nothing, show nothing, never
    // reach the planner and leave the console enabled.
    for (const QString key : {"M", "E", "C"})
        clickTool(console, key);
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(planner->requests().isEmpty());
    EXPECT_TRUE(console.isEnabled());
}

TEST_F(LoadWindowsTest, DeletingALoadAsksFirstAndShowsARefusal) {
    frmMov_DespachosBeeTCon& console = openConsole();
    QTableWidget* grid = gridOf(&console);
    const QVariant load = openLoadWithLines();
    ASSERT_GE(clickRowWith(grid, 0, load.toString()), 0);
    gateway.clearRecordings();

    // The first question is answered No, so nothing is sent.
    ui.setNextAnswer(MessageAnswer::No);
    clickTool(console, "E");
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, "Desea eliminar la carga seleccionada");
    EXPECT_EQ(ui.messages()[0].title, "Eliminar");
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Question);
    EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(gateway.commandTexts().isEmpty());

    ui.clear();
    // With no further answer scripted, this click goes on to the delete and then lists the loads
    // again.
    clickTool(console, "E");
    EXPECT_EQ(commands(),
              (QStringList{"Exec nuvSetDespachosBee @Opcion=3, @IdCarga=" + load.toString(), LoadsCall}));
    EXPECT_TRUE(demo.sqlValue("SELECT IdCarga FROM CargasBee WHERE IdCarga = ?", {load}).isNull());
    EXPECT_EQ(columnTexts(grid, 0).indexOf(load.toString()), -1);

    // The planner has this one: the database refuses, the list is not reloaded.
    const QVariant sent = sentLoad();
    ASSERT_GE(clickRowWith(grid, 0, sent.toString()), 0);
    const int rows = grid->rowCount();
    ui.clear();
    gateway.clearRecordings();
    clickTool(console, "E");
    // A refused delete is not followed by a listing, so the row count stays.
    EXPECT_EQ(commands(), QStringList{"Exec nuvSetDespachosBee @Opcion=3, @IdCarga=" + sent.toString()});
    // Two messages: the question, then the refusal.
    ASSERT_EQ(ui.messageTexts().size(), 2);
    EXPECT_EQ(ui.messages()[1].text,
              "La carga " + sent.toString() + " ya fue enviada a BeeTrack; no se puede eliminar.");
    EXPECT_EQ(ui.messages()[1].title, "Error");
    EXPECT_EQ(grid->rowCount(), rows);
    EXPECT_FALSE(demo.sqlValue("SELECT IdCarga FROM CargasBee WHERE IdCarga = ?", {sent}).isNull());
}

// What "Grabar" says about the description and the centre.
struct NewLoadCase {
    // Becomes the test name through the lambda given to the instantiation below.
    const char* name;
    QString descripcion;
    QString centre;  // key chosen in the list; empty: none
    QString message; // empty: the load is created
};

class NewLoadTest : public LoadWindowsTest, public ::testing::WithParamInterface<NewLoadCase> {};

TEST_P(NewLoadTest, TheChecksComeBeforeTheCreate) {
    frmMov_DespachosBeeTCon& console = openConsole();
    // The user was on another load: the last one listed.
    QTableWidget* list = gridOf(&console);
    ASSERT_GE(list->rowCount(), 2);
    // The list is newest first, so the last row holds the oldest load, never the one about to be
    // made.
    const QString other = list->item(list->rowCount() - 1, frmMov_DespachosBeeTCon::ColNumero)->text();
    ASSERT_GE(clickRowWith(list, frmMov_DespachosBeeTCon::ColNumero, other), 0);
    clickTool(console, "N");
    frmMov_DespachosBeeTNew& window = frmMov_DespachosBeeTNew::instance();
    ASSERT_TRUE(waitActive(&window));
    EXPECT_EQ(window.windowTitle(), "Generacion de Plan de Despachos BeeTrack");
    // The creation window disables the console while it is open.
    EXPECT_FALSE(console.isEnabled());
    auto* idCD = control<DropDown>(&window, "idCD");
    // No centre is chosen at first, so a case with an empty centre leaves the list that way.
    EXPECT_EQ(idCD->currentIndex(), -1);
    if (!GetParam().centre.isEmpty())
        idCD->setCurrentIndex(idCD->findKey(GetParam().centre));
    auto* descripcion = control<QLineEdit>(&window, "Descripcion");
    EXPECT_EQ(descripcion->maxLength(), 50);
    typeText(descripcion, GetParam().descripcion);
    gateway.clearRecordings();
    // The highest id before saving. A created load must take the next one.
    const QVariant before = demo.sqlValue("SELECT MAX(IdCarga) FROM CargasBee");

    control<QPushButton>(&window, "btActualizar")->click();
    settle();

    // A refused save sends nothing and keeps the window and its text for correction.
    if (!GetParam().message.isEmpty()) {
        EXPECT_EQ(ui.messageTexts(), QStringList{GetParam().message});
        EXPECT_TRUE(gateway.commandTexts().isEmpty());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(descripcion->text(), GetParam().descripcion);
        // Closed without a save, the console comes back.
        window.close();
        EXPECT_TRUE(waitActive(&console));
        EXPECT_TRUE(console.isEnabled());
        EXPECT_EQ(list->item(list->currentRow(), frmMov_DespachosBeeTCon::ColNumero)->text(), other);
        return;
    }
    const QVariant created = demo.sqlValue("SELECT MAX(IdCarga) FROM CargasBee");
    EXPECT_EQ(created.toLongLong(), before.toLongLong() + 1);
    // Each apostrophe is doubled inside the quoted text, so PLAN D'ORO is sent as 'PLAN D''ORO'.
    // Saving then lists the new, empty load's lines.
    EXPECT_EQ(
        commands(),
        (QStringList{"Exec nuvSetDespachosBee @Opcion=1, @IdCD=" + GetParam().centre + ", @Descripcion='" +
                         QString(GetParam().descripcion).replace("'", "''") + "', @IdUsuario='demo'",
                     linesCall(created)}));
    EXPECT_EQ(demo.sqlValue("SELECT Descripcion FROM CargasBee WHERE IdCarga = ?", {created}).toString(),
              GetParam().descripcion);
    EXPECT_TRUE(ui.messages().isEmpty());
    frmMov_DespachosBeeTData& contents = frmMov_DespachosBeeTData::instance();
    EXPECT_TRUE(waitActive(&contents));
    EXPECT_FALSE(window.isVisible());
    // The contents window is titled with the description and tied to the new id.
    EXPECT_EQ(contents.windowTitle(), GetParam().descripcion);
    EXPECT_EQ(contents.carga(), created.toLongLong());
    EXPECT_EQ(gridOf(&contents)->rowCount(), 0);
    EXPECT_FALSE(console.isEnabled());
    contents.close();
    EXPECT_TRUE(waitActive(&console));
    EXPECT_TRUE(console.isEnabled());
    // The new load has the highest id, so it heads the list.
    EXPECT_EQ(gridOf(&console)->item(0, 0)->text(), created.toString());
    // The new load is the current one, so that "Cargar" or "Modificar" right away act on it.
    ASSERT_GE(list->currentRow(), 0);
    EXPECT_EQ(list->item(list->currentRow(), frmMov_DespachosBeeTCon::ColNumero)->text(), created.toString());
}

// The length check counts blanks: five spaces pass, while four characters or none fail. A valid
// description with no centre gets the centre message.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewLoadTest,
    ::testing::Values(
        NewLoadCase{"FourCharacters", "ABCD", "1", "La descripcion debe ser mayor o igual a 5 caracteres"},
        NewLoadCase{"Empty", "", "1", "La descripcion debe ser mayor o igual a 5 caracteres"},
        NewLoadCase{"NoCentre", "PLAN DEL LUNES", "", "Debe seleccionar un Centro de Distribución"},
        NewLoadCase{"FiveCharacters", "LUNES", "2", ""}, NewLoadCase{"FiveBlanks", "     ", "1", ""},
        NewLoadCase{"Apostrophe", "PLAN D'ORO", "3", ""}),
    [](const ::testing::TestParamInfo<NewLoadCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(LoadWindowsTest, TheContentsShowTheLinesAndTheirTimeWindows) {
    frmMov_DespachosBeeTCon& console = openConsole();
    const QVariant load = openLoadWithLines();
    gateway.clearRecordings();
    frmMov_DespachosBeeTData& contents = openContents(console, load);
    // The console stays disabled while the contents window is open.
    EXPECT_FALSE(console.isEnabled());
    EXPECT_EQ(commands(), QStringList{linesCall(load)});
    EXPECT_EQ(contents.windowTitle(),
              demo.sqlValue("SELECT Descripcion FROM CargasBee WHERE IdCarga = ?", {load}).toString());
    EXPECT_TRUE(
        control<QLabel>(&contents, "Label1")->text().startsWith("Para adicionar facturas presiones INSERT"));
    QTableWidget* grid = gridOf(&contents);
    EXPECT_EQ(headers(grid),
              (QStringList{"Id", "Factura", "Fecha", "Cliente", "Direccion", "Horario Desde", "Horario Hasta",
                           "Tiempo de Servicio", "Prioridad", "Latitud", "Longitud"}));
    // Column 0 holds the line id. It is hidden from the user, and the delete command is built from
    // it.
    EXPECT_TRUE(grid->isColumnHidden(0));
    // Horario1 and Horario2 are texts with the date before the time. Characters 12 to 19 are the
    // time, so the expected windows read like 08:30:00.
    const QList<QVariantList> lines = demo.sql(
        "SELECT l.IdTabla, l.Serie || '-' || l.Numero, c.TNombre, f.DireccionEntrega, substr(c.Horario1, 12, "
        "8), "
        "substr(c.Horario2, 12, 8), c.TiempoEntrega, c.Prioridad FROM CargasBeeDetalle l JOIN Facturas f ON "
        "f.Serie = l.Serie AND f.Numero = l.Numero JOIN Clientes c ON c.IdCliente = f.IdCliente "
        "WHERE l.IdCarga = ? ORDER BY l.IdTabla",
        {load});
    ASSERT_EQ(grid->rowCount(), lines.size());
    for (int row = 0; row < grid->rowCount(); ++row) {
        // Fecha (column 2) and the coordinates (columns 9 and 10) are left out of the comparison.
        const QStringList shown{grid->item(row, 0)->text(), grid->item(row, 1)->text(),
                                grid->item(row, 3)->text(), grid->item(row, 4)->text(),
                                grid->item(row, 5)->text(), grid->item(row, 6)->text(),
                                grid->item(row, 7)->text(), grid->item(row, 8)->text()};
        QStringList expected;
        for (const QVariant& value : lines[row])
            expected.append(value.toString());
        EXPECT_EQ(shown, expected);
        // Horario Desde shows only the eight characters of the time, with no date.
        EXPECT_EQ(grid->item(row, 5)->text().size(), 8);
    }
    contents.close();
    EXPECT_TRUE(waitActive(&console));
}

TEST_F(LoadWindowsTest, DeleteOnReleaseRemovesALineAfterTheQuestionAndShowsARefusal) {
    frmMov_DespachosBeeTCon& console = openConsole();
    const QVariant load = openLoadWithLines();
    frmMov_DespachosBeeTData& contents = openContents(console, load);
    QTableWidget* grid = gridOf(&contents);
    const int before = grid->rowCount();
    ASSERT_GE(before, 2);
    // Row 1 is made current, so the delete is seen to act on the current row rather than the
    // first.
    grid->setCurrentCell(1, 1);
    const QString line = grid->item(1, 0)->text();
    gateway.clearRecordings();

    // The press alone does nothing.
    QTest::keyPress(grid, Qt::Key_Delete);
    settle();
    EXPECT_TRUE(ui.messages().isEmpty());
    // The question comes on the release, and is answered No.
    ui.setNextAnswer(MessageAnswer::No);
    QTest::keyRelease(grid, Qt::Key_Delete);
    settle();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, "Desea eliminar la factura seleccionada");
    EXPECT_EQ(ui.messages()[0].title, "Eliminar");
    EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(gateway.commandTexts().isEmpty());

    // No answer is scripted now, so the line is deleted and the lines are listed again.
    pressAndRelease(grid, Qt::Key_Delete);
    EXPECT_EQ(commands(),
              (QStringList{"Exec nuvSetDespachosBee @Opcion=4, @IdTabla=" + line, linesCall(load)}));
    EXPECT_EQ(grid->rowCount(), before - 1);
    EXPECT_EQ(columnTexts(grid, 0).indexOf(line), -1);
    // The line is gone from the database as well as from the grid.
    EXPECT_EQ(lineCount(load), before - 1);
    contents.close();
    EXPECT_TRUE(waitActive(&console));

    // A line of a load the planner has: refused with the database's text, the line kept.
    const QVariant sent = sentLoad();
    // The same instance() window reopens. grid, taken from it before, is read again for the sent
    // load.
    frmMov_DespachosBeeTData& again = openContents(console, sent);
    const int rows = grid->rowCount();
    ui.clear();
    gateway.clearRecordings();
    pressAndRelease(grid, Qt::Key_Delete);
    EXPECT_EQ(commands(),
              QStringList{"Exec nuvSetDespachosBee @Opcion=4, @IdTabla=" + grid->item(0, 0)->text()});
    ASSERT_EQ(ui.messages().size(), 2);
    EXPECT_EQ(ui.messages()[1].text,
              "La carga " + sent.toString() + " ya fue enviada a BeeTrack y conserva sus facturas.");
    // The refusal leaves both the grid and the table as they were.
    EXPECT_EQ(grid->rowCount(), rows);
    EXPECT_EQ(lineCount(sent), rows);
    again.close();
}

TEST_F(LoadWindowsTest, InsertOnReleaseOpensTheAssignmentForTheLoadAndComesBackReloaded) {
    frmMov_DespachosBeeTCon& console = openConsole();
    // A new load has no lines, so afterwards the grid shows only what this test adds.
    ASSERT_TRUE(createLoad(console, "1", "PLAN DEL MARTES"));
    frmMov_DespachosBeeTData& contents = frmMov_DespachosBeeTData::instance();
    // -1 only when the window holds no load, and then the expected commands cannot match.
    const QString load = QString::number(contents.carga().value_or(-1));

    // Insert, on release, opens the assignment window in its planner-load mode and disables the
    // contents window.
    pressAndRelease(gridOf(&contents), Qt::Key_Insert);
    frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
    ASSERT_TRUE(waitActive(&add));
    EXPECT_EQ(add.mode(), frmMov_DespachosAdd::Mode::PlannerLoad);
    EXPECT_FALSE(contents.isEnabled());
    CheckGridModel& invoices = *control<CheckGrid>(&add, "vsData")->gridModel();
    ASSERT_GE(invoices.rowCount(), 2);
    const QString first = invoices.text(0, frmMov_DespachosAdd::ColSerie) + "-" +
                          invoices.text(0, frmMov_DespachosAdd::ColNumero);
    // Space checks the current row of the invoice grid and Down moves to the next, so the first
    // two rows end up checked.
    pressKey(Qt::Key_Space);
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Space);
    const QString second = invoices.text(1, frmMov_DespachosAdd::ColSerie) + "-" +
                           invoices.text(1, frmMov_DespachosAdd::ColNumero);
    gateway.clearRecordings();
    // Return confirms. The assignment window closes and the contents window lists its lines again.
    pressKey(Qt::Key_Return);

    EXPECT_TRUE(waitActive(&contents));
    EXPECT_TRUE(contents.isEnabled());
    EXPECT_FALSE(add.isVisible());
    const QStringList sent = commands();
    // Three commands: the assignment, one in between whose text is not checked, and the lines
    // listing.
    ASSERT_EQ(sent.size(), 3);
    // The upper-case @OPCION and the missing blank before @IdUsuario are part of the expected
    // text.
    EXPECT_TRUE(sent[0].startsWith("Exec nuvSetDespachosBee @OPCION=2, @SERIE='"));
    EXPECT_TRUE(sent[0].endsWith(", @IdCarga=" + load + ",@IdUsuario='demo'"));
    EXPECT_EQ(sent[2], linesCall(load));
    // The two checked invoices, in the order they were checked.
    EXPECT_EQ(columnTexts(gridOf(&contents), 1), (QStringList{first, second}));
    contents.close();
    EXPECT_TRUE(waitActive(&console));
}

} // namespace
} // namespace despachos::test
