/*
 * Drives the login window end to end against the demo database through a recording gateway, and
 * checks four things: which commands it sends and in what order, what it writes into the run
 * context, which messages it raises, and whether the menu comes up. LoginTest clears the
 * run-context fields that the login fills, then shows the window returned by fLogin::instance(),
 * types into it and clicks; settingsWith writes settings files with chosen connection entries.
 * Parameterized suites cover missing input and web-service values. AutoLoginTest feeds the login
 * from a parsed command line. ProgramRunsTest swaps in real widgets and a BoxAnswerer so that
 * several program runs follow one another with real message boxes.
 */
#include "AccessTestSupport.h"
#include "DiskFaults.h"
#include "access/fLogin.h"
#include "access/frmCat_Conexiones.h"
#include "access/frmMenu.h"
#include "core/DbGateway.h"
#include "core/RegionalSettings.h"
#include "core/RunContext.h"
#include "core/StartUp.h"
#include "widgets/DropDown.h"
#include "widgets/ReportList.h"
#include "widgets/WidgetUi.h"

#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <future>

namespace despachos::test {
namespace {

// The exact text the login sends for user demo with password demo; recorded commands are compared
// to it literally, so its spacing and quoting must match.
const QString LoginDemo = QStringLiteral(
    "Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='demo', @Modulo='Compras'");
// The last command of a successful login, sent as the menu loads its folders.
const QString MenuFolders = QStringLiteral("Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'");

// Builds a settings text with a [GENERAL] count and one [CONEXIONn] section per entry, all on the
// demo data source and database BrevaliaOne, differing only in name and WEBSERVICE value. For
// {{"DEMO","0"}} it gives CONEXIONES=1, then [CONEXION1] with NOMBRE=DEMO and WEBSERVICE=0.
QByteArray settingsWith(const QList<QPair<QString, QString>>& entries) {
    QByteArray text = "[GENERAL]\nCONEXIONES=" + QByteArray::number(entries.size()) + "\n";
    // Pre-incremented below, so sections are numbered from 1 and the n-th entry becomes CONEXIONn.
    int number = 0;
    for (const auto& [name, webService] : entries) {
        text += "[CONEXION" + QByteArray::number(++number) + "]\nNOMBRE=" + name.toLatin1() +
                "\nSERVER=" + DemoDatabase::dataSource().toLatin1() + "\nDATABASE=BrevaliaOne\nWS1=\nWS2=\n" +
                "WEBSERVICE=" + webService.toLatin1() + "\n";
    }
    return text;
}

// Fixture for every login test: each test starts with the demo connection entry and an empty run
// context, and uses the helpers to show, fill and submit the window.
class LoginTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        // Rewrites the demo connection entry, because some tests overwrite the settings file with
        // settingsWith.
        demo.writeDemoConnection();
        // What the login fills must come from the login, not from the fixture.
        RunContext& context = runContext();
        context.UserCode.clear();
        context.UserName.clear();
        context.ConnectionName.clear();
        context.ServerName.clear();
        context.MainConnectionString.clear();
        context.CompanyName.clear();
    }

    // Shows the login window and waits until it is the active window, so focus and key checks that
    // follow act on it; the first-paint test shows it by hand instead, to watch events before
    // activation.
    fLogin& showLogin() {
        fLogin& login = fLogin::instance();
        login.show();
        login.activateWindow();
        waitActive(&login);
        return login;
    }

    // Sets the text directly, so the window's key handling (such as lowercasing) is bypassed;
    // tests of that handling use typeText instead.
    void typeLogin(fLogin& login, const QString& user, const QString& password) {
        control<QLineEdit>(&login, QStringLiteral("tUsuario"))->setText(user);
        control<QLineEdit>(&login, QStringLiteral("tClave"))->setText(password);
    }

    void pressIngresar(fLogin& login) {
        control<QPushButton>(&login, QStringLiteral("cLogIn"))->click();
        // Lets the work queued by the click run (messages, the menu, hiding the login) before the
        // test asserts on it.
        settle();
    }

    // The main menu, once the login has created it.
    static frmMenu* findMenu() {
        // Returns the first top-level frmMenu, or null when no login has reached the menu.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<frmMenu*>(window))
                return found;
        }
        return nullptr;
    }
};

