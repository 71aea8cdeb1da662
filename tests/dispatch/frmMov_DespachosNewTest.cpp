/*
 * Tests the trip editor frmMov_DespachosNew in two groups. EditorTest feeds canned gateway answers
 * to check the exact command texts, captions, key handling and the order of the checks.
 * EditorDemoTest runs the real lookup dialog and the real procedures on the demo database and
 * reads the stored rows back. Both open the singleton editor from StandInConsole through
 * openChild, then bind an Editor to its controls by object name. A save runs the checks, then the
 * driver-warning command, then the save command, whose NUMERO is handed to the
 * frmMov_DespachosData singleton. That window then takes over, with the console as its opener.
 * TearDown closes the three singleton windows so the next test finds them hidden.
 */
#include "dispatch/frmMov_DespachosNew.h"

#include "WindowTestSupport.h"
#include "core/RunContext.h"
#include "dispatch/frmMov_DespachosData.h"
#include "lookups/zConsultas.h"
#include "widgets/DropDown.h"
#include "widgets/ReportList.h"
#include "widgets/Tag.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// An empty name when no widget has the focus, such as while a lookup is still opening.
QString focusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

// Stands in for the dispatch console: the window that opens the editor and waits for it.
class StandInConsole : public AppWindow {
public:
    // Its single box, "cNuevo", takes the focus before the editor opens, so tests can check where
    // the focus returns after Salir.
    StandInConsole() {
        setObjectName("frmStandInConsole");
        box = new QLineEdit(this);
        box->setObjectName("cNuevo");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(box);
        resize(300, 80);
    }

    QLineEdit* box = nullptr;
};

// The editor's controls, by their names.
struct Editor {
    explicit Editor(frmMov_DespachosNew& window) : window(window) {}

    // What the lookup dialog hands back.
    static void pick(QLineEdit* box, const QString& id, const QString& name) {
        // The key goes into the tag and the caption into the text, as the lookup dialog leaves
        // them; the save reads the key from the tag, and an empty key counts as nothing chosen.
        SetTag(box, id);
        box->setText(name);
    }

    // Selects the centre by its key, not by its position or caption.
    void chooseCentre(const QString& id) const { idCD->setCurrentIndex(idCD->findKey(id)); }

    // The control pointers below are set in declaration order from this reference, so `window`
    // must stay the first member.
    frmMov_DespachosNew& window;
    QLabel* Numero = control<QLabel>(&window, "Numero");
    QLabel* Fecha = control<QLabel>(&window, "Fecha");
    QLineEdit* Piloto = control<QLineEdit>(&window, "Piloto");
    QLineEdit* Vehiculo = control<QLineEdit>(&window, "Vehiculo");
    QLineEdit* IdRuta = control<QLineEdit>(&window, "IdRuta");
    DropDown* idCD = control<DropDown>(&window, "idCD");
    QLineEdit* Descripcion = control<QLineEdit>(&window, "Descripcion");
    QPlainTextEdit* Notas = control<QPlainTextEdit>(&window, "Notas");
    QPushButton* btActualizar = control<QPushButton>(&window, "btActualizar");
    QPushButton* btRegresar = control<QPushButton>(&window, "btRegresar");
};

// Each singleton is closed only if visible, and settle() runs after each one so its closing
// finishes before the next.
void closeProgramWindows() {
    for (QWidget* window : {static_cast<QWidget*>(&zConsultas::instance()),
                            static_cast<QWidget*>(&frmMov_DespachosNew::instance()),
                            static_cast<QWidget*>(&frmMov_DespachosData::instance())}) {
        if (window->isVisible())
            window->close();
        settle();
    }
}

// The editor opened by the stand-in console; `before` runs once the console is on screen.
class EditorTestBase : public ::testing::Test {
protected:
    void openEditor() {
        console.show();
        ASSERT_TRUE(waitActive(&console));
        console.box->setFocus();
        settle();
        // The editor opens as a child of the console, which disables the console until the editor
        // or its successor gives it back.
        console.openChild(&frmMov_DespachosNew::instance());
        ASSERT_TRUE(waitActive(&frmMov_DespachosNew::instance()));
        // The Editor is built only once the window is active, since its members look up controls
        // as they are constructed.
        editor = std::make_unique<Editor>(frmMov_DespachosNew::instance());
    }

    void TearDown() override {
        closeProgramWindows();
        console.hide();
        settle();
    }

    StandInConsole console;
    std::unique_ptr<Editor> editor;
};

// ---------------------------------------------------------------------------------------------
// With canned answers: the exact texts the editor sends and what it shows.

