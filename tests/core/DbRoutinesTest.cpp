/*
 * Tests CheckPermission, ExecCommand and ServerNow against a recording gateway and a scripted UI.
 * The gateway answers or fails scripted commands and logs opens, commands and closes, and the UI
 * records each message shown. The fixture saves the process-wide run context and points the main
 * connection at SRV01, then closes the database and restores the context afterwards. The last two
 * suites run the same routines against DemoDatabase instead of scripted answers.
 */
#include "core/DbRoutines.h"

#include "DemoDatabase.h"
#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace despachos;
using namespace despachos::test;

namespace {

// The text shown when nuvPermisos refuses an option.
const QString Refusal =
    QStringLiteral("NO POSEE ACCESO A ESTA OPCION, CONSULTE CON EL ADMINISTRADOR DEL SISTEMA");

class DbRoutinesTest : public ::testing::Test {
protected:
    // The run context is global, so it is copied here and put back in TearDown, keeping each
    // test's connection string from reaching the next.
    void SetUp() override {
        m_saved = runContext();
        runContext().MainConnectionString = connectionTextFor(QStringLiteral("SRV01"));
    }
    void TearDown() override {
        // Closes the main connection in case a test left it open, before the context it was opened
        // from is restored.
        db().CloseDb();
        runContext() = m_saved;
    }
    // Scripts nuvPermisos to answer one row whose ERROR column holds flag. It is keyed by the
    // command's leading text, which the full calls with parameters still match.
    void permission(const QVariant& flag) {
        m_db.answer(QStringLiteral("Exec nuvPermisos"), {QStringLiteral("ERROR")}, {{flag}});
    }

