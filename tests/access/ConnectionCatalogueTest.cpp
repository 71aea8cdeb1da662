/*
 * Drives the connection catalogue the way a user reaches it, through the login window, on the demo
 * fixture. Before each test, the fixture's settings file is filled with three entries and a fourth
 * section beyond the count. openCatalogue opens the catalogue and keeps its grid. press triggers
 * toolbar actions by name and settles. detail finds the open detail window among the top-level
 * windows. The tests check what the grid shows; how deleting, moving, adding and modifying
 * renumber rows and set changed(); what is written when the catalogue closes; and the checks and
 * keys of the detail window.
 */
#include "AccessTestSupport.h"
#include "ScopedEnv.h"
#include "access/fLogin.h"
#include "access/frmCat_Conexiones.h"
#include "access/frmCat_ConexionesData.h"
#include "core/ConnectionEntry.h"
#include "core/SettingsFiles.h"
#include "widgets/DropDown.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

namespace despachos::test {
namespace {

// Three entries, and a fourth section beyond the count that nobody reads.
const QByteArray ThreeEntries =
    "[GENERAL]\n"
    "CONEXIONES=3\n"
    "[CONEXION1]\nNOMBRE=CENTRAL\nSERVER=SRV01\nDATABASE=BrevaliaOne\nWS1=a\nWS2=b\n"
    "WEBSERVICE=0\n"
    "[CONEXION2]\nNOMBRE=PRUEBAS\nSERVER=SRV02\\PRUEBAS\nDATABASE=BrevaliaOne\nWS1=\nWS2=\n"
    "WEBSERVICE=1\n"
    "[CONEXION3]\nNOMBRE=RESPALDO\nSERVER=SRV03\nDATABASE=Otra\nWS1=\nWS2=\nWEBSERVICE=0\n"
    "[CONEXION4]\nNOMBRE=VIEJA\nSERVER=SRV04\nDATABASE=BrevaliaOne\nWS1=\nWS2=\n"
    "WEBSERVICE=0\n";

// Each test starts from ThreeEntries; openCatalogue must run before any helper that reads `grid`.
class CatalogueTest : public AccessTest {
protected:
    // The base SetUp runs first; the file written after it is what every test starts from, unless
    // a test writes or removes it again before opening the catalogue.
    void SetUp() override {
        AccessTest::SetUp();
        writeFile(demo.settingsPath(), ThreeEntries);
    }

    // The login window on screen and the catalogue opened from it.
    frmCat_Conexiones& openCatalogue() {
        // The login is one shared window, and the catalogue is opened from its cEmpresas button as
        // a user would; while the catalogue is open, the login is disabled.
        fLogin& login = fLogin::instance();
        login.show();
        waitActive(&login);
        control<QPushButton>(&login, QStringLiteral("cEmpresas"))->click();
        // The catalogue is awaited as the active window before its grid is looked up; `grid` is
        // reset on every call, so it always refers to the catalogue opened last.
        frmCat_Conexiones& catalogue = frmCat_Conexiones::instance();
        waitActive(&catalogue);
        grid = control<QTableWidget>(&catalogue, QStringLiteral("vsData"));
        return catalogue;
    }

    // Tools are QActions found by name; trigger runs one just as a click on its button would, and
    // settle comes before the caller looks at the outcome.
    void press(frmCat_Conexiones& catalogue, const QString& button) {
        control<QAction>(&catalogue, button)->trigger();
        settle();
    }

    // A missing item reads as an empty string, so a test can compare texts without a null check
    // first.
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    }
    // Unlike cell, this reads the item directly: the WebService column must hold an item in that
    // row.
    bool ticked(int row) const {
        return grid->item(row, frmCat_Conexiones::WebService)->checkState() == Qt::Checked;
    }

    // Each row becomes "number:name", for example "2:PRUEBAS", so one comparison checks both the
    // order and the renumbering.
    QStringList names() const {
        QStringList list;
        for (int row = 0; row < grid->rowCount(); ++row)
            list << cell(row, frmCat_Conexiones::Number) + u':' + cell(row, frmCat_Conexiones::Name);
        return list;
    }

