/*
 * Tests the lookup dialog a window opens so the user can choose from a catalogue. A caller window
 * passes a code, a mode and a receiving box. The dialog then runs the catalogue's command through
 * the recording gateway and lists the rows. A choice fills the box and its tag; in series mode it
 * instead sends a command adding the series to the caller's centre. Opening disables the caller,
 * and a choice or Esc gives it back enabled, active and focused on its box, while a refused
 * command keeps the dialog open. Typed searches reach the command text upper-cased and quoted, and
 * each test compares those recorded texts.
 */
#include "lookups/zConsultas.h"

#include "WindowTestSupport.h"
#include "lookups/LookupRequest.h"
#include "widgets/ReportList.h"
#include "widgets/Tag.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// The window that asks for a choice: a box that receives it, and another control. Its Tag plays
// the centre's id of the series list.
class CallerWindow : public AppWindow {
public:
    // The second line edit gives focus somewhere else to go, so the check that focus returns to
    // box alone is meaningful.
    CallerWindow() {
        setObjectName("frmCaller");
        box = new QLineEdit(this);
        box->setObjectName("Piloto");
        other = new QLineEdit(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addWidget(other);
        resize(300, 120);
    }

    QLineEdit* box = nullptr;
    QLineEdit* other = nullptr;
};

// Rows keep the given order, so the list shows ids 5, 9, 14 and the row at index 1 is id 9, JUAN
// LOPEZ.
const QStringList DriverColumns{"IdPiloto", "Nombre"};
const QList<QVariantList> Drivers{{5, "PEDRO PEREZ"}, {9, "JUAN LOPEZ"}, {14, "PEDRO ALVARADO"}};

class LookupTest : public ::testing::Test {
protected:
    // The caller must be shown, active and focused on its box before a test opens the dialog,
    // because expectCallerBack compares against exactly this state.
    void SetUp() override {
        caller.show();
        ASSERT_TRUE(waitActive(&caller));
        caller.box->setFocus();
        settle();
    }

    // The dialog comes from zConsultas::instance() and outlives a test, so each top-level
    // zConsultas is deleted to keep one test's dialog from carrying into the next.
    void TearDown() override {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<zConsultas*>(window))
                delete window;
        }
        caller.hide();
        settle();
    }

    // The caller fills the request and opens the dialog as its child.
    zConsultas& open(qint16 code, const QString& mode) {
        // Consultar takes the code, the mode, the caller and the box that receives the choice;
        // instance() is then the dialog it opened.
        zConsultas::Consultar({LookupCode(code), mode, &caller, caller.box});
        zConsultas& dialog = zConsultas::instance();
        EXPECT_TRUE(waitActive(&dialog));
        return dialog;
    }

    static ReportList* list(zConsultas& dialog) { return control<ReportList>(&dialog, "lvData"); }
    static QLineEdit* search(zConsultas& dialog) { return control<QLineEdit>(&dialog, "Consulta"); }

    // Back in the caller: enabled, active, the focus where it was.
    void expectCallerBack(zConsultas& dialog) {
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(caller.isEnabled());
        EXPECT_TRUE(waitActive(&caller));
        EXPECT_EQ(QApplication::focusWidget(), caller.box);
    }

    // Declared last, the caller window is destroyed first, while the scripted UI and the recording
    // gateway still stand.
    ScopedScriptedUi ui;
    ScopedRecordingGateway gateway;
    CallerWindow caller;
};

struct CodeCase {
    qint16 code;
    const char* title;
    QStringList headers;
    // Whether column 0, the key, is hidden in the list.
    bool keyHidden;
    const char* command; // for an empty search box, the caller's Tag being "7"
    QStringList columns;
    QList<QVariantList> rows;
    QStringList shown;
};

// Gives gtest a short label for a failing parameter in place of a byte dump of the struct.
void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << "code " << c.code;
}

