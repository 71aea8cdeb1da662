/*
 * Drives VersionCheck against a recording gateway and a scripted UI. The fixture fills the run
 * context, and each test scripts the answer to the single version query. The assertions then read
 * back the commands, the connection opens, the messages and the processes the UI was asked to
 * start. When the server's IDVER text sorts after the program's version, the check starts the
 * updater minimised, ends the program and returns false. When the check cannot connect or query,
 * it shows the error and returns false without ending the program. Otherwise it returns true.
 */
#include "core/VersionCheck.h"

#include "DemoDatabase.h"
#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "core/StartUp.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace despachos;
using namespace despachos::test;

namespace {

const QString VersionQuery = QStringLiteral("SELECT IDVER FROM SYSDATA");

class VersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied before any field changes, so TearDown can put back the whole context that later
        // tests expect.
        m_saved = runContext();
        RunContext& context = runContext();
        context.ProgramVersion = QStringLiteral("1.0.0.250");
        context.ProgramFolder = QStringLiteral("/opt/despachos");
        // The padded name is what the updater test expects to arrive trimmed, as SRV01.
        context.ServerName = QStringLiteral(" SRV01 ");
        context.MainConnectionString = connectionTextFor(QStringLiteral(" SRV01 "));
        context.UserCode = QStringLiteral("usr01");
    }
    void TearDown() override {
        // Closes the connection before the context it was opened under is restored.
        db().CloseDb();
        runContext() = m_saved;
    }
    // Scripts a one-row, one-column answer for the version query; an invalid QVariant gives a NULL
    // IDVER.
    void serverVersion(const QVariant& idver) {
        m_db.answer(VersionQuery, {QStringLiteral("IDVER")}, {{idver}});
    }

    RunContext m_saved;
    ScopedScriptedUi m_ui;
    ScopedRecordingGateway m_db;
};

struct VersionCase {
    const char* idver;
    bool update;
};

