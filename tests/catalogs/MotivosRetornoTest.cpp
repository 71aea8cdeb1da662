/*
 * Drives the return-reasons catalogue: a console grid of reasons and a data window for adding or
 * changing one. Tests open the console from the menu, act through the toolbar, the data window's
 * buttons and its fields, then compare the recorded commands, the grid rows, the messages shown
 * and, through demo.sqlValue, the stored rows. expectConsoleBack gathers what every closing of the
 * data window must restore: the window hidden, the console active and enabled, and the focus on
 * its grid. Recordings and messages are cleared before the step under check, so commands from
 * earlier steps do not count.
 */
#include "CatalogTestSupport.h"
#include "catalogs/frmCat_MotivosRetornoCon.h"
#include "catalogs/frmCat_MotivosRetornoData.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace despachos::test {
namespace {

// Sent when the console opens, and still the only command after the disabled Delete is triggered.
const QString ListCall = "EXEC nuvGetDespachosMotivosR @OPCION = '01'";
// Prefix of every save; sent() filters the recordings by it.
const QString SaveCall = "Exec nuvSetDespachosMotivosR ";

class ReasonsTest : public CatalogTest {
protected:
    frmCat_MotivosRetornoCon& console() { return frmCat_MotivosRetornoCon::instance(); }
    frmCat_MotivosRetornoData& data() { return frmCat_MotivosRetornoData::instance(); }
    QTableWidget* grid() { return control<QTableWidget>(&console(), "vsData"); }
    QLineEdit* motivo() { return control<QLineEdit>(&data(), "MotivoRetorno"); }
    QCheckBox* estado() { return control<QCheckBox>(&data(), "Estado"); }
    // Reads a data-window label by object name; used for the id and audit fields.
    QString label(const char* name) { return control<QLabel>(&data(), name)->text(); }
    void grabar() {
        control<QPushButton>(&data(), "btActualizar")->click();
        settle();
    }

    // "Nuevo" from the console: the data window on screen, the console waiting for it.
    void openNew() {
        // A fatal assertion here ends only this helper, not the calling test.
        press(&console(), "N");
        ASSERT_TRUE(waitActive(&data()));
    }

    // Makes current the last row whose id reads `id`, at column 1 because column 0, the id, is
    // hidden.
    void selectReason(const QString& id) {
        for (int row = 0; row < grid()->rowCount(); ++row) {
            if (grid()->item(row, 0)->text() == id)
                grid()->setCurrentCell(row, 1);
        }
    }

    void expectConsoleBack() {
        EXPECT_FALSE(data().isVisible());
        EXPECT_TRUE(waitActive(&console()));
        EXPECT_TRUE(console().isEnabled());
        // Every return to the console puts the focus back on the grid.
        EXPECT_EQ(focusName(), "vsData");
    }
};

TEST_F(ReasonsTest, ConsoleListsEveryReasonWithItsStateAndCannotDelete) {
    openConsole<frmCat_MotivosRetornoCon>();
    EXPECT_EQ(commands(), QStringList{ListCall});
    EXPECT_EQ(console().windowTitle(), "Motivos de Retorno");
    const QStringList rows = gridRows(grid());
    // Seven demo reasons: the first active, the last inactive.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows.first(), "1|CLIENTE CERRADO|A");
    EXPECT_EQ(rows.last(), "7|FALTA DE TIEMPO EN RUTA|I");
    // The id column is hidden but gridRows still reads it, so each row begins with the id.
    EXPECT_TRUE(grid()->isColumnHidden(0));
    EXPECT_EQ(grid()->horizontalHeaderItem(1)->text(), "Motivo de Retorno");

    QStringList captions;
    for (QAction* action : control<QToolBar>(&console(), "Toolbar1")->actions())
        captions.append(action->objectName() + "=" + action->text());
    EXPECT_EQ(captions, QStringList({"N=Nuevo", "M=Modificar", "E=Eliminar", "S=Salir"}));
    EXPECT_FALSE(tool(&console(), "E")->isEnabled());
    EXPECT_FALSE(tool(&console(), "E")->toolTip().isEmpty());
    // Triggering the disabled Delete must add no command beyond the list.
    tool(&console(), "E")->trigger();
    settle();
    EXPECT_EQ(commands(), QStringList{ListCall});
}

TEST_F(ReasonsTest, TheReasonMustBeLongerThanThreeCharactersUntrimmed) {
    struct Case {
        QString text;
        bool accepted;
    };
    // Length counts spaces: three spaces and "" are refused, while " AB " has four characters and
    // passes, sent with its spaces kept.
    const QList<Case> cases{{"ABC", false}, {"   ", false}, {"", false}, {"ABCD", true}, {" AB ", true}};
    openConsole<frmCat_MotivosRetornoCon>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        gateway.clearRecordings();
        ui.clear();
        openNew();
        EXPECT_FALSE(console().isEnabled());
        // A new reason starts unchecked, so accepted cases are saved with state 'I'.
        EXPECT_FALSE(estado()->isChecked());
        motivo()->setText(c.text);
        grabar();
        if (c.accepted) {
            EXPECT_TRUE(ui.messages().isEmpty());
            EXPECT_EQ(sent(SaveCall),
                      QStringList{"Exec nuvSetDespachosMotivosR @Opcion='01',@MotivoRetorno='" + c.text +
                                  "',@Estado='I',@IdUsuario='ADMIN'"});
            expectConsoleBack();
            EXPECT_TRUE(gridRows(grid()).last().endsWith("|" + c.text + "|I"));
        } else {
            ASSERT_EQ(ui.messages().size(), 1);
            EXPECT_EQ(ui.messages()[0].text, "El motivo es Obligatorio");
            EXPECT_EQ(ui.messages()[0].title, "Error");
            EXPECT_TRUE(sent(SaveCall).isEmpty());
            EXPECT_TRUE(data().isVisible());
            data().close();
            expectConsoleBack();
        }
    }
}

