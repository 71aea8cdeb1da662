/*
 * Tests the window that lists printed dispatch trips for a date range and reprints a selected
 * trip's sheet. Each fixture records answers on a scripted gateway for the server clock, the trip
 * list, the permission check and each trip's sheet before it creates and shows the window. Tests
 * then press buttons by object name and compare the recorded command texts. The value the
 * permission check answers decides, per parameter, whether a preview may print and export to PDF.
 * The last test runs against the demo database for two users and checks that reprinting leaves the
 * database state unchanged.
 */
#include "dispatch/frmMov_DespachosReImp.h"

#include "DemoDatabase.h"
#include "DocumentTestSupport.h"
#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "documents/arRep_Despachos.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace despachos {
namespace {

// The answer to this query sets the window's today: 10:30 on 5 March 2024 makes both date fields
// open on 05-Mar-2024.
const QString ServerClock = QStringLiteral("SELECT GETDATE() AS FECHA");
// The exact permission call expected for user demo. The fixture answers it under its leading words
// "Exec nuvPermisos", and the print test shows the full call still gets that answer.
const QString PermissionCheck =
    QStringLiteral("Exec nuvPermisos @USUARIO='demo', @IDMENU='DI0', @Especial=''");

// Two trips, in the column order NUMERO, FECHA, PILOTO, VEHICULO, DESCRIPCION. The filter test
// expects the time part of FECHA to be dropped in the list (05-Mar-2024).
QList<QVariantList> tripRows() {
    return {{101, QDateTime(QDate(2024, 3, 5), QTime(6, 22)), "JUAN CARLOS PEREZ LOPEZ", "C-231BRS - CANTER",
             "RUTA 04 05/03"},
            {102, QDateTime(QDate(2024, 3, 5), QTime(6, 24)), "OTTO RENE CASTILLO AJU", "C-904DKL - HD78",
             "RUTA 14 05/03"}};
}

// One sheet row with the sixteen values in the fixture's column order. Only the trip number
// varies, so the answers for trips 101 and 102 differ just in NUMERO.
QList<QVariantList> sheetRows(int numero) {
    return {{numero, QDateTime(QDate(2024, 3, 5), QTime(6, 24)), "OTTO RENE CASTILLO AJU", "C-904DKL",
             "RUTA 14", "FA-1", QDateTime(QDate(2024, 3, 4), QTime(9, 0)), "CLIENTE", "DIRECCION", "", "A1",
             "ARTICULO", "CAJA", 3, QDateTime(QDate(2024, 3, 5), QTime(10, 0)), ""}};
}

// Every answer is registered before the window is built and shown, because the dates the window
// opens with come from the clock answer.
struct ReprintFixture {
    // The permission argument is returned in the ERROR column of the permission check. The print
    // test pairs 1 with a printable preview and 0 with a view-only one.
    explicit ReprintFixture(int permission = 1) {
        gateway.answer(ServerClock, {"FECHA"}, {{QDateTime(QDate(2024, 3, 5), QTime(10, 30))}});
        gateway.answer("Exec nuvGetDespachos @OPCION='M'",
                       {"NUMERO", "FECHA", "PILOTO", "VEHICULO", "DESCRIPCION"}, tripRows());
        gateway.answer("Exec nuvPermisos", {"ERROR"}, {{permission}});
        const QStringList columns{"NUMERO",       "Fecha",         "PILOTO",     "VEHICULO",
                                  "DESCRIPCION",  "IdFactura",     "Fecha_F",    "Cliente",
                                  "Entrega",      "Instrucciones", "IDARTICULO", "ARTICULO",
                                  "PRESENTACION", "CANTIDAD",      "REPORTDATE", "NOTAS"};
        gateway.answer(arRep_Despachos::DataCall(101), columns, sheetRows(101));
        gateway.answer(arRep_Despachos::DataCall(102), columns, sheetRows(102));
        window = std::make_unique<frmMov_DespachosReImp>();
        window->show();
        // Lets the work done on showing finish before the child widgets are looked up and
        // inspected.
        QApplication::processEvents();
        fDel = window->findChild<QDateEdit*>("fDel");
        fAl = window->findChild<QDateEdit*>("fAl");
        lvData = window->findChild<ReportList*>("lvData");
    }
    // Open previews are closed before the window.
    ~ReprintFixture() {
        test::closePreviews();
        window->close();
    }
    void click(const char* name) { window->findChild<QPushButton*>(name)->click(); }
    // Keeps the recorded commands that begin with the given text, in the order they were issued.
    QStringList commandsStarting(const QString& start) const {
        QStringList found;
        for (const QString& text : gateway.commandTexts()) {
            if (text.startsWith(start))
                found.append(text);
        }
        return found;
    }