const QString CentresCall = "nuvGetDespachosCD @Opcion='05'";
// DriverWarningCall and SaveCall are prefixes: the gateway serves these answers to the longer
// commands that start with them, and saveCommands filters on the same prefixes.
const QString ServerClock = "SELECT GETDATE() AS FECHA";
const QString DriverWarningCall = "Exec nuvGetPilotos @Opcion='C', @IdPiloto=";
const QString SaveCall = "Exec nuvSetDespachos @OPCION='B', ";

class EditorTest : public EditorTestBase {
protected:
    void SetUp() override {
        // The user code is global run state, so it is saved here and restored in TearDown; the
        // save sends it as @USUARIO.
        savedContext = runContext();
        runContext().UserCode = "demo";
        gateway.answer(CentresCall, {"idCD", "CentroDespacho"},
                       {{1, "CENTRAL ZONA 12"}, {2, "BODEGA NORTE"}, {3, "QUETZALTENANGO"}});
        // The editor shows the server's clock, not the local one: 14:07:09 on 2024-03-05 appears
        // as "05-Mar-2024 02:07:09 PM".
        gateway.answer(ServerClock, {"FECHA"}, {{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))}});
        // An empty Error column means no warning, so a normal save shows no message.
        gateway.answer(DriverWarningCall, {"Error"}, {{""}});
        // The save's answer carries the new trip number, 345, which the contents window takes
        // over.
        gateway.answer(SaveCall, {"NUMERO"}, {{345}});
        openEditor();
    }

    void TearDown() override {
        EditorTestBase::TearDown();
        runContext() = savedContext;
    }

    // Everything a save needs, as the user would leave it.
    void fillValid() {
        // Keys 10, 4, 3 and centre 2 are the values the expected save command carries.
        Editor::pick(editor->Piloto, "10", "JOSE LUIS AJU");
        Editor::pick(editor->Vehiculo, "4", "C-231BRS - CANTER");
        Editor::pick(editor->IdRuta, "3", "NORTE");
        editor->chooseCentre("2");
        editor->Descripcion->setText("RUTA NORTE 05/03");
        editor->Notas->setPlainText("LLEVAR HIELERA");
    }

    // The commands sent by "Grabar": the driver warning and the save.
    QStringList saveCommands() const {
        QStringList found;
        for (const QString& text : gateway.commandTexts()) {
            if (text.startsWith(DriverWarningCall) || text.startsWith(SaveCall))
                found.append(text);
        }
        return found;
    }

    RunContext savedContext;
    ScopedScriptedUi ui;
    ScopedRecordingGateway gateway;
};

TEST_F(EditorTest, OpensOnAnEmptyTripWithTheCentresAndTheServersTime) {
    frmMov_DespachosNew& window = editor->window;
    EXPECT_EQ(window.windowTitle(), "Generacion de Despacho");
    auto* banner = control<QLabel>(&window, "lblBanner");
    EXPECT_EQ(banner->text(), " Generación de Despacho");
    EXPECT_EQ(editor->Numero->text(), " Auto...");
    EXPECT_EQ(editor->Fecha->text(), "05-Mar-2024 02:07:09 PM");
    // Opening sends only the centres list and the clock query, in that order.
    EXPECT_EQ(gateway.commandTexts(), (QStringList{CentresCall, ServerClock}));

    ASSERT_EQ(editor->idCD->count(), 3);
    EXPECT_EQ(editor->idCD->itemText(1), "BODEGA NORTE");
    // No centre is chosen at first; choosing position 2 gives the tag "3", the key of that row.
    EXPECT_EQ(editor->idCD->currentIndex(), -1);
    EXPECT_TRUE(Tag(editor->idCD).isEmpty());
    editor->idCD->setCurrentIndex(2);
    EXPECT_EQ(Tag(editor->idCD), "3");

    for (QLineEdit* box : {editor->Piloto, editor->Vehiculo, editor->IdRuta}) {
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
        EXPECT_TRUE(Tag(box).isEmpty()) << box->objectName().toStdString();
        EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 192, 128))
            << box->objectName().toStdString();
    }
    EXPECT_EQ(editor->Piloto->toolTip(), "Presione Doble Click o F1 para selecionar un piloto.");
    EXPECT_EQ(editor->Vehiculo->toolTip(), "Presione Doble Click o F1 para selecionar un vehiculo.");
    EXPECT_EQ(editor->Descripcion->maxLength(), 100);
    EXPECT_EQ(shownCaption(editor->btActualizar->text()), "Grabar");
    EXPECT_EQ(shownCaption(editor->btRegresar->text()), "Salir");
    EXPECT_FALSE(window.Saved());
    EXPECT_FALSE(console.isEnabled());
    // The focus starts on the first field.
    EXPECT_EQ(focusName(), "Piloto");

    auto* form = window.findChild<QFormLayout*>();
    ASSERT_NE(form, nullptr);
    const QList<std::pair<QString, QWidget*>> rows{
        {"Numero:", editor->Numero},           {"Fecha:", editor->Fecha}, {"Piloto:", editor->Piloto},
        {"Vehiculo:", editor->Vehiculo},       {"Ruta:", editor->IdRuta}, {"Liquida en:", editor->idCD},
        {"Descripcion:", editor->Descripcion}, {"Notas:", editor->Notas}};
    for (int row = 0; row < rows.size(); ++row) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(shownCaption(label->text()), rows[row].first);
        EXPECT_EQ(form->itemAt(row, QFormLayout::FieldRole)->widget(), rows[row].second);
    }
}