class ServerVersions : public VersionCheckTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ServerVersions, UpdateOnlyWhenTheServerTextSortsAfterOurs) {
    serverVersion(QString::fromLatin1(GetParam().idver));
    const bool goOn = VersionCheck(QStringLiteral("usr01"), QStringLiteral("Secreto"), 0);
    EXPECT_EQ(goOn, !GetParam().update);
    EXPECT_EQ(m_ui.programEnded(), GetParam().update);
    EXPECT_EQ(m_ui.processes().size(), GetParam().update ? 1 : 0);
    EXPECT_EQ(m_db.commandTexts(), QStringList({VersionQuery}));
    // Whatever the outcome, there is exactly one open, with no server cursor and a zero timeout,
    // and openCount ends at zero.
    ASSERT_EQ(m_db.opens().size(), 1);
    EXPECT_FALSE(m_db.opens().first().serverCursor);
    EXPECT_EQ(m_db.opens().first().timeoutSeconds, 0);
    EXPECT_EQ(m_db.openCount(), 0);
    EXPECT_TRUE(m_ui.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(VersionCheck, ServerVersions,
                         ::testing::Values(VersionCase{"1.0.0.250", false}, VersionCase{"1.0.0.251", true},
                                           VersionCase{"1.0.0.1000", false}, VersionCase{"1.0.0.99", true},
                                           VersionCase{"1.0.0.25", false}, VersionCase{"", false}));

TEST_F(VersionCheckTest, UpdaterGetsTheLoginDataMinimised) {
    serverVersion(QStringLiteral("1.0.0.251"));
    // The password reaches the updater with its quote untouched, the server name arrives trimmed,
    // and the last argument of VersionCheck becomes the value after /c.
    EXPECT_FALSE(VersionCheck(QStringLiteral("usr01"), QStringLiteral("Clave'9"), 2));
    ASSERT_EQ(m_ui.processes().size(), 1);
    const RecordedProcess& updater = m_ui.processes().first();
    EXPECT_EQ(updater.program, QDir::toNativeSeparators(QStringLiteral("/opt/despachos/Updora")));
    EXPECT_EQ(
        updater.arguments,
        QStringList({QStringLiteral("/s"), QStringLiteral("SRV01"), QStringLiteral("/m"), QStringLiteral("6"),
                     QStringLiteral("/u"), QStringLiteral("usr01"), QStringLiteral("/p"),
                     QStringLiteral("Clave'9"), QStringLiteral("/c"), QStringLiteral("2")}));
    EXPECT_TRUE(updater.minimized);
    EXPECT_TRUE(m_ui.programEnded());
}

TEST_F(VersionCheckTest, UpdaterThatCannotStartIsToldThenTheProgramEnds) {
    serverVersion(QStringLiteral("1.0.0.251"));
    // The scripted UI reports that the process could not be started.
    m_ui.setProcessStarts(false);
    EXPECT_FALSE(VersionCheck(QStringLiteral("usr01"), QStringLiteral("x"), 0));
    ASSERT_EQ(m_ui.messages().size(), 1);
    EXPECT_EQ(m_ui.messages().first().title, QStringLiteral("Error"));
    EXPECT_EQ(m_ui.messages().first().icon, MessageIcon::Information);
    EXPECT_TRUE(m_ui.messages().first().text.contains(QStringLiteral("No se pudo iniciar el actualizador")));
    EXPECT_TRUE(m_ui.messages().first().text.contains(
        QDir::toNativeSeparators(QStringLiteral("/opt/despachos/Updora"))));
    EXPECT_TRUE(m_ui.programEnded());
}

TEST_F(VersionCheckTest, NullVersionOrNoCompanyRowGoesOn) {
    // Both a NULL IDVER and an answer with no rows let the login go on.
    serverVersion(QVariant());
    EXPECT_TRUE(VersionCheck(QStringLiteral("usr01"), QStringLiteral("x"), 0));
    m_db.answer(VersionQuery, {QStringLiteral("IDVER")}, {});
    EXPECT_TRUE(VersionCheck(QStringLiteral("usr01"), QStringLiteral("x"), 0));
    EXPECT_FALSE(m_ui.programEnded());
    EXPECT_TRUE(m_ui.processes().isEmpty());
}

TEST_F(VersionCheckTest, DatabaseFailureStopsTheLoginButNotTheProgram) {
    // The texts of a failed open and of a failed query are each shown as they come, one message
    // apiece.
    m_db.failNextOpen(QStringLiteral("Unable to connect"));
    EXPECT_FALSE(VersionCheck(QStringLiteral("usr01"), QStringLiteral("x"), 0));
    m_db.failCommand(VersionQuery, QStringLiteral("Invalid column name 'IDVER'."));
    EXPECT_FALSE(VersionCheck(QStringLiteral("usr01"), QStringLiteral("x"), 0));
    EXPECT_EQ(m_ui.messageTexts(), QStringList({QStringLiteral("Unable to connect"),
                                                QStringLiteral("Invalid column name 'IDVER'.")}));
    EXPECT_FALSE(m_ui.programEnded());
    EXPECT_TRUE(m_ui.processes().isEmpty());
    EXPECT_EQ(m_db.openCount(), 0);
}

TEST(VersionCheckDemo, TheDemoDatabaseIsAtOurVersion) {
    // Runs on the demo database with its own scripted UI, outside the fixture, so the updater is
    // looked for in the demo's folder.
    DemoDatabase demo;
    ScopedScriptedUi ui;
    EXPECT_TRUE(VersionCheck(QStringLiteral("demo"), QStringLiteral("demo"), 0));
    EXPECT_FALSE(ui.programEnded());
    // Storing a version that sorts after the program's turns the same login into an update.
    demo.sqlExec(QStringLiteral("UPDATE SYSDATA SET IDVER = '1.0.0.251'"));
    EXPECT_FALSE(VersionCheck(QStringLiteral("demo"), QStringLiteral("demo"), 0));
    ASSERT_EQ(ui.processes().size(), 1);
    EXPECT_EQ(ui.processes().first().program,
              QDir::toNativeSeparators(demo.folder() + QStringLiteral("/Updora")));
    EXPECT_TRUE(ui.programEnded());
}

} // namespace