// A full successful login, checked on the commands, the connection options, the run context, the
// menu's panels and rows, and the LastLogin stamp in the database.
TEST_F(LoginTest, DemoUserReachesTheMenuInTheLaidDownOrder) {
    fLogin& login = showLogin();
    typeLogin(login, QStringLiteral("demo"), QStringLiteral("demo"));
    pressIngresar(login);

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'|').toStdString();
    // The order is fixed: validate the user, read SYSDATA, stamp LastLogin, read the version, then
    // load the menu folders; any extra, missing or reordered command fails the test.
    EXPECT_EQ(commands(),
              QStringList({LoginDemo, QStringLiteral("SELECT * FROM SYSDATA"),
                           QStringLiteral("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'"),
                           QStringLiteral("SELECT IDVER FROM SYSDATA"), MenuFolders}));
    // The login's own connection: server-side cursor, 10 seconds.
    ASSERT_FALSE(gateway.opens().isEmpty());
    // The first recorded opening is the login's own connection, so the cursor and timeout checked
    // here are the login's choice.
    EXPECT_TRUE(gateway.opens().first().serverCursor);
    EXPECT_EQ(gateway.opens().first().timeoutSeconds, 10);
    // The relative sqlite: path of the settings file, made absolute against the file's folder.
    EXPECT_EQ(gateway.opens().first().connectionString, connectionTextFor("sqlite:" + demo.databasePath()));
    EXPECT_EQ(gateway.openCount(), 0);

    const RunContext& context = runContext();
    EXPECT_EQ(context.UserCode, QStringLiteral("demo"));
    EXPECT_EQ(context.UserName, QStringLiteral("Usuario de Demostración"));
    EXPECT_EQ(context.ConnectionName, QStringLiteral("DEMO"));
    EXPECT_EQ(context.ServerName, DemoDatabase::dataSource());
    EXPECT_EQ(context.MainConnectionString, connectionTextFor("sqlite:" + demo.databasePath()));
    EXPECT_FALSE(context.MustChangePassword);
    EXPECT_EQ(context.CompanyName, QStringLiteral("Distribuidora La Económica, S.A."));

    // The menu must exist, become active and replace the login, with the program still running.
    frmMenu* shown = findMenu();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(waitActive(shown));
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(login.isVisible());
    EXPECT_FALSE(ui.programEnded());
    // Status panels 1 to 3 carry the user name, the connection name and the program version.
    EXPECT_EQ(shown->statusPanel(1), QStringLiteral("Usuario de Demostración"));
    EXPECT_EQ(shown->statusPanel(2), QStringLiteral("DEMO"));
    EXPECT_EQ(shown->statusPanel(3), QStringLiteral("1.0.0.250"));
    EXPECT_EQ(control<ReportList>(shown, QStringLiteral("lvMenu"))->rowCount(), 6);

    // The stamp must land on demo's row only; operador's LastLogin staying null shows the update
    // was limited to the logged-in user.
    EXPECT_FALSE(
        demo.sqlValue(QStringLiteral("SELECT LastLogin FROM Usuarios WHERE IdUsuario = 'demo'")).isNull());
    EXPECT_TRUE(demo.sqlValue(QStringLiteral("SELECT LastLogin FROM Usuarios WHERE IdUsuario = 'operador'"))
                    .isNull());
}

// A refused password must show the database's own reason and leave the window open with nothing
// filled in.
TEST_F(LoginTest, WrongPasswordShowsTheDatabaseTextAndKeepsTheWindow) {
    fLogin& login = showLogin();
    typeLogin(login, QStringLiteral("demo"), QStringLiteral("mala"));
    pressIngresar(login);

    // The database's own reason, whatever it says.
    RowSet answer = demo.execute(QStringLiteral(
        "Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='mala', @Modulo='Compras'"));
    ASSERT_FALSE(answer.eof());
    const QString reason = answer.text(QStringLiteral("Error"));
    ASSERT_FALSE(reason.isEmpty());
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().text, reason);
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("Error"));
    EXPECT_EQ(ui.messages().first().icon, MessageIcon::Information);

    // Only the login command was sent: nothing after the refusal reached the database.
    EXPECT_EQ(commands().size(), 1);
    EXPECT_EQ(gateway.openCount(), 0);
    EXPECT_TRUE(login.isVisible());
    EXPECT_TRUE(login.isEnabled());
    EXPECT_EQ(findMenu(), nullptr);
    EXPECT_TRUE(runContext().UserCode.isEmpty());
    EXPECT_TRUE(runContext().UserName.isEmpty());
    // The password is left as typed, so the user can correct it.
    EXPECT_EQ(control<QLineEdit>(&login, QStringLiteral("tClave"))->text(), QStringLiteral("mala"));
}

// One case of incomplete input: the user and password typed, and the single message expected.
struct MissingInput {
    const char* user;
    const char* password;
    const char* message;
};

class LoginMissingInputTest : public LoginTest, public ::testing::WithParamInterface<MissingInput> {};

// With either field empty, the login must refuse before touching the database and put focus on the
// user box.
TEST_P(LoginMissingInputTest, RefusedWithoutTheDatabaseAndFocusOnTheUser) {
    fLogin& login = showLogin();
    // Focus starts on the password box, so the final focus check proves that the login itself
    // moved focus to the user box.
    control<QLineEdit>(&login, QStringLiteral("tClave"))->setFocus();
    typeLogin(login, QString::fromUtf8(GetParam().user), QString::fromUtf8(GetParam().password));
    pressIngresar(login);

    EXPECT_EQ(ui.messageTexts(), QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("Error"));
    EXPECT_TRUE(gateway.opens().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(&login, QStringLiteral("tUsuario")));
}