TEST_F(EditorTest, EnterAndEscMoveThroughTheFieldsInTabOrder) {
    QStringList visited;
    // Enter moves the focus like Tab, and Escape moves it back, one field per press.
    for (int step = 0; step < 6; ++step) {
        pressKey(Qt::Key_Return);
        visited.append(focusName());
    }
    EXPECT_EQ(visited, (QStringList{"Vehiculo", "IdRuta", "idCD", "Descripcion", "Notas", "btActualizar"}));
    pressKey(Qt::Key_Escape);
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(focusName(), "Descripcion");
    // Neither key reached a box, and nothing was saved on the way.
    EXPECT_TRUE(editor->Notas->toPlainText().isEmpty());
    EXPECT_TRUE(saveCommands().isEmpty());
}

// Enter on "Grabar" moves on like anywhere else in the form; Space presses it.
TEST_F(EditorTest, EnterOnGrabarWrapsToTheFirstFieldWithoutSavingAndSpaceSaves) {
    fillValid();
    editor->btActualizar->setFocus();
    settle();
    // On through "Regresar" and back to the first field: no button is pressed on the way.
    QStringList visited;
    // At most four presses, stopping as soon as the focus is back on Piloto.
    for (int step = 0; step < 4 && focusName() != "Piloto"; ++step) {
        pressKey(Qt::Key_Return);
        visited.append(focusName());
    }
    EXPECT_EQ(visited, (QStringList{"btRegresar", "Piloto"}));
    EXPECT_TRUE(editor->window.isVisible());
    EXPECT_TRUE(saveCommands().isEmpty());

    editor->btActualizar->setFocus();
    settle();
    pressKey(Qt::Key_Space);
    settle();
    // Space presses Grabar; the warning and the save are both sent.
    ASSERT_EQ(saveCommands().size(), 2);
    EXPECT_TRUE(saveCommands()[1].startsWith(SaveCall));
}

TEST_F(EditorTest, DriverAndVehicleBoxesRefuseTheKeyboard) {
    Editor::pick(editor->Piloto, "10", "JOSE LUIS AJU");
    Editor::pick(editor->Vehiculo, "4", "C-231BRS - CANTER");
    for (QLineEdit* box : {editor->Piloto, editor->Vehiculo}) {
        box->setFocus();
        settle();
        // Typing, Backspace and Delete, with or without a selection, change neither the caption
        // nor the key.
        QTest::keyClicks(box, "abc");
        pressKey(Qt::Key_Backspace);
        pressKey(Qt::Key_Delete);
        box->selectAll();
        pressKey(Qt::Key_Delete);
    }
    EXPECT_EQ(editor->Piloto->text(), "JOSE LUIS AJU");
    EXPECT_EQ(editor->Vehiculo->text(), "C-231BRS - CANTER");
    EXPECT_EQ(Tag(editor->Piloto), "10");
    EXPECT_EQ(Tag(editor->Vehiculo), "4");
}