class LookupCodes : public LookupTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(LookupCodes, OpeningListsTheCatalogueAtOnce) {
    const CodeCase& c = GetParam();
    // The caller's tag supplies the centre id; of these codes only 32 puts it in its command, as
    // @IdCD=7.
    SetTag(&caller, "7");
    // The scripted answer is keyed by command text, so the expected command must match exactly or
    // the list stays empty.
    gateway.answer(c.command, c.columns, c.rows);
    zConsultas& dialog = open(c.code, "TAG");
    EXPECT_EQ(gateway.commandTexts(), QStringList{c.command});
    EXPECT_EQ(dialog.windowTitle(), c.title);
    ReportList* rows = list(dialog);
    ASSERT_EQ(rows->columnCount(), c.headers.size());
    for (int column = 0; column < c.headers.size(); ++column)
        EXPECT_EQ(rows->headerItem()->text(column), c.headers[column]);
    EXPECT_EQ(rows->isColumnHidden(0), c.keyHidden);
    // Rows read back as their columns joined by '|', hidden key included: {3, "NORTE", "ZONAS 17 Y
    // 18"} shows as "3|NORTE|ZONAS 17 Y 18".
    EXPECT_EQ(listRows(rows), c.shown);
    EXPECT_EQ(rows->currentRow(), 0);
    EXPECT_FALSE(caller.isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), search(dialog));
}

// Code 32 shows its key column, the series, while the others hide the numeric id; the route
// command of code 27 takes no search text.
INSTANTIATE_TEST_SUITE_P(
    Codes, LookupCodes,
    ::testing::Values(CodeCase{27,
                               "Rutas",
                               {"Codigo", "Rutas", "Descripcion"},
                               true,
                               "Exec nuvGetRutas @Opcion='C'",
                               {"IdRuta", "Ruta", "Detalle"},
                               {{3, "NORTE", "ZONAS 17 Y 18"}, {4, "SUR", "VILLA NUEVA"}},
                               {"3|NORTE|ZONAS 17 Y 18", "4|SUR|VILLA NUEVA"}},
                      CodeCase{32,
                               "Consulta",
                               {"Serie", "Descripcion"},
                               false,
                               "Exec nuvGetDespachosCD @Opcion='04', @Consulta='', @IdCD=7",
                               {"Serie", "Descripcion"},
                               {{"FA", "FACTURAS SERIE A"}},
                               {"FA|FACTURAS SERIE A"}},
                      CodeCase{33,
                               "Consulta de Pilotos",
                               {"Codigo", "Piloto"},
                               true,
                               "Exec nuvGetPilotos @Opcion='D', @Consulta=''",
                               DriverColumns,
                               Drivers,
                               {"5|PEDRO PEREZ", "9|JUAN LOPEZ", "14|PEDRO ALVARADO"}},
                      CodeCase{34,
                               "Consulta de Vehiculos",
                               {"Codigo", "Vehiculo"},
                               true,
                               "Exec nuvGetVehiculos @Opcion='C', @Consulta=''",
                               {"IdVehiculo", "Vehiculo"},
                               {{21, "P-123ABC CAMION ISUZU 5 TON"}},
                               {"21|P-123ABC CAMION ISUZU 5 TON"}}),
    [](const ::testing::TestParamInfo<CodeCase>& param) {
        // Names the instances Code27, Code32, Code33 and Code34.
        return "Code" + std::to_string(param.param.code);
    });

TEST_F(LookupTest, TypedTextSearchesUpperCasedAndReplacesTheList) {
    gateway.answer("Exec nuvGetPilotos @Opcion='D', @Consulta=''", DriverColumns, Drivers);
    gateway.answer("Exec nuvGetPilotos @Opcion='D', @Consulta='PED'", DriverColumns,
                   {{5, "PEDRO PEREZ"}, {14, "PEDRO ALVARADO"}});
    zConsultas& dialog = open(33, "TAG");
    // Lower-case typing shows upper case in the box, and Return re-runs the command with it,
    // replacing the rows rather than adding to them.
    QTest::keyClicks(search(dialog), "ped");
    EXPECT_EQ(search(dialog)->text(), "PED");
    pressKey(Qt::Key_Return);
    EXPECT_EQ(gateway.commandTexts(), (QStringList{"Exec nuvGetPilotos @Opcion='D', @Consulta=''",
                                                   "Exec nuvGetPilotos @Opcion='D', @Consulta='PED'"}));
    EXPECT_EQ(listRows(list(dialog)), (QStringList{"5|PEDRO PEREZ", "14|PEDRO ALVARADO"}));
}