    // The detail window is searched for among the application's top-level windows; the first one
    // found is returned, nullptr when none is open.
    frmCat_ConexionesData* detail() const {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<frmCat_ConexionesData*>(window))
                return found;
        }
        return nullptr;
    }

    // Set by openCatalogue; nullptr until then.
    QTableWidget* grid = nullptr;
};

// Entries come in file order, numbered from 1; CONEXION4, beyond CONEXIONES=3, is not shown.
TEST_F(CatalogueTest, GridShowsTheEntriesOfTheFile) {
    frmCat_Conexiones& catalogue = openCatalogue();
    EXPECT_EQ(catalogue.windowTitle(), QStringLiteral("Empresas"));
    EXPECT_FALSE(fLogin::instance().isEnabled());

    // Seven columns, the first with an empty header.
    ASSERT_EQ(grid->columnCount(), 7);
    QStringList headers;
    for (int column = 0; column < grid->columnCount(); ++column)
        headers << grid->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, QStringList({QString(), QStringLiteral("#"), QStringLiteral("Empresa"),
                                    QStringLiteral("Servidor"), QStringLiteral("WS1"), QStringLiteral("WS2"),
                                    QStringLiteral("WebService")}));
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(names(), QStringList({QStringLiteral("1:CENTRAL"), QStringLiteral("2:PRUEBAS"),
                                    QStringLiteral("3:RESPALDO")}));
    // The single backslash in the server name comes through as it stands in the file.
    EXPECT_EQ(cell(1, frmCat_Conexiones::Server), QStringLiteral("SRV02\\PRUEBAS"));
    EXPECT_EQ(cell(0, frmCat_Conexiones::Ws1), QStringLiteral("a"));
    EXPECT_EQ(cell(0, frmCat_Conexiones::Ws2), QStringLiteral("b"));
    // WEBSERVICE=0 shows unticked and 1 shows ticked.
    EXPECT_FALSE(ticked(0));
    EXPECT_TRUE(ticked(1));
    EXPECT_EQ(grid->currentRow(), 0);

    // The toolbar with its tooltips, word for word.
    const QList<QPair<QString, QString>> buttons{
        {QStringLiteral("Nueva"), QStringLiteral("Agregar Conexion")},
        {QStringLiteral("Modificar"), QStringLiteral("Modificar Conexion")},
        {QStringLiteral("Eliminar"), QStringLiteral("Eliminar Conexion")},
        {QStringLiteral("Subir"), QStringLiteral("Subir Prioriodad")},
        {QStringLiteral("Bajar"), QStringLiteral("Bajar Prioridad")},
        {QStringLiteral("Regresar"), QStringLiteral("Regresar")}};
    // Each tool is looked up by its caption; its text and tooltip must both match exactly.
    for (const auto& [caption, tip] : buttons) {
        auto* action = control<QAction>(&catalogue, caption);
        EXPECT_EQ(action->text(), caption);
        EXPECT_EQ(action->toolTip(), tip);
    }
}

// Tab leaves the grid for the toolbar and goes round its tools; Space presses the one it is on.
TEST_F(CatalogueTest, TabReachesEveryToolAndSpacePressesIt) {
    frmCat_Conexiones& catalogue = openCatalogue();
    // The grid holds the focus at first, not the toolbar.
    EXPECT_EQ(QApplication::focusWidget(), grid);
    auto* toolbar = control<QToolBar>(&catalogue, QStringLiteral("tbConexiones"));
    // Only enabled tools are expected; a separator or a disabled tool is never reached.
    QSet<QString> enabledTools;
    for (QAction* action : toolbar->actions()) {
        if (!action->isSeparator() && action->isEnabled())
            enabledTools.insert(action->objectName());
    }
    QSet<QString> reached;
    QToolButton* nueva = nullptr;
    // Twice the action count plus two presses goes round the window's focus cycle more than once,
    // so every reachable tool is passed whatever the starting point.
    for (int press = 0; press < 2 * int(toolbar->actions().size()) + 2; ++press) {
        pressKey(Qt::Key_Tab);
        // Only tool buttons with a default action count, so any other control the cycle passes
        // through is skipped.
        if (auto* tool = qobject_cast<QToolButton*>(QApplication::focusWidget());
            tool && tool->defaultAction()) {
            reached.insert(tool->defaultAction()->objectName());
            if (tool->defaultAction()->objectName() == QStringLiteral("Nueva"))
                nueva = tool;
        }
    }
    EXPECT_EQ(reached, enabledTools);
    ASSERT_NE(nueva, nullptr);
    // The focus is put on Nueva directly, so Space is tried on a known tool rather than wherever
    // the cycle stopped.
    nueva->setFocus();
    pressKey(Qt::Key_Space);
    ASSERT_NE(detail(), nullptr);
    EXPECT_TRUE(waitActive(detail()));
}

