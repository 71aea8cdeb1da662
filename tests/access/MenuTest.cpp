/*
 * Tests for the main menu window, driven through its own widgets: folders and options are clicked,
 * keyed and searched, and each test checks the SQL text the gateway recorded, the messages shown
 * through ui and which windows are visible. The fixture shows the menu and looks up the folder
 * list and option list by object name, so showMenu must run before any helper that touches folders
 * or options. Windows opened by options are bound per code with registerMenuWindow, and TearDown
 * clears the bindings for the two codes these tests register. Favourites are checked both as sent
 * commands and as rows in the demo database.
 */
#include "AccessTestSupport.h"
#include "AccessibleEvents.h"
#include "access/MenuWindows.h"
#include "access/frmMenu.h"
#include "access/frmSys_Password.h"
#include "core/Format.h"
#include "core/RunContext.h"
#include "core/SharedImageList.h"
#include "reports/frmRep_Estadistica.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QVBoxLayout>

namespace despachos::test {
namespace {

// Exact text of the folder-list query; tests compare recorded commands with it character for
// character.
const QString Folders = QStringLiteral("Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'");
const QString RefusedText =
    QStringLiteral("NO POSEE ACCESO A ESTA OPCION, CONSULTE CON EL ADMINISTRADOR DEL SISTEMA");

// Expected text of the query that lists one folder's options. The user is concatenated as given,
// so a test expecting an escaped user passes the already doubled form, as in "o''brien".
QString folderCall(const QString& folder, const QString& user) {
    return QStringLiteral("Exec nuvGetMenu @Opcion = 'B', @IdPadre = '") + folder +
           QStringLiteral("', @IdUsuario='") + user + QStringLiteral("', @IdModulo = 'ID'");
}

// Expected text of the permission check sent when an option is clicked. @Especial is always empty
// here.
QString permissionCall(const QString& code, const QString& user) {
    return QStringLiteral("Exec nuvPermisos @USUARIO='") + user + QStringLiteral("', @IDMENU='") + code +
           QStringLiteral("', @Especial=''");
}

class MenuTest : public AccessTest {
protected:
    // Tests below bind DR2 and DC0 to windows. One of them is a RecordListWindow local to its
    // test, captured by reference, so the binding is reset to an empty factory before the next
    // test could reach that window.
    void TearDown() override {
        registerMenuWindow(QStringLiteral("DR2"), {});
        registerMenuWindow(QStringLiteral("DC0"), {});
        AccessTest::TearDown();
    }

    // Each call reads instance() again and looks the lists up by object name, so folders and
    // options point into the window that is actually shown.
    frmMenu& showMenu() {
        frmMenu& menu = frmMenu::instance();
        menu.show();
        waitActive(&menu);
        folders = control<ReportList>(&menu, QStringLiteral("lvMenu"));
        options = control<ReportList>(&menu, QStringLiteral("lvOpciones"));
        return menu;
    }

    // Column 0 of the folder list holds the folder code. An ASSERT failing inside this void helper
    // returns only from the helper, and gtest still marks the test failed.
    void openFolder(const QString& code) {
        const int row = findRow(folders, 0, code);
        ASSERT_GE(row, 0) << code.toStdString();
        clickRow(folders, row);
    }

    // Column 1 holds the option code; column 0 holds the id used by the favourites commands, and
    // column 2 the title.
    QStringList optionCodes() const {
        QStringList codes;
        for (int row = 0; row < options->rowCount(); ++row)
            codes << options->text(row, 1);
        return codes;
    }

    // The right button is how tests open the "Opciones" popup on an option.
    void clickOption(const QString& code, Qt::MouseButton button = Qt::LeftButton) {
        const int row = findRow(options, 1, code);
        ASSERT_GE(row, 0) << code.toStdString();
        clickRow(options, row, button);
    }