TEST_F(LookupTest, AnApostropheCannotBreakTheCommand) {
    // No answer is scripted; only the command text that typing produces matters here.
    zConsultas& dialog = open(34, "TAG");
    // An apostrophe is doubled inside the quoted @Consulta, so "d'a" becomes 'D''A' and the string
    // literal stays closed.
    QTest::keyClicks(search(dialog), "d'a");
    pressKey(Qt::Key_Return);
    EXPECT_EQ(gateway.commandTexts().last(), "Exec nuvGetVehiculos @Opcion='C', @Consulta='D''A'");
}

TEST_F(LookupTest, RoutesIgnoreTheTypedText) {
    zConsultas& dialog = open(27, "TAG");
    QTest::keyClicks(search(dialog), "norte");
    pressKey(Qt::Key_Return);
    // Return re-runs the route command unchanged, as it has no search parameter.
    EXPECT_EQ(gateway.commandTexts(),
              (QStringList{"Exec nuvGetRutas @Opcion='C'", "Exec nuvGetRutas @Opcion='C'"}));
}

TEST_F(LookupTest, EnterInTheListFillsTheBoxAndGivesTheCallerBack) {
    gateway.answer("Exec nuvGetPilotos @Opcion='D', @Consulta=''", DriverColumns, Drivers);
    // The mode is given in lower case here and acts as "TAG" does.
    zConsultas& dialog = open(33, "tag");
    // Down in the search box moves focus to the list when the list has rows.
    pressKey(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), list(dialog));
    list(dialog)->selectRow(1);
    pressKey(Qt::Key_Return);
    // The box takes the name column and its tag the key: row 1 is {9, "JUAN LOPEZ"}.
    EXPECT_EQ(caller.box->text(), "JUAN LOPEZ");
    EXPECT_EQ(Tag(caller.box), "9");
    expectCallerBack(dialog);
    // Choosing in mode "TAG" writes nothing to the database.
    EXPECT_EQ(gateway.commandTexts().size(), 1);
}

TEST_F(LookupTest, DownInTheSearchBoxGoesToTheListOnTheKeysRelease) {
    gateway.answer("Exec nuvGetPilotos @Opcion='D', @Consulta=''", DriverColumns, Drivers);
    zConsultas& dialog = open(33, "tag");
    // The move to the list waits for the key's release; the press alone leaves focus in the search
    // box.
    QTest::keyPress(search(dialog), Qt::Key_Down);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), search(dialog));
    QTest::keyRelease(search(dialog), Qt::Key_Down);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), list(dialog));
}

TEST_F(LookupTest, DoubleClickChoosesAsEnterDoes) {
    gateway.answer("Exec nuvGetRutas @Opcion='C'", {"IdRuta", "Ruta", "Detalle"},
                   {{3, "NORTE", "ZONAS 17 Y 18"}, {4, "SUR", "VILLA NUEVA"}});
    zConsultas& dialog = open(27, "TAG");
    ReportList* rows = list(dialog);
    // Double-click on the centre of row 1's rectangle, which holds {4, "SUR"}.
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                       rows->visualItemRect(rows->topLevelItem(1)).center());
    settle();
    EXPECT_EQ(caller.box->text(), "SUR");
    EXPECT_EQ(Tag(caller.box), "4");
    expectCallerBack(dialog);
}

TEST_F(LookupTest, EscLeavesTheBoxAsItWas) {
    gateway.answer("Exec nuvGetPilotos @Opcion='D', @Consulta=''", DriverColumns, Drivers);
    caller.box->setText("ANA RUIZ");
    SetTag(caller.box, "2");
    zConsultas& dialog = open(33, "TAG");
    pressKey(Qt::Key_Down);
    // Esc in the list goes back to the search box; Esc there closes.
    pressKey(Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), search(dialog));
    EXPECT_TRUE(dialog.isVisible());
    pressKey(Qt::Key_Escape);
    // Text and tag keep what they held before the dialog opened.
    EXPECT_EQ(caller.box->text(), "ANA RUIZ");
    EXPECT_EQ(Tag(caller.box), "2");
    expectCallerBack(dialog);
}

TEST_F(LookupTest, AnEmptyListChoosesNothing) {
    // With no answer scripted the list opens empty.
    zConsultas& dialog = open(33, "TAG");
    // Down does not leave the search box for an empty list.
    pressKey(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), search(dialog));
    list(dialog)->setFocus();
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(caller.isEnabled());
    EXPECT_TRUE(caller.box->text().isEmpty());
    // Only the opening command was sent: Return on an empty list neither fills the box nor closes.
    EXPECT_EQ(gateway.commandTexts().size(), 1);
}