// An empty user gives the user message even when the password is empty too, so the user box is
// checked first.
INSTANTIATE_TEST_SUITE_P(Cases, LoginMissingInputTest,
                         ::testing::Values(MissingInput{"", "demo", "Ingrese codigo de usuario"},
                                           MissingInput{"", "", "Ingrese codigo de usuario"},
                                           MissingInput{"demo", "", "Ingrese su contraseña"}));

// A WEBSERVICE value for the single entry, and whether the login must refuse it with "No
// implementado".
struct WebServiceCase {
    const char* value;
    bool refused;
};

class LoginWebServiceTest : public LoginTest, public ::testing::WithParamInterface<WebServiceCase> {};

TEST_P(LoginWebServiceTest, OnlyEntriesWithoutWebServiceGoToTheDatabase) {
    writeFile(demo.settingsPath(),
              settingsWith({{QStringLiteral("DEMO"), QString::fromLatin1(GetParam().value)}}));
    fLogin& login = showLogin();
    // Reloads the connection list so that the entry just written is the one in use.
    login.CargarConexiones();
    typeLogin(login, QStringLiteral("demo"), QStringLiteral("demo"));
    pressIngresar(login);

    // Values "1" and "2" are refused without opening anything; "0" and an empty value log in
    // through the database.
    if (GetParam().refused) {
        EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("No implementado")});
        EXPECT_TRUE(gateway.opens().isEmpty());
        EXPECT_TRUE(login.isVisible());
        EXPECT_TRUE(runContext().MainConnectionString.isEmpty());
    } else {
        EXPECT_TRUE(ui.messages().isEmpty());
        ASSERT_FALSE(commands().isEmpty());
        EXPECT_EQ(commands().first(), LoginDemo);
        EXPECT_FALSE(login.isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Values, LoginWebServiceTest,
                         ::testing::Values(WebServiceCase{"1", true}, WebServiceCase{"2", true},
                                           WebServiceCase{"0", false}, WebServiceCase{"", false}));

// Without a settings file the list stays empty and pressing the button only says to go to
// "Administrar Empresas".
TEST_F(LoginTest, NoConnectionIsRefusedWithAMessage) {
    QFile::remove(demo.settingsPath());
    fLogin& login = showLogin();
    EXPECT_EQ(control<DropDown>(&login, QStringLiteral("IdConexion"))->count(), 0);
    typeLogin(login, QStringLiteral("demo"), QStringLiteral("demo"));
    pressIngresar(login);

    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().first().text.contains(QStringLiteral("Administrar Empresas")));
    EXPECT_TRUE(gateway.opens().isEmpty());
    EXPECT_TRUE(login.isVisible());
}