// The settings file goes before the catalogue opens; the grid is then empty but keeps all seven
// headers.
TEST_F(CatalogueTest, NoFileGivesOnlyTheHeaderRow) {
    QFile::remove(demo.settingsPath());
    openCatalogue();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->horizontalHeader()->count(), 7);
}

// Subir on the first row and Bajar on the last move nothing, so changed() stays false and the file
// stays byte for byte the same. Closing still reloads the login's list, which returns to index 0.
TEST_F(CatalogueTest, ClosingWithoutAChangeLeavesTheFileUntouchedAndReloadsTheLogin) {
    fLogin& login = fLogin::instance();
    auto* list = control<DropDown>(&login, QStringLiteral("IdConexion"));
    frmCat_Conexiones& catalogue = openCatalogue();
    // The list is moved off its first entry so the reload on close can be seen resetting it.
    list->setCurrentIndex(2);
    // Moves that move nothing are no change either.
    grid->setCurrentCell(0, frmCat_Conexiones::Name);
    press(catalogue, QStringLiteral("Subir"));
    grid->setCurrentCell(2, frmCat_Conexiones::Name);
    press(catalogue, QStringLiteral("Bajar"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("1:CENTRAL"), QStringLiteral("2:PRUEBAS"),
                                    QStringLiteral("3:RESPALDO")}));
    // The current row stays where Bajar left it, on the last row.
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_FALSE(catalogue.changed());

    press(catalogue, QStringLiteral("Regresar"));
    EXPECT_FALSE(catalogue.isVisible());
    EXPECT_EQ(fileBytes(demo.settingsPath()), ThreeEntries);
    ASSERT_TRUE(waitActive(&login));
    EXPECT_TRUE(login.isEnabled());
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentIndex(), 0);
}

// A file with a single entry; Yes to the question deletes it.
TEST_F(CatalogueTest, DeletingTheOnlyEntryWritesACountOfZero) {
    writeFile(demo.settingsPath(), "[GENERAL]\nCONEXIONES=1\n[CONEXION1]\nNOMBRE=CENTRAL\nSERVER=SRV01\n");
    frmCat_Conexiones& catalogue = openCatalogue();
    // The answer is queued before the tool runs, because the question is asked while it runs.
    ui.setNextAnswer(MessageAnswer::Yes);
    press(catalogue, QStringLiteral("Eliminar"));

    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().text, QStringLiteral("Desea eliminar la conexion [CENTRAL]?"));
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("Eliminar?"));
    EXPECT_EQ(ui.messages().first().icon, MessageIcon::Question);
    EXPECT_EQ(ui.messages().first().buttons, MessageButtons::YesNo);
    EXPECT_EQ(grid->rowCount(), 0);

    catalogue.close();
    settle();
    // After the count is written as 0, the reader finds no entries; the CONEXION1 section remains
    // in the file, because only the count bounds what is read.
    EXPECT_TRUE(LoadConnectionEntries(demo.settingsPath()).isEmpty());
    const QByteArray written = fileBytes(demo.settingsPath());
    EXPECT_TRUE(written.contains("CONEXIONES=0")) << written.toStdString();
    // The old section stays in the file, unread.
    EXPECT_TRUE(written.contains("NOMBRE=CENTRAL")) << written.toStdString();
    EXPECT_EQ(control<DropDown>(&fLogin::instance(), QStringLiteral("IdConexion"))->count(), 0);
}

