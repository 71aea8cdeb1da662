/*
 * Tests the route window that the assignment window opens. On opening, the route window lists
 * routes through the gateway. "Grabar" then sends one nuvSetRutas call per marked invoice of the
 * opener's grid, using the chosen route, and reloads the opener. The fixture scripts the gateway's
 * answers in SetUp and opens the window as a child of the shared assignment window. It compares
 * what was sent after dropping the listing call. Marks are set straight on the opener's grid, and
 * rows hidden by a filter are still sent.
 */
#include "dispatch/frmCon_Rutas.h"

#include "AssignmentWindowSupport.h"
#include "widgets/GridFilter.h"
#include "widgets/ReportList.h"

#include <QPushButton>

namespace despachos::test {
namespace {

using namespace assignment;

// The listing command each opening sends first; sentAfterListing strips it so the assertions see
// only the assignment calls.
const QString RoutesCall = "Exec nuvGetRutas @Opcion='C'";
const QStringList RouteColumns{"IdRuta", "Ruta", "Detalle"};
// Two routes, ids 3 and 12: with the cursor left on the first row the calls carry @IdRuta=3, and
// selecting row 1 makes them carry 12.
const QList<QVariantList> Routes{{3, "NORTE", "ZONAS 17 Y 18"}, {12, "SUR", "VILLA NUEVA Y AMATITLAN"}};

// Only the series is quoted, so assignCall("FA", "1001", "12") gives "Exec nuvSetRutas
// @Opcion='C', @Serie='FA', @Numero=1001, @IdRuta=12, @IdUsuario='demo'".
QString assignCall(const QString& serie, const QString& numero, const QString& route) {
    return "Exec nuvSetRutas @Opcion='C', @Serie='" + serie + "', @Numero=" + numero + ", @IdRuta=" + route +
           ", @IdUsuario='demo'";
}

class RouteWindowTest : public AssignmentWindowTest {
protected:
    void SetUp() override {
        AssignmentWindowTest::SetUp();
        // Every nuvSetRutas answers one row with an empty Error cell, which shows no message; a
        // test can script a single call with a non-empty text instead.
        gateway.answer(RoutesCall, RouteColumns, Routes);
        gateway.answer("Exec nuvSetRutas", {"Error"}, {{""}});
    }

    // The window opens through the assignment window, so the parent is disabled while it is up;
    // EXPECT rather than ASSERT because a helper returning a reference cannot hold a fatal
    // assertion.
    frmCon_Rutas& openRoutes() {
        frmCon_Rutas& routes = frmCon_Rutas::instance();
        window.openChild(&routes);
        EXPECT_TRUE(waitActive(&routes));
        return routes;
    }

    static ReportList* list(frmCon_Rutas& routes) { return control<ReportList>(&routes, "lvData"); }

    static void grabar(frmCon_Rutas& routes) {
        control<QPushButton>(&routes, "btActualizar")->click();
        settle();
    }

    // What "Grabar" sent, after the routes were listed.
    QStringList sentAfterListing() const {
        // Only a leading listing call is removed, so a test that opens the window twice clears the
        // recordings in between.
        QStringList sent = gateway.commandTexts();
        if (!sent.isEmpty() && sent.first() == RoutesCall)
            sent.removeFirst();
        return sent;
    }

