/*
 * Tests for the route catalog. The console lists routes through nuvGetRutas, and New or Enter
 * opens the singleton data window, whose save sends one nuvSetRutas call and goes back to the
 * console. RoutesTest gives short access to both windows and their named controls. Each test
 * clears the gateway's recordings just before the action it checks, so only that action's SQL text
 * is compared.
 */
#include "CatalogTestSupport.h"
#include "catalogs/frmCat_RutasCon.h"
#include "catalogs/frmCat_RutasData.h"
#include "widgets/ReportList.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace despachos::test {
namespace {

// Prefix given to sent() to pick out the save calls only, so the list reads that follow a save are
// not counted.
const QString SaveCall = "Exec nuvSetRutas ";

class RoutesTest : public CatalogTest {
protected:
    frmCat_RutasCon& console() { return frmCat_RutasCon::instance(); }
    frmCat_RutasData& data() { return frmCat_RutasData::instance(); }
    ReportList* list() { return control<ReportList>(&console(), "lvData"); }
    QLineEdit* ruta() { return control<QLineEdit>(&data(), "Ruta"); }
    QPlainTextEdit* detalle() { return control<QPlainTextEdit>(&data(), "Detalle"); }
    // Settling lets the message, the call and the window change all finish before the caller
    // checks them.
    void grabar() {
        control<QPushButton>(&data(), "btActualizar")->click();
        settle();
    }
    // An ASSERT failure here returns from this helper only, not from the calling test.
    void openNew() {
        control<QPushButton>(&console(), "cNuevo")->click();
        ASSERT_TRUE(waitActive(&data()));
    }
};

TEST_F(RoutesTest, TheConsoleSearchesAndShowsBothAuditTimes) {
    openConsole<frmCat_RutasCon>();
    // Opening the console runs one search with option A and an empty query, which lists every
    // route.
    EXPECT_EQ(commands(), QStringList{"Exec nuvGetRutas @OPCION='A', @CONSULTA=''"});
    EXPECT_EQ(console().windowTitle(), "Catalogo de Rutas");
    EXPECT_EQ(list()->columnCount(), 6);
    EXPECT_TRUE(list()->isColumnHidden(0));
    const int row = findRow(list(), 1, "RUTA 02 MIXCO");
    ASSERT_GE(row, 0);
    EXPECT_EQ(list()->text(row, 2), "demo");
    // The creation time needs a two-digit day, an abbreviated month with a capital letter, a
    // four-digit year and a 12-hour clock with AM or PM.
    const QRegularExpression time("^\\d\\d-[A-Z][a-z][a-z]-\\d{4} \\d\\d:\\d\\d:\\d\\d [AP]M$");
    EXPECT_TRUE(time.match(list()->text(row, 3)).hasMatch()) << list()->text(row, 3).toStdString();
    EXPECT_FALSE(control<QPushButton>(&console(), "cEliminar")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(&console(), "cDirecciones")->isEnabled());

    auto* search = control<QLineEdit>(&console(), "Consulta");
    search->setFocus();
    typeText(search, "mixco");
    EXPECT_EQ(search->text(), "mixco");
    // Cleared after typing, so the check sees only the search that Return starts.
    gateway.clearRecordings();
    pressKey(Qt::Key_Return);
    // The typed text goes into @CONSULTA as written, lower case included, and only the one
    // matching route is left.
    EXPECT_EQ(commands(), QStringList{"Exec nuvGetRutas @OPCION='A', @CONSULTA='mixco'"});
    EXPECT_EQ(list()->rowCount(), 1);
}

TEST_F(RoutesTest, ARouteNeedsThreeTrimmedCharacters) {
    struct Case {
        QString text;
        bool accepted;
    };
    // The name is trimmed before it is counted, so "  AB  " fails like "AB". "R'1" passes with
    // three characters, and its apostrophe tests quoting.
    const QList<Case> cases{{"AB", false}, {"  AB  ", false}, {"R'1", true}};
    openConsole<frmCat_RutasCon>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        openNew();
        ruta()->setText(c.text);
        // The newline must reach the save call as it is, and each apostrophe must reach it
        // doubled.
        detalle()->setPlainText("CALLE 1\nAVENIDA O'HIGGINS");
        ui.clear();
        gateway.clearRecordings();
        grabar();
        if (!c.accepted) {
            EXPECT_EQ(ui.messageTexts(), QStringList{"Debe ingresar un nombre de ruta"});
            EXPECT_EQ(ui.messages()[0].title, "Error");
            EXPECT_TRUE(sent(SaveCall).isEmpty());
            // A refused name leaves the data window open, so it is closed before the next case
            // opens a new one.
            control<QPushButton>(&data(), "btRegresar")->click();
            settle();
            continue;
        }
        EXPECT_TRUE(ui.messages().isEmpty());
        // A new route goes with option A and no id.
        EXPECT_EQ(sent(SaveCall),
                  QStringList{"Exec nuvSetRutas @OPCION = 'A' ,@RUTA='R''1',@DETALLE='CALLE 1\n"
                              "AVENIDA O''HIGGINS',@IDUSUARIO='ADMIN'"});
        EXPECT_FALSE(data().isVisible());
        EXPECT_TRUE(waitActive(&console()));
        EXPECT_TRUE(console().isEnabled());
        EXPECT_GE(findRow(list(), 1, "R'1"), 0);
    }
}