// A settings file that cannot be read must be reported with its path and the reason, not shown as
// an empty list.
TEST_F(LoginTest, ASettingsFileTheUserCannotReadIsSaidNotShownAsEmpty) {
    // AsPlainUser() returning false ends the test here without a failure or a skip.
    if (!AsPlainUser())
        return;
    ASSERT_TRUE(QFile::setPermissions(demo.settingsPath(), QFileDevice::WriteOwner));
    // Some users read files even without read permission; for them this case cannot be produced,
    // so the test is skipped.
    if (QFile(demo.settingsPath()).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this user reads a file that grants no reading";
    fLogin& login = showLogin();
    // Read permission is given back once the window has tried to read the file, so that later
    // steps and cleanup can use it.
    QFile::setPermissions(demo.settingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    EXPECT_EQ(control<DropDown>(&login, QStringLiteral("IdConexion"))->count(), 0);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().text, "No se pudo leer el archivo de configuración " +
                                              demo.settingsPath() + ": no tiene permiso para leerlo.");
    EXPECT_TRUE(gateway.opens().isEmpty());
}

TEST_F(LoginTest, ConnectionListHoldsTheEntriesInFileOrderWithTheFirstChosen) {
    writeFile(demo.settingsPath(), settingsWith({{QStringLiteral("CENTRAL"), QStringLiteral("0")},
                                                 {QStringLiteral("PRUEBAS"), QStringLiteral("1")}}));
    fLogin& login = showLogin();
    auto* list = control<DropDown>(&login, QStringLiteral("IdConexion"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("CENTRAL"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("PRUEBAS"));
    // Row 1 is PRUEBAS; columns 1, 2 and 5 hold the server, the database and the WEBSERVICE value
    // written by settingsWith.
    EXPECT_EQ(list->column(1, 1), DemoDatabase::dataSource());
    EXPECT_EQ(list->column(1, 2), QStringLiteral("BrevaliaOne"));
    EXPECT_EQ(list->column(1, 5), QStringLiteral("1"));
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(runContext().SettingsFilePath, demo.settingsPath());
}

// The login window asks for one log-in ahead when it opens, for the entry it shows, and one more
// for each entry the user then chooses; none while it fills its own list.
TEST_F(LoginTest, LogInAheadIsAskedOnceForTheShownEntryAndNotWhileTheListFills) {
    // CENTRAL and PRUEBAS go to the database, REMOTA through a web service; the first two share
    // one server and one database, so they prepare the same connection text.
    writeFile(demo.settingsPath(), settingsWith({{QStringLiteral("CENTRAL"), QStringLiteral("0")},
                                                 {QStringLiteral("PRUEBAS"), QStringLiteral("0")},
                                                 {QStringLiteral("REMOTA"), QStringLiteral("1")}}));
    fLogin& login = showLogin();
    const QString shown = connectionTextFor("sqlite:" + demo.databasePath());
    // Exactly one prepare for entry 0 once the window is shown, although filling the list changed
    // its current entry.
    EXPECT_EQ(gateway.prepared(), QStringList{shown});
    auto* list = control<DropDown>(&login, QStringLiteral("IdConexion"));
    // Choosing PRUEBAS asks again, adding a second copy of the same text.
    list->setCurrentIndex(1);
    // An entry served through a web service logs nothing in.
    list->setCurrentIndex(2);
    EXPECT_EQ(gateway.prepared(), QStringList({shown, shown}));
    // Preparing is not opening: no connection was opened.
    EXPECT_TRUE(gateway.opens().isEmpty());
}

// The log-in ahead starts the database's thread: the window is painted first.
TEST_F(LoginTest, LogInAheadIsAskedOnlyAfterTheWindowsFirstPaint) {
    // Event filter that notes how many prepares had been asked when the first paint reached the
    // window; paints++ == 0 is true only for that first paint.
    class PaintWatch : public QObject {
    public:
        explicit PaintWatch(const RecordingBackend& gateway) : m_gateway(gateway) {}
        int paints = 0;
        qsizetype askedAtFirstPaint = -1;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && paints++ == 0)
                askedAtFirstPaint = m_gateway.prepared().size();
            return QObject::eventFilter(watched, event);
        }

    private:
        const RecordingBackend& m_gateway;
    } watch(gateway);
    fLogin& login = fLogin::instance();
    login.installEventFilter(&watch);
    login.show();
    // Showing alone has not asked yet: the request comes later from the event loop.
    EXPECT_TRUE(gateway.prepared().isEmpty());
    login.activateWindow();
    waitActive(&login);
    // Waits until the request arrives, then checks that at the first paint none had been made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gateway.prepared().isEmpty(); }));
    login.removeEventFilter(&watch);
    EXPECT_GE(watch.paints, 1);
    EXPECT_EQ(watch.askedAtFirstPaint, 0);
    EXPECT_EQ(gateway.prepared(), QStringList{connectionTextFor("sqlite:" + demo.databasePath())});
}

// A log-in ahead is the program's own errand, not a command of the user's: while the database's
// thread is still asking for it, what the user types reaches the window.
TEST_F(LoginTest, TypingWhileTheLogInAheadIsAskedReachesTheWindow) {
    // Backend that connects through the default backend but blocks in prepare. It fulfils asked as
    // it enters, waits for release, and then sets returned, so the test can act while a prepare is
    // in progress.
    class HeldPrepare final : public DbBackend {
    public:
        std::unique_ptr<DbConnection> connect(const ConnectionOptions& options, QString* error) override {
            return defaultBackend().connect(options, error);
        }
        // Held until the test lets it go, or for two seconds at most.
        void prepare(const ConnectionOptions&) override {
            asked.set_value();
            // The wait is bounded, so a test that fails before releasing does not keep the
            // database thread blocked forever.
            release.get_future().wait_for(std::chrono::seconds(2));
            returned = true;
        }
        std::promise<void> asked;
        std::promise<void> release;
        std::atomic<bool> returned{false};
    } held;
    const std::future<void> asked = held.asked.get_future();
    gateway.setPassThrough(&held);
    fLogin& login = showLogin();
    // Up to five seconds for the prepare to begin; the window must already be up by then.
    ASSERT_EQ(asked.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The prepare is still blocked while showLogin has returned, so showing the window did not
    // wait for it.
    ASSERT_FALSE(held.returned) << "the window waited for the log-in ahead";

    auto* user = control<QLineEdit>(&login, QStringLiteral("tUsuario"));
    user->setFocus();
    QTest::keyClicks(user, QStringLiteral("demo"));
    EXPECT_EQ(user->text(), QStringLiteral("demo"));
    EXPECT_TRUE(login.isEnabled());

    // Releases the held prepare before routing the gateway back to the default backend, so later
    // tests are not held.
    held.release.set_value();
    EXPECT_EQ(gateway.prepared().size(), 1);
    gateway.setPassThrough(&defaultBackend());
}

// A relative sqlite: path must resolve beside the settings file even when the program runs from
// another folder.
TEST_F(LoginTest, RelativeSqlitePathIsTakenBesideTheSettingsFileNotTheProgram) {
    // The program runs from a folder of its own; DESPACHOS_INI names the settings beside the database.
    QTemporaryDir programFolder;
    // An empty temporary folder stands in as the program folder.
    runContext().ProgramFolder = programFolder.path();
    fLogin& login = showLogin();
    typeLogin(login, QStringLiteral("demo"), QStringLiteral("demo"));
    pressIngresar(login);

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'|').toStdString();
    const frmMenu* menu = findMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(runContext().MainConnectionString, connectionTextFor("sqlite:" + demo.databasePath()));
    EXPECT_EQ(runContext().ServerName, DemoDatabase::dataSource());
    // The program folder is still empty, so nothing was created relative to it, such as a new
    // database file.
    EXPECT_TRUE(QDir(programFolder.path()).isEmpty());
}

// typeText goes through key events, so the window's handling applies: capitals become small
// letters, both boxes stop at 20 characters, and the password shows one star per character ("demo"
// gives "****").
TEST_F(LoginTest, TypedCapitalsBecomeSmallLetters) {
    fLogin& login = showLogin();
    auto* user = control<QLineEdit>(&login, QStringLiteral("tUsuario"));
    auto* password = control<QLineEdit>(&login, QStringLiteral("tClave"));
    typeText(user, QStringLiteral("DeMo"));
    typeText(password, QStringLiteral("DEMO"));
    EXPECT_EQ(user->text(), QStringLiteral("demo"));
    EXPECT_EQ(password->text(), QStringLiteral("demo"));
    EXPECT_EQ(user->maxLength(), 20);
    EXPECT_EQ(password->maxLength(), 20);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->displayText(), QStringLiteral("****"));
}