TEST_F(ReasonsTest, AReasonMadeInactiveStaysListedWithI) {
    openConsole<frmCat_MotivosRetornoCon>();
    selectReason("1");
    gateway.clearRecordings();
    press(&console(), "M");
    ASSERT_TRUE(waitActive(&data()));
    EXPECT_FALSE(console().isEnabled());
    // Change loads the reason with option '02' and its id.
    EXPECT_EQ(commands(), QStringList{"Exec nuvGetDespachosMotivosR @Opcion='02', @IdMotivoRetorno=1"});
    EXPECT_EQ(label("idMotivoRetorno"), "1");
    EXPECT_EQ(motivo()->text(), "CLIENTE CERRADO");
    EXPECT_TRUE(estado()->isChecked());
    EXPECT_EQ(label("IdUsuarioCrea"), "demo");
    EXPECT_FALSE(label("FechaCrea").isEmpty());
    EXPECT_EQ(label("IdUsuarioModifica"), "N/A");

    // Only the state changes: 'A' becomes 'I', and the row stays listed.
    estado()->setChecked(false);
    grabar();
    EXPECT_EQ(sent(SaveCall), QStringList{"Exec nuvSetDespachosMotivosR @Opcion='02',@IdMotivoRetorno=1,"
                                          "@MotivoRetorno='CLIENTE CERRADO',@Estado='I',@IdUsuario='ADMIN'"});
    expectConsoleBack();
    EXPECT_EQ(gridRows(grid()).first(), "1|CLIENTE CERRADO|I");
    // The stored state and the modifying user are read back from the database itself.
    EXPECT_EQ(demo.sqlValue("SELECT Estado FROM MotivosRetorno WHERE IdMotivoRetorno = 1").toString(), "I");
    EXPECT_EQ(
        demo.sqlValue("SELECT IdUsuarioModifica FROM MotivosRetorno WHERE IdMotivoRetorno = 1").toString(),
        "ADMIN");
}

TEST_F(ReasonsTest, ApostrophesArriveWholeAndADuplicateKeepsTheWindowOpen) {
    openConsole<frmCat_MotivosRetornoCon>();
    openNew();
    // Apostrophes, a semicolon and dashes must be stored verbatim; the check binds the text as a
    // parameter so it compares exactly.
    const QString text = "CLIENTE D'LEON NO ESTABA, SE DEJO AVISO ' ; --";
    motivo()->setText(text);
    estado()->setChecked(true);
    grabar();
    EXPECT_TRUE(ui.messages().isEmpty());
    expectConsoleBack();
    EXPECT_EQ(demo.sqlValue("SELECT Estado FROM MotivosRetorno WHERE MotivoRetorno = ?", {text}).toString(),
              "A");

    openNew();
    // Reason 1 already has this text: the message names it and the window keeps what was typed.
    motivo()->setText("CLIENTE CERRADO");
    grabar();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, "Ya existe el motivo de retorno 'CLIENTE CERRADO'.");
    EXPECT_EQ(ui.messages()[0].title, "Error");
    EXPECT_TRUE(data().isVisible());
    EXPECT_FALSE(console().isEnabled());
    EXPECT_EQ(motivo()->text(), "CLIENTE CERRADO");
    control<QPushButton>(&data(), "btRegresar")->click();
    settle();
    expectConsoleBack();
    // Seven demo reasons plus the one saved above; the duplicate added none.
    EXPECT_EQ(demo.sqlValue("SELECT COUNT(*) FROM MotivosRetorno").toInt(), 8);
}

TEST_F(ReasonsTest, ModificarNeedsASelectedRowAndSalirShowsTheMenuAgain) {
    openConsole<frmCat_MotivosRetornoCon>();
    // An empty grid has no current row, so Modify opens nothing.
    grid()->setRowCount(0);
    press(&console(), "M");
    EXPECT_FALSE(data().isVisible());
    EXPECT_TRUE(console().isEnabled());
    press(&console(), "S");
    EXPECT_FALSE(console().isVisible());
    // Exit hides the console and the menu becomes active again.
    EXPECT_TRUE(waitActive(menu));
}

} // namespace
} // namespace despachos::test