TEST_F(RoutesTest, ChangingARouteReadsItByItsIdAndShowsTheDatabasesMessage) {
    openConsole<frmCat_RutasCon>();
    const int row = findRow(list(), 1, "RUTA 02 MIXCO");
    ASSERT_GE(row, 0);
    // The row text is the route's id, which both the read and the save call must carry.
    const QString id = list()->rowText(row);
    list()->selectRow(row);
    list()->setFocus();
    gateway.clearRecordings();
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitActive(&data()));
    EXPECT_EQ(data().code(), id.toLongLong());
    // The editor reads the route again by its id with option B instead of copying the list row.
    EXPECT_EQ(commands(), QStringList{"Exec nuvGetRutas @OPCION='B', @IDRUTA=" + id});
    EXPECT_EQ(ruta()->text(), "RUTA 02 MIXCO");
    EXPECT_EQ(detalle()->toPlainText(), "Mixco, San Cristóbal, Zona 7 y Zona 11");

    ruta()->setText("RUTA 01 CENTRO");
    ui.clear();
    grabar();
    // The duplicate text comes with the title ERROR, not the "Error" of the empty-name check, and
    // the window stays open.
    EXPECT_EQ(ui.messageTexts(), QStringList{"Ya existe la ruta 'RUTA 01 CENTRO'."});
    EXPECT_EQ(ui.messages()[0].title, "ERROR");
    EXPECT_TRUE(data().isVisible());

    ruta()->setText("RUTA 02 MIXCO NORTE");
    gateway.clearRecordings();
    grabar();
    // A change goes with option B, and the id comes before the fields.
    EXPECT_EQ(sent(SaveCall),
              QStringList{"Exec nuvSetRutas @OPCION = 'B' ,@IDRUTA=" + id +
                          ",@RUTA='RUTA 02 MIXCO NORTE',@DETALLE='Mixco, San Cristóbal, Zona 7 y Zona "
                          "11',@IDUSUARIO='ADMIN'"});
    EXPECT_FALSE(data().isVisible());
    EXPECT_TRUE(waitActive(&console()));
    EXPECT_TRUE(console().isEnabled());
    EXPECT_EQ(focusName(), "lvData");
    const int changed = findRow(list(), 1, "RUTA 02 MIXCO NORTE");
    ASSERT_GE(changed, 0);
    // Columns 4 and 5 show who changed the row and when, and the save fills both.
    EXPECT_EQ(list()->text(changed, 4), "ADMIN");
    EXPECT_FALSE(list()->text(changed, 5).isEmpty());
}

} // namespace
} // namespace despachos::test
