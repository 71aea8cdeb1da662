/*
 * Drives the dispatch-centre catalogue through its three windows: the console listing the centres,
 * the data window for a new or changed centre, and the series window listing the invoice series a
 * centre holds. Each test opens the console from the menu, then triggers toolbar buttons, keys or
 * the data window's save button. It compares the commands the recording gateway kept, the grid
 * rows, the messages shown and, for series, what the database itself returns. Recordings and
 * messages are cleared just before the step under check, so each expectation sees only that step's
 * commands and messages.
 */
#include "CatalogTestSupport.h"
#include "catalogs/frmCat_CDCon.h"
#include "catalogs/frmCat_CDData.h"
#include "catalogs/frmCat_CDSeries.h"
#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "lookups/zConsultas.h"
#include "widgets/ReportList.h"
#include "widgets/Tag.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

namespace despachos::test {
namespace {

// Prefix of every write these windows send, both the data window's saves and the series window's
// removal; sent() filters by it so that list and load commands recorded in between are ignored.
const QString SaveCall = "Exec nuvSetDespachosCD ";

class CentresTest : public CatalogTest {
protected:
    // These accessors look each window and control up again on every call instead of holding
    // pointers across a test.
    frmCat_CDCon& console() { return frmCat_CDCon::instance(); }
    frmCat_CDData& data() { return frmCat_CDData::instance(); }
    frmCat_CDSeries& seriesWindow() { return frmCat_CDSeries::instance(); }
    QTableWidget* grid() { return control<QTableWidget>(&console(), "vsData"); }
    QTableWidget* seriesGrid() { return control<QTableWidget>(&seriesWindow(), "vsData"); }
    QLineEdit* name() { return control<QLineEdit>(&data(), "CentroDespacho"); }
    void grabar() {
        control<QPushButton>(&data(), "btActualizar")->click();
        settle();
    }
    // Makes current the last row whose cell in `column` reads `text`, always at column 0; with no
    // match the current row is left as it was. Every row must have an item in that column, since
    // each one is read.
    static void selectRow(QTableWidget* table, int column, const QString& text) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, column)->text() == text)
                table->setCurrentCell(row, 0);
        }
    }
    // Series codes of the invoices pending for a centre.
    QSet<QString> pendingSeries(qint64 idCD) {
        QSet<QString> found;
        // Queries the database through a scope of its own, outside any window, so the answer is
        // the stored state and not what a grid shows.
        DbScope scope;
        RowSet rows = scope.query(DespachosCalls::PendingInvoices(idCD));
        // Stops on a failed query as well as at the end, so a query that fails gives an empty set.
        for (; rows.ok() && !rows.eof(); rows.moveNext())
            found.insert(rows.text("SERIE"));
        return found;
    }
};

TEST_F(CentresTest, TheConsoleListsTheCentresWithItsToolbar) {
    openConsole<frmCat_CDCon>();
    // Opening the console sends exactly one command, the list with option '01'.
    EXPECT_EQ(commands(), QStringList{"EXEC nuvGetDespachosCD @OPCION = '01'"});
    EXPECT_EQ(console().windowTitle(), "Centros de Despacho");
    // The demo database's three centres in id order, each row as id|name|state.
    EXPECT_EQ(gridRows(grid()), QStringList({"1|CD CENTRAL GUATEMALA|A", "2|CD OCCIDENTE QUETZALTENANGO|A",
                                             "3|CD ORIENTE ZACAPA|A"}));
    QStringList captions;
    for (QAction* action : control<QToolBar>(&console(), "Toolbar1")->actions())
        captions.append(action->objectName() + "=" + action->text());
    // Each button's object name is the key that tool() and press() look it up by.
    EXPECT_EQ(captions,
              QStringList({"N=Nuevo", "M=Modificar", "E=Eliminar", "SF=Series Facturas", "S=Salir"}));
    // Delete is on the toolbar but disabled, and its tooltip is not empty.
    EXPECT_FALSE(tool(&console(), "E")->isEnabled());
    EXPECT_FALSE(tool(&console(), "E")->toolTip().isEmpty());
}