TEST_F(LookupTest, SeriesModeAddsTheSeriesToTheCallersCentre) {
    const QStringList columns{"Serie", "Descripcion"};
    gateway.answer("Exec nuvGetDespachosCD @Opcion='04', @Consulta='', @IdCD=7", columns,
                   {{"FA", "FACTURAS SERIE A"}, {"FB", "FACTURAS SERIE B"}});
    SetTag(&caller, "7");
    // Mode "32" makes a choice send a command adding the series to the centre named by the
    // caller's tag, instead of filling the box.
    zConsultas& dialog = open(32, "32");
    list(dialog)->setFocus();
    list(dialog)->selectRow(1);
    pressKey(Qt::Key_Return);
    // The series of row 1, FB, and centre 7 go into the set command.
    EXPECT_EQ(gateway.commandTexts().last(), "Exec nuvSetDespachosCD @Opcion='03', @IdCD=7, @Serie='FB'");
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(caller.box->text().isEmpty());
    expectCallerBack(dialog);
}

TEST_F(LookupTest, SeriesOfACallerWithoutCentreAskForCentreZero) {
    // With no tag on the caller the centre id is sent as 0, in the opening command and the typed
    // search alike.
    zConsultas& dialog = open(32, "32");
    QTest::keyClicks(search(dialog), "f");
    pressKey(Qt::Key_Return);
    EXPECT_EQ(gateway.commandTexts(),
              (QStringList{"Exec nuvGetDespachosCD @Opcion='04', @Consulta='', @IdCD=0",
                           "Exec nuvGetDespachosCD @Opcion='04', @Consulta='F', @IdCD=0"}));
}

TEST_F(LookupTest, ARefusedSeriesKeepsTheDialogOpen) {
    // The answer is keyed by a start that the full command text, with its @Consulta and @IdCD,
    // begins with.
    gateway.answer("Exec nuvGetDespachosCD @Opcion='04'", {"Serie", "Descripcion"},
                   {{"FA", "FACTURAS SERIE A"}});
    gateway.failCommand("Exec nuvSetDespachosCD", "La serie ya pertenece a otro centro");
    SetTag(&caller, "3");
    zConsultas& dialog = open(32, "32");
    list(dialog)->setFocus();
    pressKey(Qt::Key_Return);
    // The refusal text is shown as a message, and the dialog stays open with the caller still
    // disabled.
    EXPECT_EQ(ui.messageTexts(), QStringList{"La serie ya pertenece a otro centro"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(caller.isEnabled());
    EXPECT_EQ(gateway.openCount(), 0);
}

// The caller waits for the lookup, whether it opened the lookup as its child or the lookup
// disabled it: the user's close box on the caller brings the lookup to the front instead.
TEST_F(LookupTest, TheUserCannotCloseACallerWhileItsLookupIsOpen) {
    zConsultas& dialog = open(34, "TAG");
    // closeByUser returns false when the close is refused.
    EXPECT_FALSE(closeByUser(&caller));
    EXPECT_TRUE(caller.isVisible());
    EXPECT_FALSE(caller.isEnabled());
    EXPECT_TRUE(waitActive(&dialog));
    pressKey(Qt::Key_Escape);
    expectCallerBack(dialog);
    EXPECT_TRUE(closeByUser(&caller));
}

TEST_F(LookupTest, ACallerThatOnlyDisabledItselfIsGivenBack) {
    zConsultas& dialog = zConsultas::instance();
    // setRequest and show, without Consultar, are the path where the lookup disables a caller that
    // is not its parent; Esc must still enable and activate it.
    dialog.setRequest({LookupCode::Vehicles, "TAG", &caller, caller.box});
    dialog.show();
    ASSERT_TRUE(waitActive(&dialog));
    EXPECT_FALSE(caller.isEnabled());
    EXPECT_FALSE(closeByUser(&caller));
    EXPECT_TRUE(caller.isVisible());
    EXPECT_TRUE(waitActive(&dialog));
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_TRUE(waitActive(&caller));
}

} // namespace
} // namespace despachos::test