    // The box gets focus and the event loop settles before Return is pressed, so the key reaches
    // the box. Return is what starts the search, as the box's tooltip says.
    void search(frmMenu& menu, const QString& text) {
        auto* box = control<QLineEdit>(&menu, QStringLiteral("Consulta"));
        box->setFocus();
        settle();
        box->setText(text);
        pressKey(Qt::Key_Return);
    }

    // The popup and its two favourite actions are found by object name, so a rename in frmMenu
    // breaks these lookups.
    QMenu* popup(frmMenu& menu) { return control<QMenu>(&menu, QStringLiteral("mnMain")); }
    QAction* addFavourite(frmMenu& menu) { return control<QAction>(&menu, QStringLiteral("mnFav0")); }
    QAction* removeFavourite(frmMenu& menu) { return control<QAction>(&menu, QStringLiteral("mnFav1")); }

    // Null until showMenu has run.
    ReportList* folders = nullptr;
    ReportList* options = nullptr;
};

TEST_F(MenuTest, FoldersComeFromTheDatabaseWithFavouritesLast) {
    frmMenu& menu = showMenu();
    EXPECT_EQ(menu.windowTitle(), QStringLiteral("Brevalia Despachos ®"));
    // Showing the menu sends exactly one command, the folder query. Options are not loaded until a
    // folder is opened.
    EXPECT_EQ(commands(), QStringList{Folders});
    QStringList rows;
    for (int row = 0; row < folders->rowCount(); ++row)
        rows << folders->text(row, 0) + u'/' + folders->text(row, 1);
    EXPECT_EQ(rows, QStringList({QStringLiteral("DC/Catálogos"), QStringLiteral("DM/Movimientos"),
                                 QStringLiteral("DX/Procesos"), QStringLiteral("DR/Reportes"),
                                 QStringLiteral("DA/Administración"), QStringLiteral("FV/Favoritos")}));
    EXPECT_EQ(options->rowCount(), 0);
}

TEST_F(MenuTest, StatusBarShowsItsDefaultsAndTheCurrentDateAndTime) {
    frmMenu& menu = showMenu();
    EXPECT_EQ(menu.statusPanel(1), QStringLiteral("Usuario Conectado"));
    EXPECT_EQ(menu.statusPanel(2), QStringLiteral("Base de Datos"));
    EXPECT_EQ(menu.statusPanel(3), QStringLiteral("Version del Modulo"));
    const QDate before = QDate::currentDate();
    const QString date = menu.statusPanel(4);
    // The date is read between two calls to currentDate, so the check still passes if midnight
    // falls between them: either day's text is accepted.
    EXPECT_TRUE(date == Format(before, QStringLiteral("dd-MMM-yyyy")) ||
                date == Format(QDate::currentDate(), QStringLiteral("dd-MMM-yyyy")))
        << date.toStdString();
    // Only the AM/PM suffix of the time panel is checked, since the exact time changes while the
    // test runs.
    EXPECT_TRUE(menu.statusPanel(5).endsWith(QStringLiteral("AM")) ||
                menu.statusPanel(5).endsWith(QStringLiteral("PM")))
        << menu.statusPanel(5).toStdString();
}

TEST_F(MenuTest, ActivationShowsTheLogoAndTheCompanyName) {
    // The company name and logo are set before the menu is shown, so its activation is what puts
    // them on screen.
    runContext().CompanyName = QStringLiteral("Comercial Las Flores");
    runContext().LogoIndex = SharedImageList::Truck;
    frmMenu& menu = showMenu();
    EXPECT_EQ(control<QLabel>(&menu, QStringLiteral("lEmpresa"))->text(),
              QStringLiteral("Comercial Las Flores"));
    EXPECT_FALSE(control<QLabel>(&menu, QStringLiteral("pLogo"))->pixmap().isNull());
}

TEST_F(MenuTest, FolderListsItsOptionsAndAdministrationAddsThePasswordChange) {
    showMenu();
    openFolder(QStringLiteral("DM"));
    EXPECT_EQ(commands().last(), folderCall(QStringLiteral("DM"), QStringLiteral("demo")));
    // DM9 is listed by the database even though it has no entry in the menu's window table, as the
    // last test shows.
    EXPECT_EQ(optionCodes(),
              QStringList({QStringLiteral("DM0"), QStringLiteral("DM1"), QStringLiteral("DM2"),
                           QStringLiteral("DM3"), QStringLiteral("DM4"), QStringLiteral("DM9")}));
    EXPECT_EQ(options->text(1, 2), QStringLiteral("Generación e Impresión de Despachos"));

    openFolder(QStringLiteral("DA"));
    EXPECT_EQ(commands().last(), folderCall(QStringLiteral("DA"), QStringLiteral("demo")));
    ASSERT_GE(options->rowCount(), 1);
    // The administration folder ends with an extra row with id "0" and code ZZZ for the password
    // change. The gateway records no connection open for any of these queries.
    const int last = options->rowCount() - 1;
    EXPECT_EQ(options->text(last, 0), QStringLiteral("0"));
    EXPECT_EQ(options->text(last, 1), QStringLiteral("ZZZ"));
    EXPECT_EQ(options->text(last, 2), QStringLiteral("Cambiar Clave de Acceso"));
    EXPECT_EQ(gateway.openCount(), 0);
}

TEST_F(MenuTest, UserCodeWithAQuoteReachesTheDatabaseWhole) {
    runContext().UserCode = QStringLiteral("o'brien");
    showMenu();
    openFolder(QStringLiteral("DC"));
    // The quote reaches the query doubled, and no error message is shown.
    EXPECT_EQ(commands().last(), folderCall(QStringLiteral("DC"), QStringLiteral("o''brien")));
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'|').toStdString();
}

TEST_F(MenuTest, SearchFindsOptionsOfAnyFolderAndKeepsTheFolderSelection) {
    frmMenu& menu = showMenu();
    openFolder(QStringLiteral("DC"));
    const int selected = folders->currentRow();
    search(menu, QStringLiteral("despacho"));
    // The search uses @Opcion 'C' with the typed text. It returns DC, DM and DR options together,
    // while the folder selection stays where it was.
    EXPECT_EQ(commands().last(),
              QStringLiteral("Exec nuvGetMenu @Opcion = 'C', @Consulta = 'despacho', @IdModulo = 'ID'"));
    EXPECT_TRUE(optionCodes().contains(QStringLiteral("DC3")));
    EXPECT_TRUE(optionCodes().contains(QStringLiteral("DM1")));
    EXPECT_TRUE(optionCodes().contains(QStringLiteral("DR2")));
    EXPECT_EQ(folders->currentRow(), selected);
    EXPECT_EQ(control<QLineEdit>(&menu, QStringLiteral("Consulta"))->toolTip(),
              QStringLiteral("Ingrese su consulta y presione Enter"));
}

TEST_F(MenuTest, RefusedOptionShowsTheMessageAndLeavesTheMenuAsItWas) {
    runContext().UserCode = QStringLiteral("operador");
    frmMenu& menu = showMenu();
    openFolder(QStringLiteral("DC"));
    clickOption(QStringLiteral("DC3"));

    // The refusal comes from the permission query for this user. The message uses the Information
    // icon even though its title is ERROR.
    EXPECT_EQ(commands().last(), permissionCall(QStringLiteral("DC3"), QStringLiteral("operador")));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().text, RefusedText);
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("ERROR"));
    EXPECT_EQ(ui.messages().first().icon, MessageIcon::Information);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(menu.isEnabled());
    // The DC folder still shows its five options after the refusal.
    EXPECT_EQ(options->rowCount(), 5);
}