TEST_F(CentresTest, TheNameMustBeLongerThanThreeCharactersUntrimmed) {
    struct Case {
        QString text;
        bool accepted;
    };
    // Length is counted with spaces: "CDX" and " CD" both have three characters and are refused,
    // while "CD'N" has four and passes with its apostrophe doubled in the command.
    const QList<Case> cases{{"CDX", false}, {" CD", false}, {"CD'N", true}, {"CD NORTE", true}};
    openConsole<frmCat_CDCon>();
    // Expected row count: three demo centres plus one per accepted case, and the new centre's id
    // equals it, so "CD'N" becomes row and id 4, then "CD NORTE" 5.
    int centres = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each case opens a fresh data window with New; the console stays disabled while that
        // window is up.
        press(&console(), "N");
        ASSERT_TRUE(waitActive(&data()));
        EXPECT_FALSE(console().isEnabled());
        // A new centre starts inactive, so the box is checked here to expect state 'A' in the
        // save.
        EXPECT_FALSE(control<QCheckBox>(&data(), "Estado")->isChecked());
        name()->setText(c.text);
        control<QCheckBox>(&data(), "Estado")->setChecked(true);
        // Cleared after the form is filled, so only the save's messages and commands are checked.
        ui.clear();
        gateway.clearRecordings();
        grabar();
        if (c.accepted) {
            ++centres;
            EXPECT_TRUE(ui.messages().isEmpty());
            EXPECT_EQ(sent(SaveCall),
                      QStringList{"Exec nuvSetDespachosCD @Opcion='01',@CentroDespacho='" +
                                  QString(c.text).replace("'", "''") + "',@Estado='A',@IdUsuario='ADMIN'"});
            EXPECT_EQ(grid()->rowCount(), centres);
            EXPECT_EQ(gridRows(grid()).last(), QString::number(centres) + "|" + c.text + "|A");
        } else {
            EXPECT_EQ(ui.messageTexts(), QStringList{"El Nombre es Obligatorio"});
            EXPECT_EQ(ui.messages()[0].title, "Error");
            EXPECT_TRUE(sent(SaveCall).isEmpty());
            EXPECT_TRUE(data().isVisible());
            // A refused save leaves the window open; closing it must still give back the enabled
            // console, which is checked below for both branches.
            data().close();
            settle();
        }
        EXPECT_FALSE(data().isVisible());
        EXPECT_TRUE(waitActive(&console()));
        EXPECT_TRUE(console().isEnabled());
    }
}

TEST_F(CentresTest, ChangingACentreAndTheDatabasesRefusal) {
    openConsole<frmCat_CDCon>();
    selectRow(grid(), 0, "2");
    gateway.clearRecordings();
    grid()->setFocus();
    // Enter on the grid opens the current centre for change, loading it with option '02' and its
    // id.
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitActive(&data()));
    EXPECT_EQ(commands(), QStringList{"Exec nuvGetDespachosCD @Opcion='02', @IdCD=2"});
    EXPECT_EQ(control<QLabel>(&data(), "idCD")->text(), "2");
    EXPECT_EQ(name()->text(), "CD OCCIDENTE QUETZALTENANGO");
    EXPECT_TRUE(control<QCheckBox>(&data(), "Estado")->isChecked());
    // Audit labels: the demo data's creating user, and "N/A" for a centre never modified.
    EXPECT_EQ(control<QLabel>(&data(), "IdUsuarioCrea")->text(), "demo");
    EXPECT_EQ(control<QLabel>(&data(), "IdUsuarioModifica")->text(), "N/A");

    name()->setText("CD ORIENTE ZACAPA");
    ui.clear();
    grabar();
    // Centre 3 already has this name: the database's refusal is shown and the window stays open
    // with the text for correction.
    EXPECT_EQ(ui.messageTexts(),
              QStringList{"Ya existe un centro de despacho con el nombre 'CD ORIENTE ZACAPA'."});
    EXPECT_TRUE(data().isVisible());

    name()->setText("CD OCCIDENTE XELA");
    // Unchecking the box sends state 'I'; the centre stays listed with I.
    control<QCheckBox>(&data(), "Estado")->setChecked(false);
    gateway.clearRecordings();
    grabar();
    EXPECT_EQ(sent(SaveCall),
              QStringList{"Exec nuvSetDespachosCD "
                          "@Opcion='02',@IdCD=2,@CentroDespacho='CD OCCIDENTE XELA',@Estado='I',"
                          "@IdUsuario='ADMIN'"});
    EXPECT_TRUE(waitActive(&console()));
    EXPECT_EQ(gridRows(grid())[1], "2|CD OCCIDENTE XELA|I");
    // After the save the focus is back on the grid.
    EXPECT_EQ(focusName(), "vsData");
}