TEST_F(EditorTest, TheRouteLookupOpensWhenF1IsLetGo) {
    gateway.answer("Exec nuvGetRutas @Opcion='C'", {"IdRuta", "Ruta", "Detalle"},
                   {{3, "NORTE", "ZONAS 17 Y 18"}, {4, "SUR", "VILLA NUEVA"}});
    zConsultas& dialog = zConsultas::instance();
    editor->IdRuta->setFocus();
    settle();
    QTest::keyPress(editor->IdRuta, Qt::Key_F1);
    settle();
    // The route lookup waits for the key release; a press alone opens nothing.
    EXPECT_FALSE(dialog.isVisible());
    QTest::keyRelease(editor->IdRuta, Qt::Key_F1);
    ASSERT_TRUE(waitActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Rutas");
    EXPECT_FALSE(editor->window.isEnabled());

    auto* list = control<ReportList>(&dialog, "lvData");
    list->setFocus();
    list->selectRow(1);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(editor->IdRuta->text(), "SUR");
    EXPECT_EQ(Tag(editor->IdRuta), "4");
    ASSERT_TRUE(waitActive(&editor->window));
    EXPECT_EQ(focusName(), "IdRuta");
}

TEST_F(EditorTest, TheDriverLookupOpensOnF1AndTheVehicleLookupOnADoubleClick) {
    zConsultas& dialog = zConsultas::instance();
    // The driver lookup opens on the press itself, unlike the route lookup.
    QTest::keyPress(editor->Piloto, Qt::Key_F1);
    ASSERT_TRUE(waitActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Consulta de Pilotos");
    QTest::keyRelease(editor->Piloto, Qt::Key_F1);
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitActive(&editor->window));

    QTest::mouseDClick(editor->Vehiculo, Qt::LeftButton);
    ASSERT_TRUE(waitActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Consulta de Vehiculos");
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitActive(&editor->window));
    // mid(2) skips the two commands sent when the editor opened; each lookup is queried with an
    // empty search.
    EXPECT_EQ(gateway.commandTexts().mid(2), (QStringList{"Exec nuvGetPilotos @Opcion='D', @Consulta=''",
                                                          "Exec nuvGetVehiculos @Opcion='C', @Consulta=''"}));
}

TEST_F(EditorTest, DescriptionAndNotesAreUpperCasedAsTyped) {
    editor->Descripcion->setFocus();
    typeText(editor->Descripcion, "ruta peña é");
    editor->Notas->setFocus();
    typeText(editor->Notas, "llevar peña é");
    // Letters are upper-cased as typed: ñ becomes Ñ, while é stays as typed.
    EXPECT_EQ(editor->Descripcion->text(), "RUTA PEÑA é");
    EXPECT_EQ(editor->Notas->toPlainText(), "LLEVAR PEÑA é");
}

struct CheckCase {
    const char* name;
    std::function<void(Editor&)> spoil;
    const char* message;
    const char* title;
    const char* focus;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorChecks : public EditorTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(EditorChecks, TheFirstFailingCheckTellsFocusesAndStoresNothing) {
    const CheckCase& c = GetParam();
    fillValid();
    c.spoil(*editor);
    const QString description = editor->Descripcion->text();
    const QString route = editor->IdRuta->text();
    // Clearing the recordings shows that a failing check sends nothing, not even the driver
    // warning.
    gateway.clearRecordings();

    editor->btActualizar->click();
    settle();

    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, c.message);
    EXPECT_EQ(ui.messages()[0].title, c.title);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Information);
    EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(focusName(), c.focus);
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    EXPECT_TRUE(editor->window.isVisible());
    EXPECT_FALSE(editor->window.Saved());
    EXPECT_FALSE(frmMov_DespachosData::instance().isVisible());
    // The input stays as the user left it.
    EXPECT_EQ(editor->Descripcion->text(), description);
    EXPECT_EQ(editor->IdRuta->text(), route);
    EXPECT_EQ(editor->Notas->toPlainText(), "LLEVAR HIELERA");
}