// Same fixture, run once for each code given by INSTANTIATE_TEST_SUITE_P below.
class MenuWithoutWindowTest : public MenuTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MenuWithoutWindowTest, OptionWithoutWindowShowsTheMenuAgainAfterThePermission) {
    const QString code = QString::fromLatin1(GetParam());
    frmMenu& menu = showMenu();
    openFolder(code.left(2));
    // Counting top-level widgets before and after shows that no window was created for the option.
    const int before = QApplication::topLevelWidgets().size();
    int hides = 0;
    int shows = 0;
    EventCounter hideCounter(&menu, QEvent::Hide, &hides);
    EventCounter showCounter(&menu, QEvent::Show, &shows);
    clickOption(code);
    settle();

    // Hidden and shown again at once. (Whether the window system then makes it the active window
    // is its own business: headless ones keep their stale focus window.)
    EXPECT_EQ(hides, 1);
    // One hide and one show: the menu steps aside for the option and comes straight back when
    // there is no window to open.
    EXPECT_EQ(shows, 1);

    EXPECT_EQ(commands().last(), permissionCall(code, QStringLiteral("demo")));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(menu.isEnabled());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    // The DM folder keeps its six rows.
    EXPECT_EQ(options->rowCount(), 6);
}

// DM9 is not in the menu's table; DM1 is, but its window is not registered in this program.
INSTANTIATE_TEST_SUITE_P(Codes, MenuWithoutWindowTest, ::testing::Values("DM9", "DM1"));