// With No as the answer, no row goes, nothing is marked changed, and the file is left as it was.
TEST_F(CatalogueTest, DeletingAnsweredNoChangesNothing) {
    frmCat_Conexiones& catalogue = openCatalogue();
    grid->setCurrentCell(1, frmCat_Conexiones::Name);
    ui.setNextAnswer(MessageAnswer::No);
    press(catalogue, QStringLiteral("Eliminar"));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Desea eliminar la conexion [PRUEBAS]?")});
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_FALSE(catalogue.changed());
    catalogue.close();
    EXPECT_EQ(fileBytes(demo.settingsPath()), ThreeEntries);
}

// No answer is queued here, yet the row is deleted, so the seam's default answer lets the deletion
// through. The rest are renumbered from 1 and saved in the new order with their other fields.
TEST_F(CatalogueTest, DeletingRenumbersAndSavesTheRestInOrder) {
    frmCat_Conexiones& catalogue = openCatalogue();
    grid->setCurrentCell(0, frmCat_Conexiones::Name);
    press(catalogue, QStringLiteral("Eliminar"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("1:PRUEBAS"), QStringLiteral("2:RESPALDO")}));
    catalogue.close();

    const QList<ConnectionEntry> saved = LoadConnectionEntries(demo.settingsPath());
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved.at(0).NOMBRE, QStringLiteral("PRUEBAS"));
    EXPECT_EQ(saved.at(0).SERVER, QStringLiteral("SRV02\\PRUEBAS"));
    EXPECT_EQ(saved.at(0).WEBSERVICE, QStringLiteral("1"));
    EXPECT_EQ(saved.at(1).NOMBRE, QStringLiteral("RESPALDO"));
    EXPECT_EQ(saved.at(1).DATABASE, QStringLiteral("BrevaliaOne"));
    EXPECT_EQ(saved.at(1).WEBSERVICE, QStringLiteral("0"));
}

// Subir on row 1 swaps it with row 0 and the current row follows it; the tick and Ws1 travel with
// their rows while the numbers stay 1, 2, 3. Bajar then moves CENTRAL from row 1 to row 2.
TEST_F(CatalogueTest, MovingSwapsRowsKeepsNumbersInSequenceAndSavesTheNewOrder) {
    frmCat_Conexiones& catalogue = openCatalogue();
    grid->setCurrentCell(1, frmCat_Conexiones::Name);
    press(catalogue, QStringLiteral("Subir"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("1:PRUEBAS"), QStringLiteral("2:CENTRAL"),
                                    QStringLiteral("3:RESPALDO")}));
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_TRUE(ticked(0));
    EXPECT_FALSE(ticked(1));
    EXPECT_EQ(cell(1, frmCat_Conexiones::Ws1), QStringLiteral("a"));

    grid->setCurrentCell(1, frmCat_Conexiones::Name);
    press(catalogue, QStringLiteral("Bajar"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("1:PRUEBAS"), QStringLiteral("2:RESPALDO"),
                                    QStringLiteral("3:CENTRAL")}));
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_TRUE(catalogue.changed());

    catalogue.close();
    const QList<ConnectionEntry> saved = LoadConnectionEntries(demo.settingsPath());
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved.at(0).NOMBRE, QStringLiteral("PRUEBAS"));
    EXPECT_EQ(saved.at(1).NOMBRE, QStringLiteral("RESPALDO"));
    EXPECT_EQ(saved.at(2).NOMBRE, QStringLiteral("CENTRAL"));
    EXPECT_EQ(saved.at(2).WS1, QStringLiteral("a"));
    // The fourth section, beyond the count, is still there and still unread.
    EXPECT_TRUE(fileBytes(demo.settingsPath()).contains("NOMBRE=VIEJA"));
}