// Traced from the user box: Enter moves to the password box, Escape moves back, Enter returns to
// the password box, and after typing Enter moves to the connection list and then to the log-in
// button.
TEST_F(LoginTest, EnterWalksTheControlsAndSpaceLogsIn) {
    fLogin& login = showLogin();
    auto* user = control<QLineEdit>(&login, QStringLiteral("tUsuario"));
    user->setFocus();
    settle();
    typeText(user, QStringLiteral("demo"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(&login, QStringLiteral("tClave")));
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), user);
    pressKey(Qt::Key_Return);
    typeText(QApplication::focusWidget(), QStringLiteral("demo"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), control<DropDown>(&login, QStringLiteral("IdConexion")));
    pressKey(Qt::Key_Return);
    auto* logIn = control<QPushButton>(&login, QStringLiteral("cLogIn"));
    EXPECT_EQ(QApplication::focusWidget(), logIn);
    // Enter never presses a button here: it walks on, wraps round to the first box and back.
    QList<QWidget*> walked;
    // At most 12 presses, so a walk that never returns to the button ends instead of looping; the
    // loop stops at the first press that lands back on the button.
    for (int step = 0; step < 12 && (walked.isEmpty() || QApplication::focusWidget() != logIn); ++step) {
        pressKey(Qt::Key_Return);
        walked.append(QApplication::focusWidget());
    }
    EXPECT_TRUE(walked.contains(user));
    EXPECT_EQ(QApplication::focusWidget(), logIn);
    // None of the Enter presses sent a command.
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_TRUE(login.isVisible());
    // Space on the focused button clicks it, which starts the login.
    pressKey(Qt::Key_Space);

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'|').toStdString();
    ASSERT_FALSE(commands().isEmpty());
    EXPECT_EQ(commands().first(), LoginDemo);
    EXPECT_NE(findMenu(), nullptr);
    EXPECT_FALSE(login.isVisible());
}

// A user flagged for a password change still reaches the menu, with MustChangePassword set in the
// run context.
TEST_F(LoginTest, ResetPasswordUserReachesTheMenuWithTheFlagSet) {
    fLogin& login = showLogin();
    typeLogin(login, QStringLiteral("nuevo"), QStringLiteral("nuevo"));
    pressIngresar(login);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(runContext().MustChangePassword);
    ASSERT_NE(findMenu(), nullptr);
    EXPECT_TRUE(findMenu()->isVisible());
}