TEST_F(MenuTest, StatisticsViewOpensInPlaceOfTheMenuAndGivesItBack) {
    // Binds DR2 to the statistics view. TearDown resets the binding afterwards.
    ASSERT_TRUE(registerMenuWindow(QStringLiteral("DR2"), [] { return &frmRep_Estadistica::instance(); }));
    frmMenu& menu = showMenu();
    openFolder(QStringLiteral("DR"));
    // Recordings are cleared after the folder query, so commands() below holds only the permission
    // check.
    gateway.clearRecordings();
    clickOption(QStringLiteral("DR2"));

    frmRep_Estadistica& view = frmRep_Estadistica::instance();
    ASSERT_TRUE(waitActive(&view));
    EXPECT_EQ(commands(), QStringList{permissionCall(QStringLiteral("DR2"), QStringLiteral("demo"))});
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Puntaje de Despachos"));
    EXPECT_FALSE(menu.isVisible());

    // "Cargar Cubo" reads the period on a connection of its own; the main one is not opened.
    gateway.clearRecordings();
    control<QPushButton>(&view, QStringLiteral("Cubo"))->click();
    // The five commands are all recorded under the "report" connection, and none under the main
    // one.
    EXPECT_EQ(gateway.commandTexts(QStringLiteral("report")).size(), 5);
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());

    view.close();
    // Closing the view brings the menu back, visible and enabled.
    ASSERT_TRUE(waitActive(&menu));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(menu.isEnabled());
    // Lists keep their contents between hides and shows.
    EXPECT_EQ(optionCodes(),
              QStringList({QStringLiteral("DR0"), QStringLiteral("DR1"), QStringLiteral("DR2")}));
}

// The window of an option as the consoles are: a list whose double-click opens a record.
class RecordListWindow : public AppWindow {
public:
    // Twenty rows make the list tall enough that the points the tests aim at, below the window's
    // top-left and 40 pixels lower, both land on rows. Each activated row bumps recordsOpened.
    RecordListWindow() {
        setObjectName(QStringLiteral("frmRegistros"));
        lvData = new ReportList(this);
        lvData->setObjectName(QStringLiteral("lvData"));
        lvData->setAccessibleName(QStringLiteral("Registros"));
        lvData->setColumns({QStringLiteral("Codigo"), QStringLiteral("Nombre")});
        for (int row = 0; row < 20; ++row)
            lvData->addRow({QString::number(row), QStringLiteral("Registro")});
        (new QVBoxLayout(this))->addWidget(lvData);
        connect(lvData, &ReportList::rowActivated, this, [this] { ++recordsOpened; });
    }
    // Owned by the window through its parent.
    ReportList* lvData;
    // Counts rowActivated signals; the tests read it to tell whether a double-click opened a
    // record.
    int recordsOpened = 0;
};