// The checks run in a fixed order: driver, vehicle, description, route, centre, and only the first
// failure is reported. "ABCDE" and " ABCDE" both fail, while "ABCDEF" passes. A description made
// only of blanks is reported before a missing route. A route typed by hand has no key and fails
// like none.
INSTANTIATE_TEST_SUITE_P(
    Checks, EditorChecks,
    ::testing::Values(CheckCase{"NothingChosen",
                                [](Editor& e) {
                                    for (QLineEdit* box : {e.Piloto, e.Vehiculo, e.IdRuta})
                                        Editor::pick(box, "", "");
                                    e.idCD->setCurrentIndex(-1);
                                    e.Descripcion->clear();
                                },
                                "SELECIONE UN PILOTO VALIDO", "ERROR", "Piloto"},
                      CheckCase{"NoDriver", [](Editor& e) { Editor::pick(e.Piloto, "", ""); },
                                "SELECIONE UN PILOTO VALIDO", "ERROR", "Piloto"},
                      CheckCase{"NoVehicle",
                                [](Editor& e) {
                                    Editor::pick(e.Vehiculo, "", "");
                                    e.Descripcion->setText("ABC");
                                },
                                "SELECCIONE UN VEHICULO VALIDO", "ERROR", "Vehiculo"},
                      CheckCase{"FiveLetterDescription", [](Editor& e) { e.Descripcion->setText("ABCDE"); },
                                "INGRESE UNA DESCRIPCION VALIDA", "ERROR", "Descripcion"},
                      CheckCase{"SixCharactersWithALeadingBlank",
                                [](Editor& e) { e.Descripcion->setText(" ABCDE"); },
                                "INGRESE UNA DESCRIPCION VALIDA", "ERROR", "Descripcion"},
                      CheckCase{"OnlyBlanksBeforeNoRoute",
                                [](Editor& e) {
                                    e.Descripcion->setText("          ");
                                    Editor::pick(e.IdRuta, "", "");
                                },
                                "INGRESE UNA DESCRIPCION VALIDA", "ERROR", "Descripcion"},
                      CheckCase{"RouteTypedByHand",
                                [](Editor& e) {
                                    Editor::pick(e.IdRuta, "", "");
                                    e.IdRuta->setFocus();
                                    QTest::keyClicks(e.IdRuta, "NORTE");
                                },
                                "Debe seleccionar una ruta", "Error", "IdRuta"},
                      CheckCase{"NoCentre", [](Editor& e) { e.idCD->setCurrentIndex(-1); },
                                "Debe seleccionar donde liquidara la ruta", "Error", "idCD"}),
    [](const ::testing::TestParamInfo<CheckCase>& param) { return std::string(param.param.name); });

TEST_F(EditorTest, SaveSendsTheWarningAndTheTripAndHandsTheNumberOver) {
    fillValid();
    // Six letters are the shortest description accepted.
    editor->Descripcion->setText("ABCDEF"); // six letters are enough
    editor->btActualizar->click();
    settle();

    EXPECT_TRUE(ui.messages().isEmpty());
    // The warning is queried with the driver's key before the save. The save carries the keys from
    // the tags, the quoted texts and the user code, with the exact spacing compared here.
    EXPECT_EQ(
        saveCommands(),
        (QStringList{"Exec nuvGetPilotos @Opcion='C', @IdPiloto=10",
                     "Exec nuvSetDespachos @OPCION='B', @IDPILOTO=10, @IDVEHICULO=4, "
                     "@DESCRIPCION='ABCDEF', @IdRuta=3,@NOTAS='LLEVAR HIELERA', @USUARIO='demo',@IdCD=2"}));
    EXPECT_EQ(frmMov_DespachosData::instance().numero(), "345");
    EXPECT_EQ(gateway.openCount(), 0);
}

TEST_F(EditorTest, AnApostropheCannotBreakTheSave) {
    fillValid();
    runContext().UserCode = "o'neil";
    editor->Descripcion->setText("D'LEON REPARTO");
    editor->Notas->setPlainText("CLIENTE O'HARA");
    editor->btActualizar->click();
    settle();
    ASSERT_EQ(saveCommands().size(), 2);
    // Each quoted value doubles its apostrophes: the user code, the description and the notes.
    EXPECT_EQ(saveCommands()[1], "Exec nuvSetDespachos @OPCION='B', @IDPILOTO=10, @IDVEHICULO=4, "
                                 "@DESCRIPCION='D''LEON REPARTO', @IdRuta=3,@NOTAS='CLIENTE O''HARA', "
                                 "@USUARIO='o''neil',@IdCD=2");
}

TEST_F(EditorTest, TheDriverWarningIsShownAndTheTripIsStoredAnyway) {
    gateway.answer(DriverWarningCall, {"Error"},
                   {{"La licencia del piloto JOSE LUIS AJU venció el 01-Feb-2024."}});
    fillValid();
    editor->btActualizar->click();
    settle();
    // The warning is shown with the title "Error", yet the save is still sent and the trip opens.
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, "La licencia del piloto JOSE LUIS AJU venció el 01-Feb-2024.");
    EXPECT_EQ(ui.messages()[0].title, "Error");
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Information);
    ASSERT_EQ(saveCommands().size(), 2);
    EXPECT_TRUE(saveCommands()[1].startsWith(SaveCall));
    EXPECT_TRUE(editor->window.Saved());
    EXPECT_EQ(frmMov_DespachosData::instance().numero(), "345");
}