// Regional values that differ from the ones the login expects must end the program after SYSDATA
// is read and before LastLogin is stamped.
TEST_F(LoginTest, ChangedRegionalSettingsEndTheProgramBeforeTheStamp) {
    // Set by an earlier login, then changed behind the program's back.
    IniRegionalSettings(demo.regionalSettingsPath())
        .write({{QStringLiteral("sDate"), QStringLiteral("/")}}, nullptr);
    fLogin& login = showLogin();
    typeLogin(login, QStringLiteral("demo"), QStringLiteral("demo"));
    pressIngresar(login);

    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral(
                  "Se ha reconfigurado las opciones de fecha e idioma, debe ingresar nuevamente")});
    EXPECT_TRUE(ui.programEnded());
    // Only the first two commands were sent; demo's LastLogin staying null confirms the stamp was
    // never written.
    EXPECT_EQ(commands(), QStringList({LoginDemo, QStringLiteral("SELECT * FROM SYSDATA")}));
    EXPECT_EQ(findMenu(), nullptr);
    EXPECT_TRUE(
        demo.sqlValue(QStringLiteral("SELECT LastLogin FROM Usuarios WHERE IdUsuario = 'demo'")).isNull());
}

TEST_F(LoginTest, NewerVersionStartsTheUpdaterAndNeverShowsTheMenu) {
    demo.sqlExec(QStringLiteral("UPDATE SYSDATA SET IDVER = '1.0.0.251'"));
    writeFile(demo.settingsPath(), settingsWith({{QStringLiteral("CENTRAL"), QStringLiteral("0")},
                                                 {QStringLiteral("PRUEBAS"), QStringLiteral("0")}}));
    fLogin& login = showLogin();
    // Picks PRUEBAS, which appears as "/c" "1" in the updater's arguments.
    control<DropDown>(&login, QStringLiteral("IdConexion"))->setCurrentIndex(1);
    typeLogin(login, QStringLiteral("demo"), QStringLiteral("demo"));
    pressIngresar(login);

    ASSERT_EQ(ui.processes().size(), 1);
    EXPECT_TRUE(ui.processes().first().program.endsWith(QStringLiteral("Updora")));
    EXPECT_EQ(
        ui.processes().first().arguments,
        QStringList({QStringLiteral("/s"), DemoDatabase::dataSource(), QStringLiteral("/m"),
                     QStringLiteral("6"), QStringLiteral("/u"), QStringLiteral("demo"), QStringLiteral("/p"),
                     QStringLiteral("demo"), QStringLiteral("/c"), QStringLiteral("1")}));
    EXPECT_TRUE(ui.programEnded());
    EXPECT_EQ(findMenu(), nullptr);
}

// Salir ends the program without opening any connection.
TEST_F(LoginTest, SalirEndsTheProgram) {
    fLogin& login = showLogin();
    control<QPushButton>(&login, QStringLiteral("cSalir"))->click();
    EXPECT_TRUE(ui.programEnded());
    EXPECT_TRUE(gateway.opens().isEmpty());
}

// Fixture for logins driven from the command line instead of the keyboard.
class AutoLoginTest : public LoginTest {
protected:
    // Builds and parses a command line before the window is shown; autoLogin("demo", "demo", "1")
    // gives "-u demo -p demo -c 1".
    void autoLogin(const QString& user, const QString& password, const QString& connection) {
        ReadCommandLine(QStringLiteral("-u ") + user + QStringLiteral(" -p ") + password +
                            QStringLiteral(" -c ") + connection,
                        runContext());
    }

    // A login given its user on the command line logs in as it is shown and hides itself: what
    // comes up is the menu.
    fLogin& showLoginThatLogsIn() {
        fLogin& login = fLogin::instance();
        login.show();
        // Waits until the menu exists and holds activation, which proves the login ran on showing.
        EXPECT_TRUE(QTest::qWaitFor([] { return findMenu() && QApplication::activeWindow() == findMenu(); }));
        settle();
        return login;
    }
};

// "-c 1" picks the second entry, so the run context names PRUEBAS.
TEST_F(AutoLoginTest, CommandLineLogsInWithoutTyping) {
    writeFile(demo.settingsPath(), settingsWith({{QStringLiteral("CENTRAL"), QStringLiteral("0")},
                                                 {QStringLiteral("PRUEBAS"), QStringLiteral("0")}}));
    autoLogin(QStringLiteral("demo"), QStringLiteral("demo"), QStringLiteral("1"));
    fLogin& login = showLoginThatLogsIn();

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'|').toStdString();
    ASSERT_FALSE(commands().isEmpty());
    EXPECT_EQ(commands().first(), LoginDemo);
    EXPECT_EQ(runContext().ConnectionName, QStringLiteral("PRUEBAS"));
    EXPECT_FALSE(login.isVisible());
    ASSERT_NE(findMenu(), nullptr);
    EXPECT_TRUE(findMenu()->isVisible());
}