    RunContext m_saved;
    ScopedScriptedUi m_ui;
    ScopedRecordingGateway m_db;
};

// Single quotes in the user and the special value are doubled, and an empty special value becomes
// ''. Each call opens its own connection with a client cursor and no time-out, and closes it, so
// none stays open. An allowed option shows nothing.
TEST_F(DbRoutinesTest, PermissionCallIsComposedExactly) {
    permission(1);
    EXPECT_TRUE(CheckPermission(QStringLiteral("DM1"), QStringLiteral("demo"), false, QString()));
    EXPECT_TRUE(
        CheckPermission(QStringLiteral("DO0"), QStringLiteral("o'brien"), true, QStringLiteral("X'1")));
    EXPECT_EQ(m_db.commandTexts(),
              QStringList(
                  {QStringLiteral("Exec nuvPermisos @USUARIO='demo', @IDMENU='DM1', @Especial=''"),
                   QStringLiteral("Exec nuvPermisos @USUARIO='o''brien', @IDMENU='DO0', @Especial='X''1'")}));
    ASSERT_EQ(m_db.opens().size(), 2);
    EXPECT_FALSE(m_db.opens().first().serverCursor);
    EXPECT_EQ(m_db.opens().first().timeoutSeconds, 0);
    EXPECT_EQ(m_db.openCount(), 0);
    EXPECT_TRUE(m_ui.messages().isEmpty());
}

// The log shows that ExecCommand opens the main connection, runs exactly the text given and closes
// again.
TEST_F(DbRoutinesTest, ExecCommandRunsOneCommandOnAConnectionOfItsOwn) {
    EXPECT_TRUE(ExecCommand(QStringLiteral("Exec nuvSetDespachos @OPCION='E', @USUARIO='demo', @NUMERO=7")));
    EXPECT_EQ(m_db.log(), QStringList({QStringLiteral("open main"),
                                       QStringLiteral("exec main Exec nuvSetDespachos @OPCION='E', "
                                                      "@USUARIO='demo', @NUMERO=7"),
                                       QStringLiteral("close main")}));
    EXPECT_TRUE(m_ui.messages().isEmpty());
}

// A failing command shows the server's message and still closes. A failed open shows its own
// message and sends nothing, so only the first command reaches the log.
TEST_F(DbRoutinesTest, ExecCommandTellsARefusalAndAClosedServerAndClosesTheConnection) {
    m_db.failCommand(QStringLiteral("Exec nuvSetDespachos"), QStringLiteral("El despacho 7 no existe."));
    EXPECT_FALSE(ExecCommand(QStringLiteral("Exec nuvSetDespachos @OPCION='E', @NUMERO=7")));
    EXPECT_EQ(m_db.openCount(), 0);
    m_db.failNextOpen(QStringLiteral("Servidor no disponible"));
    EXPECT_FALSE(ExecCommand(QStringLiteral("Exec nuvSetDespachos @OPCION='E', @NUMERO=7")));
    EXPECT_EQ(m_ui.messageTexts(), QStringList({QStringLiteral("El despacho 7 no existe."),
                                                QStringLiteral("Servidor no disponible")}));
    EXPECT_EQ(m_db.commandTexts().size(), 1);
}

// flag is the ERROR value answered, silent is passed to CheckPermission, and allowed and message
// are the expected result and whether the refusal is shown.
struct PermissionCase {
    QVariant flag;
    bool silent;
    bool allowed;
    bool message;
};

// Names each parameter case by its flag in the test output.
void PrintTo(const PermissionCase& c, std::ostream* os) {
    *os << "ERROR=" << qPrintable(c.flag.toString()) << (c.silent ? " silent" : "");
}

class PermissionAnswers : public DbRoutinesTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(PermissionAnswers, ZeroRefusesAndTellsUnlessSilent) {
    const PermissionCase c = GetParam();
    permission(c.flag);
    EXPECT_EQ(CheckPermission(QStringLiteral("DI0"), QStringLiteral("operador"), c.silent, QString()),
              c.allowed);
    ASSERT_EQ(m_ui.messages().size(), c.message ? 1 : 0);
    if (c.message) {
        EXPECT_EQ(m_ui.messages().first().text, Refusal);
        EXPECT_EQ(m_ui.messages().first().title, QStringLiteral("ERROR"));
        EXPECT_EQ(m_ui.messages().first().icon, MessageIcon::Information);
        EXPECT_EQ(m_ui.messages().first().buttons, MessageButtons::Ok);
    }
}

// 0 and a null value refuse, and silent hides the refusal message. 1, -1 and the text "1" all
// allow.
INSTANTIATE_TEST_SUITE_P(DbRoutines, PermissionAnswers,
                         ::testing::Values(PermissionCase{0, false, false, true},
                                           PermissionCase{0, true, false, false},
                                           PermissionCase{1, false, true, false},
                                           PermissionCase{-1, false, true, false},
                                           PermissionCase{QStringLiteral("1"), false, true, false},
                                           PermissionCase{QVariant(), false, false, true}));

// An answer with no row counts as a refusal and shows the same message as ERROR=0.
TEST_F(DbRoutinesTest, NoAnswerRowIsARefusal) {
    m_db.answer(QStringLiteral("Exec nuvPermisos"), {QStringLiteral("ERROR")}, {});
    EXPECT_FALSE(CheckPermission(QStringLiteral("DM1"), QStringLiteral("demo"), false, QString()));
    EXPECT_EQ(m_ui.messageTexts(), QStringList({Refusal}));
}

// A database failure shows the database's own message instead of the refusal, even when silent.
// The connection is closed after a failed command and after a failed open.
TEST_F(DbRoutinesTest, DatabaseFailureAnswersNoWithoutTheRefusalMessage) {
    m_db.failCommand(QStringLiteral("Exec nuvPermisos"),
                     QStringLiteral("Could not find stored procedure 'nuvPermisos'."));
    EXPECT_FALSE(CheckPermission(QStringLiteral("DM1"), QStringLiteral("demo"), false, QString()));
    EXPECT_EQ(m_ui.messageTexts(),
              QStringList({QStringLiteral("Could not find stored procedure 'nuvPermisos'.")}));
    m_ui.clear();
    m_db.failNextOpen(QStringLiteral("Unable to connect"));
    EXPECT_FALSE(CheckPermission(QStringLiteral("DM1"), QStringLiteral("demo"), true, QString()));
    EXPECT_EQ(m_ui.messageTexts(), QStringList({QStringLiteral("Unable to connect")}));
    EXPECT_EQ(m_db.openCount(), 0);
}

// ServerNow takes FECHA from the first row of the GETDATE query and closes its connection
// afterwards.
TEST_F(DbRoutinesTest, ServerNowReadsFecha) {
    const QDateTime server(QDate(2021, 3, 5), QTime(14, 5, 9));
    m_db.answer(QStringLiteral("SELECT GETDATE() AS FECHA"), {QStringLiteral("FECHA")}, {{server}});
    EXPECT_EQ(ServerNow(), server);
    EXPECT_EQ(m_db.commandTexts(), QStringList({QStringLiteral("SELECT GETDATE() AS FECHA")}));
    EXPECT_EQ(m_db.openCount(), 0);
}

// When the server can't be reached the error is still shown, and the result is the workstation's
// current time, so it is valid and not earlier than before the call.
TEST_F(DbRoutinesTest, ServerNowFallsBackToTheWorkstationClockAfterTheError) {
    m_db.failNextOpen(QStringLiteral("Unable to connect"));
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = ServerNow();
    EXPECT_TRUE(now.isValid());
    EXPECT_GE(now, before);
    EXPECT_EQ(m_ui.messageTexts(), QStringList({QStringLiteral("Unable to connect")}));
}

// The demo users: demo holds every option, operador lacks "DI0" and "DO0".
struct DemoPermission {
    const char* user;
    const char* option;
    bool allowed;
};

class DemoPermissions : public ::testing::TestWithParam<DemoPermission> {};

// Silent is true, so a refusal shows no message. "nadie" is a user the demo data doesn't hold and
// is refused.
TEST_P(DemoPermissions, AnswerAsTheDemoCompanyIsSetUp) {
    DemoDatabase demo;
    ScopedScriptedUi ui;
    const DemoPermission c = GetParam();
    EXPECT_EQ(CheckPermission(QString::fromLatin1(c.option), QString::fromLatin1(c.user), true, QString()),
              c.allowed);
    EXPECT_TRUE(ui.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    DbRoutines, DemoPermissions,
    ::testing::Values(DemoPermission{"demo", "DM1", true}, DemoPermission{"demo", "DI0", true},
                      DemoPermission{"demo", "DO0", true}, DemoPermission{"operador", "DI0", false},
                      DemoPermission{"operador", "DO0", false}, DemoPermission{"nadie", "DM1", false}));

// The demo database's clock must be within five seconds of the workstation's on either side, and
// reading it shows no message.
TEST(DbRoutinesDemo, ServerNowIsTheDatabaseClock) {
    DemoDatabase demo;
    ScopedScriptedUi ui;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    const QDateTime now = ServerNow();
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime().addSecs(5));
}

} // namespace