TEST_F(CentresTest, SeriesAreRemovedAtOnceAndAddedThroughTheLookup) {
    openConsole<frmCat_CDCon>();
    // Series FQ has pending invoices for centre 2 and none for centre 1, so its move can be
    // checked from both sides at the end.
    EXPECT_TRUE(pendingSeries(2).contains("FQ"));
    EXPECT_FALSE(pendingSeries(1).contains("FQ"));

    // Centre 2 gives its series FQ up, at once and without a question.
    selectRow(grid(), 0, "2");
    gateway.clearRecordings();
    press(&console(), "SF");
    ASSERT_TRUE(waitActive(&seriesWindow()));
    EXPECT_FALSE(console().isEnabled());
    EXPECT_EQ(seriesWindow().windowTitle(), "Series: [CD OCCIDENTE QUETZALTENANGO]");
    // The series window's Tag holds the id of the centre it shows.
    EXPECT_EQ(Tag(&seriesWindow()), "2");
    EXPECT_EQ(commands(), QStringList{"EXEC nuvGetDespachosCD @OPCION = '03', @IdCD=2"});
    EXPECT_EQ(gridRows(seriesGrid()),
              QStringList({"FH|FACTURAS HUEHUETENANGO", "FQ|FACTURAS QUETZALTENANGO"}));
    selectRow(seriesGrid(), 0, "FQ");
    gateway.clearRecordings();
    ui.clear();
    // Delete sends option '04' with the series code alone, asks nothing, and reloads the list of
    // the centre from the Tag.
    press(&seriesWindow(), "E");
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(commands(), QStringList({"Exec nuvSetDespachosCD @Opcion='04', @Serie='FQ'",
                                       "EXEC nuvGetDespachosCD @OPCION = '03', @IdCD=2"}));
    EXPECT_EQ(gridRows(seriesGrid()), QStringList({"FH|FACTURAS HUEHUETENANGO"}));
    press(&seriesWindow(), "S");
    EXPECT_FALSE(seriesWindow().isVisible());
    EXPECT_TRUE(waitActive(&console()));
    EXPECT_TRUE(console().isEnabled());

    // Centre 1 takes it through the lookup dialog; its invoices become centre 1's pending ones.
    selectRow(grid(), 0, "1");
    press(&console(), "SF");
    ASSERT_TRUE(waitActive(&seriesWindow()));
    EXPECT_EQ(seriesWindow().windowTitle(), "Series: [CD CENTRAL GUATEMALA]");
    // New opens the lookup dialog and disables the series window until the dialog closes.
    press(&seriesWindow(), "N");
    zConsultas& lookup = zConsultas::instance();
    ASSERT_TRUE(waitActive(&lookup));
    EXPECT_FALSE(seriesWindow().isEnabled());
    auto* candidates = control<ReportList>(&lookup, "lvData");
    const int row = findRow(candidates, 0, "FQ");
    ASSERT_GE(row, 0);
    candidates->selectRow(row);
    candidates->setFocus();
    gateway.clearRecordings();
    // Enter in the lookup assigns the selected series with option '03' and centre 1's id, then
    // reloads that centre's series.
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitActive(&seriesWindow()));
    EXPECT_TRUE(seriesWindow().isEnabled());
    EXPECT_EQ(commands(), QStringList({"Exec nuvSetDespachosCD @Opcion='03', @IdCD=1, @Serie='FQ'",
                                       "EXEC nuvGetDespachosCD @OPCION = '03', @IdCD=1"}));
    EXPECT_TRUE(gridRows(seriesGrid()).contains("FQ|FACTURAS QUETZALTENANGO"));
    // The pending invoices follow the series from centre 2 to centre 1.
    EXPECT_TRUE(pendingSeries(1).contains("FQ"));
    EXPECT_FALSE(pendingSeries(2).contains("FQ"));
}

} // namespace
} // namespace despachos::test