// A user who never started the program (a new home folder; a new user of a workstation whose
// administrator keeps the connections in a file of the system): the first login sets the
// regional values without a word and opens the menu.
TEST_F(AutoLoginTest, NewUsersFirstLoginReachesTheMenu) {
    const QString regional = demo.regionalSettingsPath();
    // Removes the regional settings file so the login meets none, as on a new user's first run.
    QFile::remove(regional);
    autoLogin(QStringLiteral("demo"), QStringLiteral("demo"), QStringLiteral("0"));
    showLoginThatLogsIn();

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(ui.programEnded());
    ASSERT_NE(findMenu(), nullptr);
    EXPECT_TRUE(findMenu()->isVisible());
    EXPECT_EQ(commands(),
              QStringList({LoginDemo, QStringLiteral("SELECT * FROM SYSDATA"),
                           QStringLiteral("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'"),
                           QStringLiteral("SELECT IDVER FROM SYSDATA"), MenuFolders}));
    IniRegionalSettings written(regional);
    // Each required regional value must now be in the file, exactly as required.
    for (const auto& [name, value] : RequiredRegionalSettings())
        EXPECT_EQ(written.read(name), value) << qPrintable(name);
}

// Position 7 with only two entries keeps the list on its first entry, CENTRAL, and the login still
// goes ahead.
TEST_F(AutoLoginTest, PositionOutsideTheListKeepsTheFirstEntry) {
    writeFile(demo.settingsPath(), settingsWith({{QStringLiteral("CENTRAL"), QStringLiteral("0")},
                                                 {QStringLiteral("PRUEBAS"), QStringLiteral("0")}}));
    autoLogin(QStringLiteral("demo"), QStringLiteral("demo"), QStringLiteral("7"));
    showLoginThatLogsIn();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(runContext().ConnectionName, QStringLiteral("CENTRAL"));
}

// A refused command-line login is shown once; it is tried again, with a second message and a
// second command, when the window becomes active after the catalogue closes.
TEST_F(AutoLoginTest, WrongPasswordIsShownOnceAndRetriedWhenTheWindowComesBack) {
    autoLogin(QStringLiteral("demo"), QStringLiteral("Mala"), QStringLiteral("0"));
    fLogin& login = showLogin();
    settle();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(commands().size(), 1);
    // The password arrives as given: the key rule does not apply to it.
    EXPECT_EQ(
        commands().first(),
        QStringLiteral(
            "Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='Mala', @Modulo='Compras'"));
    EXPECT_TRUE(login.isVisible());

    // The connection catalogue opens and closes: the login becomes active again and retries.
    control<QPushButton>(&login, QStringLiteral("cEmpresas"))->click();
    frmCat_Conexiones& catalogue = frmCat_Conexiones::instance();
    ASSERT_TRUE(waitActive(&catalogue));
    // While the catalogue is open the login is disabled and is not retried.
    EXPECT_FALSE(login.isEnabled());
    EXPECT_EQ(ui.messages().size(), 1);
    catalogue.close();
    ASSERT_TRUE(waitActive(&login));
    settle();
    EXPECT_EQ(ui.messages().size(), 2);
    EXPECT_EQ(commands().size(), 2);
    EXPECT_TRUE(login.isEnabled());
    EXPECT_TRUE(login.isVisible());
}

// A message box as it came up: what it said, the window it opened over and whether that window
// was on screen then.
struct ShownBox {
    QString title;
    QString text;
    // The top-level window of the box's parent, or null for a box without a parent.
    QWidget* over = nullptr;
    bool overOnScreen = false;
    bool wholeOnScreen = false;
};

// Watches the application's message boxes, notes each as it comes up and answers it with Enter
// once the window system shows it, as the user at the keyboard does.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer() { qApp->installEventFilter(this); }
    ~BoxAnswerer() override { qApp->removeEventFilter(this); }

    QList<ShownBox> boxes;
    int answered = 0;

protected:
    // Notes a QMessageBox when it is shown, then answers it once its native window reports being
    // exposed; the window handle is the key because Expose is delivered to the QWindow.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                note(box);
        } else if (event->type() == QEvent::Expose && m_waiting.contains(watched)) {
            if (static_cast<QWindow*>(watched)->isExposed())
                answer(m_waiting.take(watched));
        }
        return false;
    }