// The new entry's number is the row count plus one: 3 + 1 = 4. The detail opens in mode N with
// empty fields, and the catalogue is disabled until it closes.
TEST_F(CatalogueTest, NewEntryIsAddedNumberedAfterTheLast) {
    frmCat_Conexiones& catalogue = openCatalogue();
    press(catalogue, QStringLiteral("Nueva"));
    frmCat_ConexionesData* data = detail();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(waitActive(data));
    EXPECT_EQ(data->windowTitle(), QStringLiteral("Detalle de Conexion"));
    EXPECT_EQ(data->mode(), QStringLiteral("N"));
    EXPECT_FALSE(catalogue.isEnabled());
    EXPECT_EQ(control<QLineEdit>(data, QStringLiteral("Correlativo"))->text(), QStringLiteral("4"));
    EXPECT_TRUE(control<QLineEdit>(data, QStringLiteral("Descripcion"))->text().isEmpty());
    EXPECT_FALSE(control<QCheckBox>(data, QStringLiteral("WebService"))->isChecked());

    control<QLineEdit>(data, QStringLiteral("Descripcion"))->setText(QStringLiteral("SUCURSAL NORTE"));
    control<QLineEdit>(data, QStringLiteral("Servidor"))->setText(QStringLiteral("SRV05,1433"));
    control<QLineEdit>(data, QStringLiteral("WS1"))->setText(QStringLiteral("http://ws1"));
    control<QCheckBox>(data, QStringLiteral("WebService"))->setChecked(true);
    control<QPushButton>(data, QStringLiteral("btActualizar"))->click();
    settle();

    // No message at all: the entry passed the detail's checks.
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(data->isVisible());
    ASSERT_TRUE(waitActive(&catalogue));
    EXPECT_TRUE(catalogue.isEnabled());
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(cell(3, frmCat_Conexiones::Number), QStringLiteral("4"));
    EXPECT_EQ(cell(3, frmCat_Conexiones::Name), QStringLiteral("SUCURSAL NORTE"));
    EXPECT_EQ(cell(3, frmCat_Conexiones::Server), QStringLiteral("SRV05,1433"));
    EXPECT_TRUE(ticked(3));

    catalogue.close();
    const QList<ConnectionEntry> saved = LoadConnectionEntries(demo.settingsPath());
    ASSERT_EQ(saved.size(), 4);
    EXPECT_EQ(saved.at(3).NOMBRE, QStringLiteral("SUCURSAL NORTE"));
    EXPECT_EQ(saved.at(3).WS1, QStringLiteral("http://ws1"));
    EXPECT_EQ(saved.at(3).WEBSERVICE, QStringLiteral("1"));
    // As the fourth entry, the new one is saved as CONEXION4, over the section that held VIEJA.
    EXPECT_FALSE(fileBytes(demo.settingsPath()).contains("NOMBRE=VIEJA"));
}