    // Members are built in declaration order and destroyed in reverse. This means the window,
    // declared after these scopes, is destroyed while the scripted UI, gateway and report context
    // still exist.
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    test::ReportContextScope context;
    std::unique_ptr<frmMov_DespachosReImp> window;
    QDateEdit* fDel = nullptr;
    QDateEdit* fAl = nullptr;
    ReportList* lvData = nullptr;
};

TEST(ReprintWindow, OpensOnTodayWithAnEmptyList) {
    ReprintFixture f;
    EXPECT_EQ(f.window->windowTitle(), "Re Impresion de Despachos");
    EXPECT_EQ(f.fDel->date(), QDate(2024, 3, 5));
    EXPECT_EQ(f.fAl->date(), QDate(2024, 3, 5));
    EXPECT_EQ(f.fDel->text(), "05-Mar-2024");
    EXPECT_EQ(f.lvData->rowCount(), 0);
    EXPECT_TRUE(f.commandsStarting("Exec").isEmpty()); // nothing listed before "Filtrar"
    for (const char* name : {"cFiltrar", "cImprimir", "cSalida"})
        EXPECT_NE(f.window->findChild<QPushButton*>(name), nullptr) << name;
}

TEST(ReprintWindow, FiltrarAsksForTheRangeWithBothDatesAsText) {
    ReprintFixture f;
    // This first press uses the opening dates, so two list calls are recorded: one for today and
    // one for the changed range. Both send the dates as dd-MMM-yyyy text.
    f.click("cFiltrar");
    f.fDel->setDate(QDate(2024, 2, 1));
    f.fAl->setDate(QDate(2024, 12, 31));
    f.click("cFiltrar");
    EXPECT_EQ(f.commandsStarting("Exec nuvGetDespachos"),
              (QStringList{"Exec nuvGetDespachos @OPCION='M', @FDEL='05-Mar-2024', @FAL='05-Mar-2024'",
                           "Exec nuvGetDespachos @OPCION='M', @FDEL='01-Feb-2024', @FAL='31-Dec-2024'"}));
    ASSERT_EQ(f.lvData->rowCount(), 2); // refilled, not added to
    EXPECT_EQ(f.lvData->headerItem()->text(0), "Numero");
    EXPECT_EQ(f.lvData->headerItem()->text(4), "Descripcion");
    const QStringList first{f.lvData->text(0, 0), f.lvData->text(0, 1), f.lvData->text(0, 2),
                            f.lvData->text(0, 3), f.lvData->text(0, 4)};
    EXPECT_EQ(first, (QStringList{"101", "05-Mar-2024", "JUAN CARLOS PEREZ LOPEZ", "C-231BRS - CANTER",
                                  "RUTA 04 05/03"}));
    EXPECT_EQ(f.lvData->rowText(1), "102");
}

struct ReprintCase {
    int permission;
    bool canPrint;
};

class ReprintWindowPrint : public ::testing::TestWithParam<ReprintCase> {};

TEST_P(ReprintWindowPrint, PrintsTheSelectedTripAsAReprintAndStoresNothing) {
    const ReprintCase c = GetParam();
    ReprintFixture f(c.permission);
    f.click("cFiltrar");
    // Row 1 is trip 102, which is why the sheet read below carries @NUMERO=102.
    f.lvData->selectRow(1);
    // Drops the filter's commands, so only what printing issues is compared.
    f.gateway.clearRecordings();

    f.click("cImprimir");
    QList<ReportPreview*> previews = test::openPreviews();
    ASSERT_EQ(previews.size(), 1);
    ReportPreview* preview = previews.front();
    // Waits until the preview has finished running the report before its actions are inspected.
    ASSERT_TRUE(test::processUntil([&] { return !preview->isRunning(); }));
    EXPECT_EQ(preview->report().tag(), "R");
    EXPECT_EQ(preview->toolAction(ReportToolbar::Print)->isEnabled(), c.canPrint);
    EXPECT_EQ(preview->toolAction(ReportToolbar::Pdf)->isEnabled(), c.canPrint);
    EXPECT_EQ(preview->canPrint(), c.canPrint);
    EXPECT_TRUE(f.ui.messages().isEmpty());
    // Printing issues exactly two reads: the permission check, then the sheet for the selected
    // trip.
    EXPECT_EQ(f.gateway.commandTexts(),
              (QStringList{PermissionCheck, "Exec nuvGetDespachos @NUMERO=102, @OPCION='G'"}));
    EXPECT_TRUE(f.window->isEnabled());

    // Again, at will: a second preview, still nothing but reads.
    f.click("cImprimir");
    // A second press opens another preview next to the first one instead of reusing it.
    EXPECT_EQ(test::openPreviews().size(), 2);
    preview->close();
    test::closePreviews();
    EXPECT_TRUE(f.window->isEnabled());
    // No command whose text contains nuvSet was issued during either print.
    for (const QString& text : f.gateway.commandTexts())
        EXPECT_FALSE(text.contains("nuvSet", Qt::CaseInsensitive)) << text.toStdString();
}

// Permission 1 must allow printing and PDF export; permission 0 must disable both.
INSTANTIATE_TEST_SUITE_P(Permission, ReprintWindowPrint,
                         ::testing::Values(ReprintCase{1, true}, ReprintCase{0, false}));

// The list stays empty until Filtrar is pressed, so no trip is selected here.
TEST(ReprintWindow, ImprimirWithoutATripDoesNothing) {
    ReprintFixture f;
    f.gateway.clearRecordings();
    f.click("cImprimir");
    EXPECT_TRUE(test::openPreviews().isEmpty());
    EXPECT_TRUE(f.gateway.commandTexts().isEmpty());
    EXPECT_TRUE(f.ui.messages().isEmpty());
}

TEST(ReprintWindow, SalidaShowsTheMenuAgainAndTheNextOpeningStartsOver) {
    ReprintFixture f;
    AppWindow menu;
    menu.show();
    // The window is closed first so that the menu opens it as a child. HideOpener hides the menu
    // while the child is shown.
    f.window->close();
    menu.openChild(f.window.get(), ChildMode::HideOpener);
    QApplication::processEvents();
    EXPECT_FALSE(menu.isVisible());
    f.fDel->setDate(QDate(2024, 1, 1));
    f.click("cFiltrar");
    EXPECT_EQ(f.lvData->rowCount(), 2);

    f.click("cSalida");
    QApplication::processEvents();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_TRUE(menu.isVisible());

    // A later clock is answered before reopening. The reopened window must take 6 March as its
    // dates and start with an empty list, not the previous filter.
    f.gateway.answer(ServerClock, {"FECHA"}, {{QDateTime(QDate(2024, 3, 6), QTime(8, 0))}});
    menu.openChild(f.window.get(), ChildMode::HideOpener);
    QApplication::processEvents();
    EXPECT_EQ(f.fDel->date(), QDate(2024, 3, 6));
    EXPECT_EQ(f.fAl->date(), QDate(2024, 3, 6));
    EXPECT_EQ(f.lvData->rowCount(), 0);
    f.window->close();
}

// On the demo company: printed trips are listed and reprinted; the database is left as it was.
TEST(ReprintWindow, DemoReprintListsPrintedTripsAndChangesNothing) {
    test::DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    // A snapshot of the printing and reception columns of every trip, compared again after both
    // users have reprinted.
    const QString state =
        QStringLiteral("SELECT Numero, Impreso, FechaImpreso, IdUsuarioImprime, RecepcionCerrada, "
                       "FechaRecepcion FROM Despachos ORDER BY Numero");
    const QList<QVariantList> before = demo.sql(state);
    // The first and last dates among printed trips, taken from the first result row with two
    // columns, so the filter covers all of them.
    const QVariantList range =
        demo.sql("SELECT MIN(date(Fecha)), MAX(date(Fecha)) FROM Despachos WHERE Impreso = 1").value(0);
    ASSERT_EQ(range.size(), 2);

    // The same flow runs for two users. Only demo is expected to get a printable preview.
    for (const QString& user : {QStringLiteral("demo"), QStringLiteral("operador")}) {
        SCOPED_TRACE(user.toStdString());
        runContext().UserCode = user;
        test::ScopedScriptedUi ui;
        // Records commands while passing them to the default backend, so they reach the demo
        // database.
        test::ScopedRecordingGateway gateway(&defaultBackend());
        frmMov_DespachosReImp window;
        window.show();
        QApplication::processEvents();
        // SQL date() yields ISO text, which is parsed with Qt::ISODate.
        window.findChild<QDateEdit*>("fDel")->setDate(QDate::fromString(range[0].toString(), Qt::ISODate));
        window.findChild<QDateEdit*>("fAl")->setDate(QDate::fromString(range[1].toString(), Qt::ISODate));
        // Calls the slots directly instead of clicking the buttons.
        window.filtrar();
        auto* list = window.findChild<ReportList*>("lvData");
        ASSERT_GT(list->rowCount(), 0);
        const int printed = demo.sqlValue("SELECT COUNT(*) FROM Despachos WHERE Impreso = 1").toInt();
        // The list holds every printed trip and nothing more, since the range spans all of them.
        EXPECT_EQ(list->rowCount(), printed);

        list->selectRow(list->rowCount() - 1);
        window.imprimir();
        ASSERT_EQ(test::openPreviews().size(), 1);
        ReportPreview* preview = test::openPreviews().front();
        ASSERT_TRUE(test::processUntil([&] { return !preview->isRunning(); }));
        EXPECT_GE(preview->pageCount(), 1);
        EXPECT_EQ(preview->canPrint(), user == "demo");
        EXPECT_TRUE(ui.messages().isEmpty());
        test::closePreviews();
        window.close();
    }
    // Both reprints must have left every snapshot column unchanged.
    EXPECT_EQ(demo.sql(state), before);
}

} // namespace
} // namespace despachos