// A double-click on the row of the list at `point` of its viewport, as the window system
// delivers it: press, double-click, release.
void secondClickAt(ReportList* list, const QPoint& point) {
    // The double-click event is built by hand and sent between a press and a release, so no second
    // press precedes it.
    QWidget* viewport = list->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, point);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, point, viewport->mapToGlobal(point), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &doubleClick);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, point);
}

TEST_F(MenuTest, AnOptionOpensOnOneClickAndTheSecondClickOfADoubleClickStaysOut) {
    RecordListWindow records;
    ASSERT_TRUE(registerMenuWindow(QStringLiteral("DC0"), [&records] { return &records; }));
    frmMenu& menu = showMenu();
    openFolder(QStringLiteral("DC"));
    const int row = findRow(options, 1, QStringLiteral("DC0"));
    ASSERT_GE(row, 0);

    // The first click opens the option; its window comes up with a record under the pointer.
    const QPoint clicked = options->visualItemRect(options->topLevelItem(row)).center();
    // Global position of the pointer after the click. The window is then placed so this point
    // falls inside its record list.
    const QPoint pointer = options->viewport()->mapToGlobal(clicked);
    // Puts the window's top-left 80 pixels left of and 120 pixels above the pointer.
    records.move(pointer - QPoint(80, 120));
    QTest::mouseClick(options->viewport(), Qt::LeftButton, Qt::NoModifier, clicked);
    ASSERT_TRUE(records.isVisible());
    EXPECT_FALSE(menu.isVisible());
    // Placed again once shown, in case showing moved it, so the record really sits under the
    // pointer.
    records.move(pointer - QPoint(80, 120));
    const QPoint underPointer = records.lvData->viewport()->mapFromGlobal(pointer);
    ASSERT_TRUE(records.lvData->indexAt(underPointer).isValid());

    // The second click of the double-click opens nothing there.
    secondClickAt(records.lvData, underPointer);
    settle();
    // The double-click that lands on the new window at the same point opens nothing and shows no
    // message.
    EXPECT_EQ(records.recordsOpened, 0);
    EXPECT_TRUE(ui.messages().isEmpty());

    // A double-click of the user's own, later, opens its record as usual.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    secondClickAt(records.lvData, underPointer);
    EXPECT_EQ(records.recordsOpened, 1);
    records.close();
    settle();
}

TEST_F(MenuTest, AClickElsewhereRightAfterAnOptionOpenedReachesItsTarget) {
    RecordListWindow records;
    ASSERT_TRUE(registerMenuWindow(QStringLiteral("DC0"), [&records] { return &records; }));
    showMenu();
    openFolder(QStringLiteral("DC"));
    const int row = findRow(options, 1, QStringLiteral("DC0"));
    ASSERT_GE(row, 0);
    const QPoint clicked = options->visualItemRect(options->topLevelItem(row)).center();
    const QPoint pointer = options->viewport()->mapToGlobal(clicked);
    QTest::mouseClick(options->viewport(), Qt::LeftButton, Qt::NoModifier, clicked);
    ASSERT_TRUE(records.isVisible());
    records.move(pointer - QPoint(80, 120));

    // Within the double-click interval, but on another record: a click of its own.
    const QPoint elsewhere = records.lvData->viewport()->mapFromGlobal(pointer) + QPoint(0, 40);
    ASSERT_TRUE(records.lvData->indexAt(elsewhere).isValid());
    secondClickAt(records.lvData, elsewhere);
    EXPECT_EQ(records.recordsOpened, 1);
    records.close();
    settle();
}