TEST_F(CatalogueTest, ShowsTheFileItEditsAndSavesToTheUsersFileWhenThatCannotBeWritten) {
    // Settings in a folder that is a plain file: nobody can write there, the superuser included.
    writeFile(demo.folder() + "/bloqueo", "no es una carpeta");
    // The expected path is made native because the label and the message show it the way the
    // system names it.
    const QString read = QDir::toNativeSeparators(demo.folder() + "/bloqueo/Orbe.ini");
    const ScopedEnv ini("DESPACHOS_INI", QFile::encodeName(read));
    frmCat_Conexiones& catalogue = openCatalogue();
    // The label names the file that was read, even though it cannot be written.
    EXPECT_EQ(control<QLabel>(&catalogue, QStringLiteral("lArchivo"))->text(), "Archivo: " + read);
    press(catalogue, QStringLiteral("Nueva"));
    frmCat_ConexionesData* data = detail();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(waitActive(data));
    control<QLineEdit>(data, QStringLiteral("Descripcion"))->setText(QStringLiteral("DEMOSTRACION"));
    // The server is given relative to the settings file; it is saved as a path beside the
    // unwritable Orbe.ini, as checked below.
    control<QLineEdit>(data, QStringLiteral("Servidor"))->setText(QStringLiteral("sqlite:demo.sqlite"));
    control<QPushButton>(data, QStringLiteral("btActualizar"))->click();
    settle();
    ASSERT_TRUE(waitActive(&catalogue));
    catalogue.close();
    settle();

    // The files as the system names them.
    const QString user = QDir::toNativeSeparators(UserConfigFolder() + "/Orbe.ini");
    // Exactly one message, naming both files and saying that the user's file is applied over the
    // one read at start.
    ASSERT_EQ(ui.messageTexts(),
              QStringList{"No se puede escribir en " + read +
                          "; sus cambios a las conexiones se guardaron en " + user +
                          ". Al iniciar, el programa lee " + read + " y les aplica sus cambios."});
    // The save worked: news in an information box, not an error.
    EXPECT_EQ(ui.messages().first().title, catalogue.windowTitle());
    EXPECT_NE(ui.messages().first().title, QStringLiteral("Error"));
    EXPECT_EQ(ui.messages().first().icon, MessageIcon::Information);
    const QList<ConnectionEntry> saved = LoadConnectionEntries(user);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.at(0).NOMBRE, QStringLiteral("DEMOSTRACION"));
    // Still the database beside the file the list was read from.
    EXPECT_EQ(saved.at(0).SERVER, "sqlite:" + demo.folder() + "/bloqueo/demo.sqlite");
    // The plain file that blocks the folder is untouched, and after the save changed() is false
    // again.
    EXPECT_EQ(fileBytes(demo.folder() + "/bloqueo"), "no es una carpeta");
    EXPECT_FALSE(catalogue.changed());

    // Opened again: still the file read, with the user's changes.
    frmCat_Conexiones& again = openCatalogue();
    EXPECT_EQ(control<QLabel>(&again, QStringLiteral("lArchivo"))->text(), "Archivo: " + read);
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(cell(0, frmCat_Conexiones::Name), QStringLiteral("DEMOSTRACION"));
}

// Modificar opens the detail in mode M, filled from the current row; the number is kept and only
// the texts and the tick change.
TEST_F(CatalogueTest, ModifyingKeepsTheNumberAndChangesTheTexts) {
    frmCat_Conexiones& catalogue = openCatalogue();
    grid->setCurrentCell(1, frmCat_Conexiones::Name);
    press(catalogue, QStringLiteral("Modificar"));
    frmCat_ConexionesData* data = detail();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mode(), QStringLiteral("M"));
    EXPECT_EQ(control<QLineEdit>(data, QStringLiteral("Correlativo"))->text(), QStringLiteral("2"));
    EXPECT_EQ(control<QLineEdit>(data, QStringLiteral("Descripcion"))->text(), QStringLiteral("PRUEBAS"));
    EXPECT_EQ(control<QLineEdit>(data, QStringLiteral("Servidor"))->text(), QStringLiteral("SRV02\\PRUEBAS"));
    EXPECT_TRUE(control<QCheckBox>(data, QStringLiteral("WebService"))->isChecked());

    control<QLineEdit>(data, QStringLiteral("Descripcion"))->setText(QStringLiteral("PRUEBAS QA"));
    control<QCheckBox>(data, QStringLiteral("WebService"))->setChecked(false);
    control<QPushButton>(data, QStringLiteral("btActualizar"))->click();
    settle();

    EXPECT_EQ(names(), QStringList({QStringLiteral("1:CENTRAL"), QStringLiteral("2:PRUEBAS QA"),
                                    QStringLiteral("3:RESPALDO")}));
    EXPECT_FALSE(ticked(1));
    EXPECT_TRUE(catalogue.changed());
}

// Return on the grid acts as Modificar on the current row, and the catalogue is disabled while the
// detail is open.
TEST_F(CatalogueTest, EnterOnARowOpensItForChange) {
    frmCat_Conexiones& catalogue = openCatalogue();
    grid->setCurrentCell(2, frmCat_Conexiones::Name);
    grid->setFocus();
    pressKey(Qt::Key_Return);
    frmCat_ConexionesData* data = detail();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isVisible());
    EXPECT_EQ(data->mode(), QStringLiteral("M"));
    EXPECT_EQ(control<QLineEdit>(data, QStringLiteral("Descripcion"))->text(), QStringLiteral("RESPALDO"));
    EXPECT_FALSE(catalogue.isEnabled());
}