TEST_F(EditorTest, EditingTheRouteTextKeepsTheChosenRoute) {
    fillValid();
    editor->IdRuta->setFocus();
    editor->IdRuta->end(false);
    QTest::keyClicks(editor->IdRuta, " X");
    EXPECT_EQ(editor->IdRuta->text(), "NORTE X");
    // Editing the caption keeps the key, and the save sends the key, 3, not the text.
    EXPECT_EQ(Tag(editor->IdRuta), "3");
    editor->btActualizar->click();
    settle();
    ASSERT_EQ(saveCommands().size(), 2);
    EXPECT_TRUE(saveCommands()[1].contains("@IdRuta=3,@NOTAS="));
}

TEST_F(EditorTest, AfterASaveTheContentsWindowTakesOverAndTheConsoleWaits) {
    fillValid();
    editor->btActualizar->click();
    settle();
    frmMov_DespachosData& contents = frmMov_DespachosData::instance();
    EXPECT_FALSE(editor->window.isVisible());
    ASSERT_TRUE(waitActive(&contents));
    EXPECT_EQ(contents.numero(), "345");
    EXPECT_FALSE(console.isEnabled());
    // The contents window records the console as its opener, so its closing gives the console back
    // and not the closed editor.
    EXPECT_EQ(contents.opener(), &console);

    // The contents window gives the console back when it closes.
    contents.close();
    settle();
    EXPECT_TRUE(console.isEnabled());
    EXPECT_TRUE(waitActive(&console));
}

TEST_F(EditorTest, SalirGivesTheConsoleBackEnabledAndFocused) {
    fillValid();
    editor->btRegresar->click();
    settle();
    EXPECT_FALSE(editor->window.isVisible());
    EXPECT_FALSE(frmMov_DespachosData::instance().isVisible());
    EXPECT_TRUE(console.isEnabled());
    EXPECT_TRUE(waitActive(&console));
    // Salir saves nothing and returns the focus to the box that held it before the editor opened.
    EXPECT_EQ(QApplication::focusWidget(), console.box);
    EXPECT_TRUE(saveCommands().isEmpty());
}

TEST_F(EditorTest, EveryOpeningStartsAfresh) {
    fillValid();
    editor->btRegresar->click();
    settle();
    ASSERT_TRUE(waitActive(&console));
    gateway.clearRecordings();

    console.openChild(&editor->window);
    ASSERT_TRUE(waitActive(&editor->window));
    // Reopening reloads the centres and the clock, and every field and key starts empty again.
    EXPECT_EQ(gateway.commandTexts(), (QStringList{CentresCall, ServerClock}));
    for (QLineEdit* box : {editor->Piloto, editor->Vehiculo, editor->IdRuta, editor->Descripcion}) {
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
        EXPECT_TRUE(Tag(box).isEmpty()) << box->objectName().toStdString();
    }
    EXPECT_TRUE(editor->Notas->toPlainText().isEmpty());
    EXPECT_EQ(editor->idCD->currentIndex(), -1);
    EXPECT_TRUE(Tag(editor->idCD).isEmpty());
    EXPECT_EQ(editor->Numero->text(), " Auto...");
}

struct FailedSaveCase {
    const char* name;
    bool refused; // the database refuses the save; otherwise it answers no row, or `numero`
    const char* message;
    const char* numero = nullptr;
};