// "Opciones" opens on the first entry it can run, which a screen reader hears at once; a
// favourite cannot be added again, so on a favourite it opens on its removal.
TEST_F(MenuTest, TheOptionsMenuIsHeardAsItOpens) {
    frmMenu& menu = showMenu();
    openFolder(QStringLiteral("DC"));
    {
        // The first log lives inside the block, so the second log starts empty.
        const AccessibleEventLog log;
        clickOption(QStringLiteral("DC0"), Qt::RightButton);
        ASSERT_EQ(QApplication::activePopupWidget(), popup(menu));
        EXPECT_EQ(popup(menu)->activeAction(), addFavourite(menu));
        EXPECT_EQ(log.namesOf(QAccessible::Focus, popup(menu)), QStringList{"Agregar a Favoritos"});
        // Enter adds it.
        QTest::keyClick(popup(menu), Qt::Key_Return);
        settle();
    }
    openFolder(QStringLiteral("FV"));
    const AccessibleEventLog log;
    clickOption(QStringLiteral("DC0"), Qt::RightButton);
    ASSERT_EQ(QApplication::activePopupWidget(), popup(menu));
    // On an option already in favourites the add action is disabled, so the popup opens on the
    // removal.
    EXPECT_FALSE(addFavourite(menu)->isEnabled());
    EXPECT_EQ(log.namesOf(QAccessible::Focus, popup(menu)), QStringList{"Eliminar de Favoritos"});
    popup(menu)->hide();
}

TEST_F(MenuTest, PasswordOptionOpensWithoutAskingPermission) {
    frmMenu& menu = showMenu();
    openFolder(QStringLiteral("DA"));
    const QStringList before = commands();
    clickOption(QStringLiteral("ZZZ"));

    frmSys_Password& password = frmSys_Password::instance();
    ASSERT_TRUE(waitActive(&password));
    // No command is sent: the password option skips the permission check.
    EXPECT_EQ(commands(), before);
    EXPECT_EQ(password.windowTitle(), QStringLiteral("Cambiar Clave"));
    EXPECT_FALSE(menu.isVisible());
    password.close();
    ASSERT_TRUE(waitActive(&menu));
    EXPECT_TRUE(menu.isVisible());
    // Closing the password window returns to the menu without ending the program.
    EXPECT_FALSE(ui.programEnded());
}

TEST_F(MenuTest, FavouriteAddedFromASearchShowsUpInFavouritesAndCanBeRemoved) {
    frmMenu& menu = showMenu();
    search(menu, QStringLiteral("Pilotos"));
    ASSERT_EQ(optionCodes(), QStringList{QStringLiteral("DC0")});
    // The id in column 0 goes unquoted into the nuvSetMenu command.
    const QString id = options->text(0, 0);
    ASSERT_FALSE(id.isEmpty());

    clickOption(QStringLiteral("DC0"), Qt::RightButton);
    EXPECT_TRUE(popup(menu)->isVisible());
    EXPECT_EQ(popup(menu)->title(), QStringLiteral("Opciones"));
    EXPECT_EQ(addFavourite(menu)->text(), QStringLiteral("Agregar a Favoritos"));
    EXPECT_EQ(removeFavourite(menu)->text(), QStringLiteral("Eliminar de Favoritos"));
    EXPECT_TRUE(addFavourite(menu)->isEnabled());
    EXPECT_FALSE(removeFavourite(menu)->isEnabled());
    popup(menu)->hide();
    // The action is triggered after the popup is hidden, so the trigger does not depend on the
    // popup being open.
    addFavourite(menu)->trigger();
    settle();
    EXPECT_EQ(commands().last(),
              QStringLiteral("Exec nuvSetMenu @Opcion='A', @IdUsuario='demo', @IdTabla=") + id);
    // The option list does not change.
    EXPECT_EQ(optionCodes(), QStringList{QStringLiteral("DC0")});

    openFolder(QStringLiteral("FV"));
    EXPECT_EQ(commands().last(), folderCall(QStringLiteral("FV"), QStringLiteral("demo")));
    ASSERT_EQ(optionCodes(), QStringList{QStringLiteral("DC0")});
    const QString favourite = options->text(0, 0);

    clickOption(QStringLiteral("DC0"), Qt::RightButton);
    EXPECT_FALSE(addFavourite(menu)->isEnabled());
    EXPECT_TRUE(removeFavourite(menu)->isEnabled());
    popup(menu)->hide();
    // The row leaves the list before the database is asked: a failing call does not bring it back.
    gateway.failCommand(QStringLiteral("Exec nuvSetMenu @Opcion='B'"), QStringLiteral("sin respuesta"));
    removeFavourite(menu)->trigger();
    settle();
    EXPECT_EQ(options->rowCount(), 0);
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("sin respuesta")});
    // Removal sends only the id, with no user.
    EXPECT_EQ(commands().last(), QStringLiteral("Exec nuvSetMenu @Opcion='B', @IdTabla=") + favourite);
    EXPECT_EQ(gateway.openCount(), 0);
}

