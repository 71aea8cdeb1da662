/*
 * Checks the start-up helpers: reading the user, password and connection switches from the command
 * line into a RunContext, the argument text without the program, the two titles, comparing the
 * server's version as text, the updater's command, and pinning the local time zone through TZ.
 */
#include "core/StartUp.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using namespace despachos;

// A switch takes the next space-separated field, whatever it holds, so two spaces give an empty
// user and -u -p gives the user -p. A later switch wins, a switch with nothing after it clears its
// value, and a switch starts with - or / in either case. AutoLogin ends true only where the user,
// password and connection all end up non-empty.
TEST(StartUp, ReadsTheCommandLine) {
    const struct {
        const char* line;
        const char* user;
        const char* password;
        const char* connection;
        bool autoLogin;
    } cases[] = {
        {"", "", "", "", false},
        {"-u usr01 -p secreto -c 0", "usr01", "secreto", "0", true},
        {"-U Usr01 -P SeCreto -C 1", "Usr01", "SeCreto", "1", true},
        {"/U usr01 /P x /C 2", "usr01", "x", "2", true},
        {"/u usr01 /p secreto", "usr01", "secreto", "", false},
        {"-u  usr01 -p x -c 0", "", "x", "0", false},
        {"-u -p -c 0", "-p", "", "0", false},
        {"-u a -u b -p x -c 1", "b", "x", "1", true},
        {"-p x -c 1 -u", "", "x", "1", false},
        {"-u a -p x -c 1 -u", "", "x", "1", false},
        {"otra -u a cosa -p b -c 2 --u", "a", "b", "2", true},
        {"-c -u", "", "", "-u", false},
        {" -u a", "a", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RunContext context;
        // Earlier values are set first to show that the call overwrites them: the empty line
        // clears the user and AutoLogin.
        context.CmdUser = "anterior";
        context.AutoLogin = true;
        ReadCommandLine(c.line, context);
        EXPECT_EQ(context.CmdUser, c.user);
        EXPECT_EQ(context.CmdPassword, c.password);
        EXPECT_EQ(context.CmdConnection, c.connection);
        EXPECT_EQ(context.AutoLogin, c.autoLogin);
        // The module id, the version and its date come out the same whatever the line holds.
        EXPECT_EQ(context.ModuleId, "ID");
        EXPECT_EQ(context.ProgramVersion, "1.0.0.250");
        EXPECT_EQ(context.VersionDate, "15-Mar-2021");
    }
}

TEST(StartUp, ArgumentTextLeavesOutTheProgram) {
    // The first element, the program's path, is dropped and the rest are joined with single
    // spaces; no elements give an empty text.
    EXPECT_EQ(ArgumentText({"/opt/despachos/despachos", "-u", "usr01", "-p", "x"}), "-u usr01 -p x");
    EXPECT_EQ(ArgumentText({"/opt/despachos/despachos"}), "");
    EXPECT_EQ(ArgumentText({}), "");
}

TEST(StartUp, Titles) {
    EXPECT_EQ(ProductTitle(), QString::fromUtf8("Brevalia Despachos \xC2\xAE"));
    RunContext context;
    ReadCommandLine("", context);
    const QString title = LoginTitle(context);
    EXPECT_EQ(title, QString::fromUtf8("Brevalia Despachos \xC2\xAE") + QString(95, u' ') +
                         "Version: 1.0.0.250 del 15-Mar-2021");
    // Exactly 95 spaces sit between the U+00AE character ending the product title and Version:.
    EXPECT_EQ(title.indexOf("Version:") - title.indexOf(QChar(0x00AE)) - 1, 95);
}

TEST(StartUp, ServerVersionComparedAsText) {
    const struct {
        const char* idver;
        bool newer;
    } cases[] = {
        {"1.0.0.250", false},    {"1.0.0.251", true},  {"1.0.0.1000", false}, {"1.0.0.99", true},
        {"1.0.0.25", false},     {"1.0.0.2500", true}, {"2", true},           {"", false},
        {"1.0.0.250   ", false}, {"1.0.0.249", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idver);
        EXPECT_EQ(ServerVersionIsNewer(c.idver, "1.0.0.250"), c.newer);
    }
    EXPECT_FALSE(ServerVersionIsNewer(QString(), "1.0.0.250"));
}

TEST(StartUp, UpdaterCommandLine) {
    // The server is trimmed and the program is Updora in the given folder. The arguments carry a
    // fixed /m 6 and the connection number.
    const UpdaterCommand command = MakeUpdaterCommand("/opt/despachos", " SRV01 ", "usr01", "Clave 1", 0);
#ifdef Q_OS_WIN
    const QString program = "\\opt\\despachos\\Updora"; // the folder as Windows writes it
#else
    const QString program = "/opt/despachos/Updora";
#endif
    EXPECT_EQ(command.program, program);
    EXPECT_EQ(command.arguments,
              QStringList({"/s", "SRV01", "/m", "6", "/u", "usr01", "/p", "Clave 1", "/c", "0"}));
    EXPECT_EQ(command.text(), program + " /s SRV01 /m 6 /u usr01 /p Clave 1 /c 0");

    // A folder that ends in a slash gives the same program path, with no doubled separator.
    const UpdaterCommand noPassword = MakeUpdaterCommand("/opt/despachos/", "SRV02\\PRUEBAS", "USR", "", 3);
    // text() joins with single spaces and no quotes: the empty password leaves two spaces after
    // /p, just as Clave 1 above stays unquoted.
    EXPECT_EQ(noPassword.text(), program + " /s SRV02\\PRUEBAS /m 6 /u USR /p  /c 3");
}

// The zone is pinned to the system's own file: the same offsets as before, and a TZ the user set
// is left alone.
TEST(StartUp, PinningTheLocalTimeZoneKeepsTheSystemsZoneAndAGivenTz) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows keeps the zone in memory: there is nothing to pin";
#endif
    if (!QFile::exists(QStringLiteral("/etc/localtime")))
        GTEST_SKIP() << "no /etc/localtime";
    const QByteArray saved = qgetenv("TZ");
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    // Noon in January and in July, so a zone with summer time is compared in both halves of the
    // year.
    const auto offsets = [] {
        return std::pair(QDateTime(QDate(2026, 1, 15), QTime(12, 0)).offsetFromUtc(),
                         QDateTime(QDate(2026, 7, 15), QTime(12, 0)).offsetFromUtc());
    };
    // With TZ unset, pinning points it at the system's zone file, and the offsets must stay as
    // they were.
    qunsetenv("TZ");
    const auto before = offsets();
    despachos::PinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), ":/etc/localtime");
    EXPECT_EQ(offsets(), before);

    // A TZ that is already set is left as it is.
    qputenv("TZ", "America/Guatemala");
    despachos::PinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), "America/Guatemala");

    // TZ is put back as it was found, or unset, so later tests see the environment unchanged.
    if (wasSet)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
}