// One refused entry: the name and server typed, and the single error message expected.
struct DetailCheck {
    const char* name;
    const char* server;
    const char* message;
};

class CatalogueDetailCheckTest : public CatalogueTest, public ::testing::WithParamInterface<DetailCheck> {};

// In each case the detail stays open, with the error titled "Error"; no row is added and nothing
// is marked changed.
TEST_P(CatalogueDetailCheckTest, ShortNameOrServerIsRefused) {
    frmCat_Conexiones& catalogue = openCatalogue();
    press(catalogue, QStringLiteral("Nueva"));
    frmCat_ConexionesData* data = detail();
    ASSERT_NE(data, nullptr);
    control<QLineEdit>(data, QStringLiteral("Descripcion"))->setText(QString::fromUtf8(GetParam().name));
    control<QLineEdit>(data, QStringLiteral("Servidor"))->setText(QString::fromUtf8(GetParam().server));
    control<QPushButton>(data, QStringLiteral("btActualizar"))->click();
    settle();

    EXPECT_EQ(ui.messageTexts(), QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("Error"));
    EXPECT_TRUE(data->isVisible());
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_FALSE(catalogue.changed());
}

// Spaces do not count: "CINCO" and "   CINCO   " are refused alike, as is an empty name, and
// "SRV01" is refused with or without spaces. Each message is compared word for word.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueDetailCheckTest,
    ::testing::Values(DetailCheck{"CINCO", "SERVIDOR", "La descripcion debe ser mayor a 5 caracteres"},
                      DetailCheck{"   CINCO   ", "SERVIDOR", "La descripcion debe ser mayor a 5 caracteres"},
                      DetailCheck{"", "SERVIDOR", "La descripcion debe ser mayor a 5 caracteres"},
                      DetailCheck{"EMPRESA", "SRV01", "El servidor debe contener mas de 5 caracteres"},
                      DetailCheck{"EMPRESA", "  SRV01  ", "El servidor debe contener mas de 5 caracteres"}));

// btRegresar discards the edit: the grid still shows CENTRAL, and on close the file stays byte for
// byte as written.
TEST_F(CatalogueTest, DetailSalirChangesNothingAndGivesTheListBack) {
    frmCat_Conexiones& catalogue = openCatalogue();
    grid->setCurrentCell(0, frmCat_Conexiones::Name);
    press(catalogue, QStringLiteral("Modificar"));
    frmCat_ConexionesData* data = detail();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(waitActive(data));
    control<QLineEdit>(data, QStringLiteral("Descripcion"))->setText(QStringLiteral("OTRO NOMBRE"));
    control<QPushButton>(data, QStringLiteral("btRegresar"))->click();
    settle();

    EXPECT_FALSE(data->isVisible());
    ASSERT_TRUE(waitActive(&catalogue));
    EXPECT_TRUE(catalogue.isEnabled());
    EXPECT_EQ(cell(0, frmCat_Conexiones::Name), QStringLiteral("CENTRAL"));
    EXPECT_FALSE(catalogue.changed());
    catalogue.close();
    EXPECT_EQ(fileBytes(demo.settingsPath()), ThreeEntries);
}

// Return moves the focus on through Descripcion, Servidor and WS1; two Escapes step back two
// fields rather than closing the detail.
TEST_F(CatalogueTest, DetailMovesBetweenFieldsWithEnterAndEsc) {
    frmCat_Conexiones& catalogue = openCatalogue();
    press(catalogue, QStringLiteral("Nueva"));
    frmCat_ConexionesData* data = detail();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(waitActive(data));
    auto* name = control<QLineEdit>(data, QStringLiteral("Descripcion"));
    name->setFocus();
    // Lets the focus reach the name field before the first key is sent.
    settle();
    pressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(data, QStringLiteral("Servidor")));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(data, QStringLiteral("WS1")));
    pressKey(Qt::Key_Escape);
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), name);
}

} // namespace
} // namespace despachos::test