void PrintTo(const FailedSaveCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorFailedSave : public EditorTest, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(EditorFailedSave, KeepsTheWindowOpenWithTheInput) {
    const FailedSaveCase& c = GetParam();
    if (c.refused)
        gateway.failCommand(SaveCall, "El vehículo 4 está inactivo.");
    else if (c.numero)
        gateway.answer(SaveCall, {"NUMERO"}, {{QString::fromUtf8(c.numero)}});
    else
        gateway.answer(SaveCall, {"NUMERO"}, {});
    // The number is cleared first, so the later isEmpty check shows that the failed save did not
    // set it.
    frmMov_DespachosData::instance().setNumero(std::nullopt);
    fillValid();
    editor->btActualizar->click();
    settle();

    EXPECT_EQ(ui.messageTexts(), QStringList{c.message});
    EXPECT_EQ(ui.messages().value(0).title, "Error");
    EXPECT_EQ(saveCommands().size(), 2);
    EXPECT_TRUE(editor->window.isVisible());
    EXPECT_FALSE(editor->window.Saved());
    EXPECT_FALSE(frmMov_DespachosData::instance().isVisible());
    EXPECT_TRUE(frmMov_DespachosData::instance().numero().isEmpty());
    EXPECT_FALSE(console.isEnabled());
    EXPECT_EQ(editor->Descripcion->text(), "RUTA NORTE 05/03");
    EXPECT_EQ(Tag(editor->Piloto), "10");
    EXPECT_EQ(gateway.openCount(), 0);

    // Leaving now is leaving without a trip: the console comes back.
    editor->btRegresar->click();
    settle();
    EXPECT_TRUE(console.isEnabled());
    EXPECT_FALSE(frmMov_DespachosData::instance().isVisible());
}

// "Refused" makes the save command fail, "NoNumber" answers with no row, and "NotAWholeNumber"
// answers "34A". The last two give the same message, and none of the three opens the contents
// window.
INSTANTIATE_TEST_SUITE_P(
    Failures, EditorFailedSave,
    ::testing::Values(FailedSaveCase{"Refused", true, "El vehículo 4 está inactivo."},
                      FailedSaveCase{"NoNumber", false,
                                     "El despacho no fue grabado: la base de datos no devolvio su numero."},
                      // A number that is no whole number would open the contents on no trip.
                      FailedSaveCase{"NotAWholeNumber", false,
                                     "El despacho no fue grabado: la base de datos no devolvio su numero.",
                                     "34A"}),
    [](const ::testing::TestParamInfo<FailedSaveCase>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------------------------
// On the demo database: the real lookup dialog and the real procedures.

class EditorDemoTest : public EditorTestBase {
protected:
    void SetUp() override {
        // These tests need the demo database and stop at once without it.
        ASSERT_TRUE(demo.isValid());
        openEditor();
    }

    // Opens the lookup with `open`, picks the row whose key is `id` with Enter.
    void pickInLookup(const std::function<void()>& open, const QString& id) {
        open();
        zConsultas& dialog = zConsultas::instance();
        ASSERT_TRUE(waitActive(&dialog));
        auto* search = control<QLineEdit>(&dialog, "Consulta");
        auto* list = control<ReportList>(&dialog, "lvData");
        int row = 0;
        // Finds the list position of the row whose first column equals the key.
        while (row < list->rowCount() && list->text(row, 0) != id)
            ++row;
        ASSERT_LT(row, list->rowCount()) << "no row " << id.toStdString();
        // The lookup opens with the focus in its search box, and Down moves it into the list.
        ASSERT_EQ(QApplication::focusWidget(), search);
        pressKey(Qt::Key_Down);
        ASSERT_EQ(QApplication::focusWidget(), list);
        list->selectRow(row);
        pressKey(Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        ASSERT_TRUE(waitActive(&editor->window));
    }

    QString value(const QString& statement, const QVariantList& bind = {}) const {
        return demo.sqlValue(statement, bind).toString();
    }

    // A new trip is detected by the row count going up by one.
    qint64 tripCount() const { return demo.sqlValue("SELECT COUNT(*) FROM Despachos").toLongLong(); }

    QString activeVehicle() const {
        return value("SELECT MIN(IdVehiculo) FROM Vehiculos WHERE Estado = 'A'");
    }
    QString firstRoute() const { return value("SELECT MIN(IdRuta) FROM Rutas"); }
    QString activeCentre() const { return value("SELECT MIN(IdCD) FROM CentrosDespacho WHERE Estado = 'A'"); }

    // Sets keys straight into the boxes without the dialogs: the driver's real name, and the
    // lowest active vehicle, the first route and the lowest active centre.
    void fillWithoutLookup(const QString& driver) {
        Editor::pick(editor->Piloto, driver,
                     value("SELECT Nombre FROM Pilotos WHERE IdPiloto = ?", {driver}));
        Editor::pick(editor->Vehiculo, activeVehicle(), "VEHICULO");
        Editor::pick(editor->IdRuta, firstRoute(), "RUTA");
        editor->chooseCentre(activeCentre());
        editor->Descripcion->setText("REPARTO ZONA NORTE");
    }

    ScopedScriptedUi ui;
    DemoDatabase demo;
};

TEST_F(EditorDemoTest, PicksThroughTheLookupAndStoresTheTrip) {
    const QString vehicle = activeVehicle();
    const QString route = firstRoute();
    const QString centre = activeCentre();
    ASSERT_FALSE(vehicle.isEmpty());
    ASSERT_FALSE(route.isEmpty());
    ASSERT_GT(editor->idCD->count(), 0);

    editor->Piloto->setFocus();
    // F1 is pressed while Piloto holds the focus; driver 3 is picked.
    pickInLookup([] { pressKey(Qt::Key_F1); }, "3");
    EXPECT_EQ(editor->Piloto->text(), value("SELECT Nombre FROM Pilotos WHERE IdPiloto = 3"));
    EXPECT_EQ(Tag(editor->Piloto), "3");
    EXPECT_EQ(focusName(), "Piloto");

    pickInLookup(
        [this] {
            QTest::mouseDClick(editor->Vehiculo, Qt::LeftButton);
            settle();
        },
        vehicle);
    EXPECT_EQ(Tag(editor->Vehiculo), vehicle);
    EXPECT_FALSE(editor->Vehiculo->text().isEmpty());

    editor->IdRuta->setFocus();
    settle();
    pickInLookup([] { pressKey(Qt::Key_F1); }, route);
    EXPECT_EQ(editor->IdRuta->text(), value("SELECT Ruta FROM Rutas WHERE IdRuta = ?", {route}));
    EXPECT_EQ(Tag(editor->IdRuta), route);

    editor->chooseCentre(centre);
    editor->Descripcion->setText("REPARTO ZONA NORTE");
    editor->Notas->setPlainText("LLEVAR HIELERA");
    const qint64 before = tripCount();
    editor->btActualizar->click();
    settle();

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(" / ").toStdString();
    ASSERT_EQ(tripCount(), before + 1);
    // The newest trip is the one with the highest Numero.
    const QList<QVariantList> trip = demo.sql(
        "SELECT Numero, IdPiloto, IdVehiculo, IdRuta, IdCD, Descripcion, Notas, IdUsuarioCrea, Impreso "
        "FROM Despachos ORDER BY Numero DESC LIMIT 1");
    ASSERT_EQ(trip.size(), 1);
    const QVariantList& row = trip[0];
    EXPECT_EQ(row[1].toString(), "3");
    EXPECT_EQ(row[2].toString(), vehicle);
    EXPECT_EQ(row[3].toString(), route);
    EXPECT_EQ(row[4].toString(), centre);
    EXPECT_EQ(row[5].toString(), "REPARTO ZONA NORTE");
    EXPECT_EQ(row[6].toString(), "LLEVAR HIELERA");
    EXPECT_EQ(row[7].toString(), "demo");
    // A new trip starts as not printed.
    EXPECT_EQ(row[8].toInt(), 0);

    frmMov_DespachosData& contents = frmMov_DespachosData::instance();
    EXPECT_EQ(contents.numero(), row[0].toString());
    EXPECT_TRUE(waitActive(&contents));
    EXPECT_FALSE(editor->window.isVisible());
    EXPECT_FALSE(console.isEnabled());
}

TEST_F(EditorDemoTest, AnApostropheIsStoredIntact) {
    fillWithoutLookup("4");
    editor->Descripcion->setText("D'LEON REPARTO");
    editor->Notas->setPlainText("CLIENTE O'HARA");
    const qint64 before = tripCount();
    editor->btActualizar->click();
    settle();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(" / ").toStdString();
    ASSERT_EQ(tripCount(), before + 1);
    const QList<QVariantList> trip =
        demo.sql("SELECT Descripcion, Notas FROM Despachos ORDER BY Numero DESC LIMIT 1");
    EXPECT_EQ(trip.value(0).value(0).toString(), "D'LEON REPARTO");
    EXPECT_EQ(trip.value(0).value(1).toString(), "CLIENTE O'HARA");
}

struct DriverCase {
    const char* driver;
    bool warned;
};

class EditorDemoDrivers : public EditorDemoTest, public ::testing::WithParamInterface<DriverCase> {};

// Whether a driver gets a warning comes from the demo data; either way the trip is stored and its
// number reaches the contents window.
TEST_P(EditorDemoDrivers, AWarningNeverStopsTheTrip) {
    const DriverCase& c = GetParam();
    fillWithoutLookup(c.driver);
    const qint64 before = tripCount();
    editor->btActualizar->click();
    settle();

    if (c.warned) {
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_EQ(ui.messages()[0].title, "Error");
        EXPECT_TRUE(ui.messages()[0].text.contains("piloto")) << ui.messages()[0].text.toStdString();
    } else {
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(" / ").toStdString();
    }
    ASSERT_EQ(tripCount(), before + 1);
    EXPECT_EQ(value("SELECT IdPiloto FROM Despachos ORDER BY Numero DESC LIMIT 1"), c.driver);
    EXPECT_EQ(frmMov_DespachosData::instance().numero(),
              value("SELECT Numero FROM Despachos ORDER BY Numero DESC LIMIT 1"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, EditorDemoDrivers,
                         ::testing::Values(DriverCase{"10", true}, DriverCase{"11", true},
                                           DriverCase{"3", false}, DriverCase{"7", false}),
                         [](const ::testing::TestParamInfo<DriverCase>& param) {
                             // Cases are named after the driver key, for example "Driver10".
                             return std::string("Driver") + param.param.driver;
                         });

} // namespace
} // namespace despachos::test