// The password change is the program's own entry, not an option of the database: it has no id,
// and adding it to the favourites sends nothing rather than a favourite of option 0.
TEST_F(MenuTest, ThePasswordChangeIsNeverSentAsAFavourite) {
    frmMenu& menu = showMenu();
    openFolder(QStringLiteral("DA"));
    // ZZZ is the last row of the DA folder.
    ASSERT_EQ(options->text(options->rowCount() - 1, 1), QStringLiteral("ZZZ"));
    clickOption(QStringLiteral("ZZZ"), Qt::RightButton);
    // Adding stays enabled for the password entry, but triggering it sends no command and writes
    // no row.
    EXPECT_TRUE(addFavourite(menu)->isEnabled());
    popup(menu)->hide();
    gateway.clearRecordings();
    addFavourite(menu)->trigger();
    settle();
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(
        demo.sqlValue(QStringLiteral("SELECT COUNT(*) FROM Favoritos WHERE IdUsuario = 'demo'")).toInt(), 0);
}

// Checks real Favoritos rows in the demo database, not just the command texts.
TEST_F(MenuTest, FavouriteIsRemovedFromTheDatabase) {
    frmMenu& menu = showMenu();
    search(menu, QStringLiteral("Rutas"));
    ASSERT_FALSE(optionCodes().isEmpty());
    clickOption(optionCodes().first(), Qt::RightButton);
    popup(menu)->hide();
    addFavourite(menu)->trigger();
    EXPECT_EQ(
        demo.sqlValue(QStringLiteral("SELECT COUNT(*) FROM Favoritos WHERE IdUsuario = 'demo'")).toInt(), 1);

    openFolder(QStringLiteral("FV"));
    ASSERT_EQ(options->rowCount(), 1);
    // Clicks row 0 by position, since the favourite is the only row in FV.
    clickRow(options, 0, Qt::RightButton);
    popup(menu)->hide();
    removeFavourite(menu)->trigger();
    EXPECT_EQ(options->rowCount(), 0);
    EXPECT_EQ(
        demo.sqlValue(QStringLiteral("SELECT COUNT(*) FROM Favoritos WHERE IdUsuario = 'demo'")).toInt(), 0);
}

// Both lists' right button keeps its own meaning: a folder opens, an option offers the
// favourites; neither offers the export in a context menu of its own.
TEST_F(MenuTest, TheRightButtonKeepsItsMeaningInBothLists) {
    frmMenu& menu = showMenu();
    const auto rowCentre = [](ReportList* list, int row) {
        return list->visualItemRect(list->topLevelItem(row)).center();
    };
    // A right click on a folder opens it like a left click, and no popup appears.
    rightClickAt(folders->viewport(), rowCentre(folders, findRow(folders, 0, QStringLiteral("DC"))));
    EXPECT_EQ(commands().last(), folderCall(QStringLiteral("DC"), QStringLiteral("demo")));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_FALSE(optionCodes().isEmpty());
    rightClickAt(options->viewport(), rowCentre(options, 0));
    EXPECT_EQ(QApplication::activePopupWidget(), popup(menu));
    popup(menu)->hide();
    // No export menu exists anywhere under the menu window.
    EXPECT_EQ(menu.findChild<QMenu*>(QStringLiteral("mnExportar")), nullptr);
}