    // The route window assigns whatever is marked on the opener's grid, so the marks are set there
    // before it opens.
    void mark(std::initializer_list<int> rows) {
        for (int row : rows)
            window.grid().setChecked(row, ColSeleccionar, true);
    }
};

TEST_F(RouteWindowTest, OpeningListsTheRoutesWithTheFirstChosen) {
    frmCon_Rutas& routes = openRoutes();
    EXPECT_EQ(gateway.commandTexts(), QStringList{RoutesCall});
    ReportList* rows = list(routes);
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->headerItem()->text(0), "IdRuta");
    EXPECT_EQ(rows->headerItem()->text(1), "Ruta");
    // The gateway's third column is "Detalle", but the list heads it "Descripcion", so the heading
    // comes from the window and not from the answer.
    EXPECT_EQ(rows->headerItem()->text(2), "Descripcion");
    // The id column is hidden, yet its text is what goes into @IdRuta.
    EXPECT_TRUE(rows->isColumnHidden(0));
    EXPECT_EQ(rows->text(1, 0), "12");
    EXPECT_EQ(rows->text(1, 1), "SUR");
    EXPECT_EQ(rows->text(1, 2), "VILLA NUEVA Y AMATITLAN");
    EXPECT_EQ(rows->currentRow(), 0);
    EXPECT_EQ(routes.windowTitle(), "Listado de Rutas");
    EXPECT_FALSE(window.isEnabled());
}

TEST_F(RouteWindowTest, EveryMarkedInvoiceGetsTheRouteHiddenOnesIncluded) {
    mark({0, 2, 3});
    // The filter hides row 2 (a marked one) from sight.
    ColumnFilter filter;
    filter.text = "TIENDA";
    ApplyColumnFilter(window.grid(), ColCliente, filter);
    ASSERT_TRUE(window.grid().isRowHidden(2));
    frmCon_Rutas& routes = openRoutes();
    list(routes)->selectRow(1);
    grabar(routes);
    EXPECT_EQ(sentAfterListing(), (QStringList{assignCall("FA", "1001", "12"), assignCall("FB", "77", "12"),
                                               assignCall("FB", "78", "12")}));
    // One connection per invoice.
    EXPECT_EQ(gateway.closeCount(), 4);
    EXPECT_TRUE(ui.messages().isEmpty());
    // One reload of the opener after Grabar, whatever the number of invoices sent.
    EXPECT_EQ(window.reloads, 1);
    expectAssignmentBack(&routes);
}

TEST_F(RouteWindowTest, ARefusalIsShownAndTheOthersAreStillSent) {
    // Only FA-1002 with route 3 is refused; its message comes back in the Error cell.
    gateway.answer(assignCall("FA", "1002", "3"), {"Error"}, {{"LA FACTURA FA-1002 YA FUE DESPACHADA"}});
    mark({1, 3});
    frmCon_Rutas& routes = openRoutes();
    grabar(routes);
    // The refusal does not stop the loop, so FB-78 is still sent after it.
    EXPECT_EQ(sentAfterListing(), (QStringList{assignCall("FA", "1002", "3"), assignCall("FB", "78", "3")}));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().text, "LA FACTURA FA-1002 YA FUE DESPACHADA");
    EXPECT_EQ(ui.messages().first().title, "Error");
    // After a refusal the opener still reloads and gets the focus back, unlike after a failed
    // connection.
    EXPECT_EQ(window.reloads, 1);
    expectAssignmentBack(&routes);
}

TEST_F(RouteWindowTest, AnAnswerWithoutRowsCountsAsSuccess) {
    // Columns but no rows, in place of SetUp's answer: no message is shown.
    gateway.answer("Exec nuvSetRutas", {"Error"});
    mark({0});
    frmCon_Rutas& routes = openRoutes();
    grabar(routes);
    EXPECT_EQ(sentAfterListing(), QStringList{assignCall("FA", "1001", "3")});
    EXPECT_TRUE(ui.messages().isEmpty());
    expectAssignmentBack(&routes);
}

TEST_F(RouteWindowTest, WithoutRoutesOrMarksNothingIsSentButTheListReloads) {
    mark({0});
    // A listing with no rows leaves no route to give, so even a marked invoice sends nothing, yet
    // Grabar still reloads the opener.
    gateway.answer(RoutesCall, RouteColumns);
    frmCon_Rutas& noRoutes = openRoutes();
    grabar(noRoutes);
    EXPECT_TRUE(sentAfterListing().isEmpty());
    EXPECT_EQ(window.reloads, 1);
    expectAssignmentBack(&noRoutes);

    // The reload took the marks away; with routes listed there is still nothing to send.
    gateway.answer(RoutesCall, RouteColumns, Routes);
    gateway.clearRecordings();
    frmCon_Rutas& noMarks = openRoutes();
    grabar(noMarks);
    EXPECT_TRUE(sentAfterListing().isEmpty());
    EXPECT_EQ(window.reloads, 2);
    expectAssignmentBack(&noMarks);
}

TEST_F(RouteWindowTest, SalirLeavesWithoutAssigning) {
    mark({0});
    frmCon_Rutas& routes = openRoutes();
    control<QPushButton>(&routes, "btRegresar")->click();
    settle();
    EXPECT_TRUE(sentAfterListing().isEmpty());
    EXPECT_EQ(window.reloads, 0);
    EXPECT_TRUE(window.grid().isChecked(0, ColSeleccionar));
    expectAssignmentBack(&routes);
}

TEST_F(RouteWindowTest, AFailedConnectionStopsTheAssignmentAndKeepsTheWindow) {
    mark({0, 2});
    frmCon_Rutas& routes = openRoutes();
    // The next connection fails, so nothing is sent. The message is shown, and there is no reload.
    // The route window stays open over a still disabled opener.
    gateway.failNextOpen("No se pudo conectar con el servidor");
    grabar(routes);
    EXPECT_TRUE(sentAfterListing().isEmpty());
    EXPECT_EQ(ui.messageTexts(), QStringList{"No se pudo conectar con el servidor"});
    EXPECT_EQ(window.reloads, 0);
    EXPECT_TRUE(routes.isVisible());
    EXPECT_FALSE(window.isEnabled());
    EXPECT_EQ(gateway.openCount(), 0);
}

} // namespace
} // namespace despachos::test