private:
    // The window handle is taken at Show time and used as the key that the later Expose event is
    // matched against.
    void note(QMessageBox* box) {
        ShownBox shown{box->windowTitle(), box->text()};
        shown.over = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        const QWindow* overHandle = shown.over ? shown.over->windowHandle() : nullptr;
        shown.overOnScreen = overHandle && overHandle->isExposed();
        boxes.append(shown);
        m_waiting.insert(box->windowHandle(), box);
    }

    // The QPointer is null when the box was deleted before its window was exposed, and then
    // nothing is answered. boxes.last() is the box being answered as long as boxes come up one at
    // a time.
    void answer(const QPointer<QMessageBox>& box) {
        if (!box)
            return;
        const QScreen* screen = box->screen();
        boxes.last().wholeOnScreen = screen && screen->availableGeometry().contains(box->frameGeometry());
        // Deferred to the event loop with the box as context, so the key press happens after the
        // expose has been handled and is dropped if the box is deleted first.
        QTimer::singleShot(0, box, [this, box] {
            QWidget* focus = box->focusWidget();
            // Enter goes to the box's focused widget, or to the box when none has focus.
            QTest::keyClick(focus ? focus : box.data(), Qt::Key_Return);
            ++answered;
        });
    }

    // Boxes noted but not yet exposed; take() removes each one, so every box is answered once.
    QHash<QObject*, QPointer<QMessageBox>> m_waiting;
};

// Runs of the program one after the other on one workstation, with real message boxes answered
// from the keyboard.
class ProgramRunsTest : public AutoLoginTest {
protected:
    // Swaps in the real widget UI so that message boxes are real; TearDown restores the recording
    // UI before the base teardown runs.
    void SetUp() override {
        AutoLoginTest::SetUp();
        setUi(&widgets);
    }
    void TearDown() override {
        setUi(&ui);
        AutoLoginTest::TearDown();
    }

    // The program ends: its windows go, with all they knew.
    static void endRun() {
        deleteWindows();
        setProgramEnding(false);
    }

    // A login that reaches the menu, ended there.
    void runToTheMenu() {
        autoLogin(QStringLiteral("demo"), QStringLiteral("demo"), QStringLiteral("0"));
        fLogin::instance().show();
        EXPECT_TRUE(QTest::qWaitFor([] { return findMenu() && findMenu()->isVisible(); }));
        endRun();
    }

    // A login on a workstation whose regional settings were changed: the notice, then the end.
    void runEndedByTheRegionalNotice() {
        // Writes a regional value that differs from the required one, so the next login shows the
        // notice and ends the program.
        QString error;
        ASSERT_TRUE(IniRegionalSettings(demo.regionalSettingsPath())
                        .write({{QStringLiteral("sShortDate"), QStringLiteral("dd/MM/yyyy")}}, &error))
            << error.toStdString();
        autoLogin(QStringLiteral("demo"), QStringLiteral("demo"), QStringLiteral("0"));
        fLogin::instance().show();
        EXPECT_TRUE(QTest::qWaitFor([] { return programEnding(); }));
        endRun();
    }

    // The regional notice, then the refusal over the login window on screen.
    void expectRefusalOverTheLogin(const fLogin& login) const {
        // Two boxes per round: the regional notice from the previous run, then the refusal of the
        // wrong password, which must open over the login while the login is on screen and lie
        // wholly within the screen.
        ASSERT_EQ(user.boxes.size(), 2);
        EXPECT_EQ(user.boxes.first().title, QStringLiteral("Internacional"));
        const ShownBox& refusal = user.boxes.last();
        EXPECT_EQ(refusal.title, QStringLiteral("Error"));
        EXPECT_EQ(refusal.text, QStringLiteral("Contraseña incorrecta"));
        EXPECT_EQ(refusal.over, &login);
        EXPECT_TRUE(refusal.overOnScreen);
        EXPECT_TRUE(refusal.wholeOnScreen);
    }

    // The login stays, waiting for the user; nothing else has happened.
    static void expectLoginWaiting(const fLogin& login) {
        EXPECT_TRUE(login.isVisible());
        EXPECT_TRUE(login.isEnabled());
        EXPECT_EQ(findMenu(), nullptr);
        EXPECT_FALSE(programEnding());
    }

    WidgetUi widgets;
    BoxAnswerer user;
};

// A refusal of the command line's login opens over the login window, once that window is on
// screen, whatever ran before it: here the two runs that came before it on a workstation, round
// after round, so that what one round leaves behind meets the next.
TEST_F(ProgramRunsTest, RefusalOpensOverTheLoginWhateverRanBefore) {
    // Five rounds, so that whatever one round leaves behind (windows, event filters, flags) meets
    // the next; the notes and the answer count are reset at the start of each round.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        user.boxes.clear();
        user.answered = 0;
        runToTheMenu();
        runEndedByTheRegionalNotice();

        autoLogin(QStringLiteral("demo"), QStringLiteral("nothere"), QStringLiteral("0"));
        fLogin& login = fLogin::instance();
        login.show();
        // Two answers: the regional notice, then the refusal.
        ASSERT_TRUE(QTest::qWaitFor([this] { return user.answered == 2; }));
        settle();

        expectRefusalOverTheLogin(login);
        expectLoginWaiting(login);
        endRun();
    }
}

} // namespace
} // namespace despachos::test