TEST_F(MenuTest, SearchResultsNeverOfferRemovalEvenWithFavouritesSelected) {
    frmMenu& menu = showMenu();
    openFolder(QStringLiteral("FV"));
    search(menu, QStringLiteral("Pilotos"));
    ASSERT_EQ(optionCodes(), QStringList{QStringLiteral("DC0")});
    clickOption(QStringLiteral("DC0"), Qt::RightButton);
    // Search results show add enabled and removal disabled, even though the FV folder is selected.
    EXPECT_TRUE(addFavourite(menu)->isEnabled());
    EXPECT_FALSE(removeFavourite(menu)->isEnabled());
    popup(menu)->hide();
}

TEST_F(MenuTest, KeyboardOpensAFolderAndAnOption) {
    showMenu();
    folders->setFocus();
    folders->selectRow(findRow(folders, 0, QStringLiteral("DA")));
    // Return on a selected folder opens it like a click.
    pressKey(Qt::Key_Return);
    EXPECT_EQ(commands().last(), folderCall(QStringLiteral("DA"), QStringLiteral("demo")));
    ASSERT_TRUE(optionCodes().contains(QStringLiteral("ZZZ")));

    options->setFocus();
    options->selectRow(findRow(options, 1, QStringLiteral("ZZZ")));
    // Return on the password option opens its window.
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitActive(&frmSys_Password::instance()));
}

TEST_F(MenuTest, ClosingTheMenuEndsTheProgram) {
    frmMenu& menu = showMenu();
    menu.close();
    // Closing the menu window ends the program.
    EXPECT_TRUE(ui.programEnded());
}

TEST_F(MenuTest, EveryCodeOfTheTableIsKnownAndOnlyThoseCanBeRegistered) {
    QStringList codes;
    for (const MenuWindowEntry& entry : MenuWindowTable())
        codes << entry.code;
    // The table lists these codes in this order. DM9 is absent from it.
    EXPECT_EQ(codes, QStringList({QStringLiteral("DC0"), QStringLiteral("DC1"), QStringLiteral("DC2"),
                                  QStringLiteral("DC3"), QStringLiteral("DC4"), QStringLiteral("DX0"),
                                  QStringLiteral("DM0"), QStringLiteral("DM1"), QStringLiteral("DM2"),
                                  QStringLiteral("DM3"), QStringLiteral("DM4"), QStringLiteral("DR0"),
                                  QStringLiteral("DR1"), QStringLiteral("DR2"), QStringLiteral("ZZZ")}));
    ASSERT_NE(findMenuWindowEntry(QStringLiteral("DM1")), nullptr);
    EXPECT_EQ(findMenuWindowEntry(QStringLiteral("DM1"))->windowName, QStringLiteral("frmMov_DespachosCon"));
    EXPECT_EQ(findMenuWindowEntry(QStringLiteral("DM1"))->title,
              QStringLiteral("Generación e Impresión de Despachos"));
    // Registering fails for a code missing from the table.
    EXPECT_FALSE(registerMenuWindow(QStringLiteral("DM9"), [] { return nullptr; }));
    EXPECT_EQ(menuWindow(QStringLiteral("DM9")), nullptr);
    // DM1 is in the table but has no window bound in this program, while ZZZ has one without any
    // registration.
    EXPECT_EQ(menuWindow(QStringLiteral("DM1")), nullptr);
    EXPECT_NE(menuWindow(QStringLiteral("ZZZ")), nullptr);
}

} // namespace
} // namespace despachos::test
