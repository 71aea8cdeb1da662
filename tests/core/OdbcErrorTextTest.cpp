/*
 * Checks the user-facing texts that OdbcErrorText builds from ODBC driver errors. For a failed
 * connection, connectFailed writes a Spanish first line that names the server and a cause taken
 * from the driver text, or from a ServerProbe::Reach result when one is passed. The driver's text
 * follows on the next line. driverText cleans a QSqlError, answerLostMessage words a lost
 * connection differently for reads and for commands that may have written, and readsOnly sorts SQL
 * text into reads and statements that may change data.
 */
#include "core/OdbcErrorText.h"

#include "core/DbGateway.h"

#include <QSqlError>
#include <gtest/gtest.h>

using namespace despachos;

namespace {

// expected holds only the Spanish line; the test adds '\n' and the driver text itself before
// comparing.
struct ConnectCase {
    const char* driverText;
    const char* expected; // the first line
};

class OdbcConnectFailures : public ::testing::TestWithParam<ConnectCase> {};

// The server's name and what happened, in Spanish first; the driver's own text after it.
TEST_P(OdbcConnectFailures, NameTheServerAndWhatHappened) {
    const QString text = QString::fromUtf8(GetParam().driverText);
    // The "host,port" server name goes into the message exactly as given.
    const QString told = OdbcErrorText::connectFailed(QStringLiteral("SRV01,1433"), text);
    EXPECT_EQ(told, QString::fromUtf8(GetParam().expected) + u'\n' + text);
}

// Two different texts, server unavailable and login timeout, both come out as "no responde"; a
// text that matches no known cause gets the sentence with no cause after the name.
INSTANTIATE_TEST_SUITE_P(
    Odbc, OdbcConnectFailures,
    ::testing::Values(
        ConnectCase{
            "Unable to connect: Adaptive Server is unavailable or does not exist\nUnable to connect to "
            "data source",
            "No se pudo conectar con el servidor SRV01,1433: no responde."},
        ConnectCase{"Login timeout expired", "No se pudo conectar con el servidor SRV01,1433: no responde."},
        ConnectCase{
            "TCP Provider: No connection could be made because the target machine actively refused it.",
            "No se pudo conectar con el servidor SRV01,1433: la conexión fue rechazada."},
        ConnectCase{
            "Login failed for user 'nuv'.",
            "No se pudo conectar con el servidor SRV01,1433: el servidor rechazó el inicio de sesión del "
            "programa."},
        ConnectCase{"Unknown host machine name.",
                    "No se pudo conectar con el servidor SRV01,1433: no se encontró ese nombre en la red."},
        ConnectCase{"Something else entirely", "No se pudo conectar con el servidor SRV01,1433."}));

// What the program found trying the port itself stands before the driver's text, which says the
// same for a refused port as for a silent address; a login the server refused stays so.
TEST(OdbcErrorText, TheServersPortTriedTellsRefusedFromSilent) {
    // This driver text alone cannot tell a refused port from a silent address, so the probe result
    // chooses between "rechazada" and "no responde".
    const QString unable =
        QStringLiteral("Unable to connect: Adaptive Server is unavailable or does not exist");
    EXPECT_TRUE(OdbcErrorText::connectFailed(QStringLiteral("SRV01"), unable, ServerProbe::Reach::Refused)
                    .startsWith(QStringLiteral(
                        "No se pudo conectar con el servidor SRV01: la conexión fue rechazada.\n")));
    EXPECT_TRUE(OdbcErrorText::connectFailed(QStringLiteral("SRV01"), unable, ServerProbe::Reach::NoAnswer)
                    .startsWith(QStringLiteral("No se pudo conectar con el servidor SRV01: no responde.\n")));
    // With Accepts, the port answered, and the driver's login failure is still reported as a login
    // the server refused.
    EXPECT_TRUE(OdbcErrorText::connectFailed(QStringLiteral("SRV01"),
                                             QStringLiteral("Login failed for user 'nuv'."),
                                             ServerProbe::Reach::Accepts)
                    .contains(QStringLiteral("rechazó el inicio de sesión")));
}

TEST(OdbcErrorText, DriverTextDropsThePrefixesAndUnknownError) {
    // The bracketed driver prefixes are removed, and the driver part "Unknown error" is dropped in
    // favour of the database text.
    EXPECT_EQ(OdbcErrorText::driverText(
                  QSqlError(QStringLiteral("Unknown error"),
                            QStringLiteral("[FreeTDS][SQL Server]Read from the server failed"),
                            QSqlError::StatementError)),
              QStringLiteral("Read from the server failed"));
    // When both parts say only "Unknown error", nothing is left, so the result is empty.
    EXPECT_EQ(
        OdbcErrorText::driverText(QSqlError(QStringLiteral("Unknown error"), QStringLiteral("Unknown error"),
                                            QSqlError::StatementError)),
        QString());
    // Qt joins the driver's records with a blank: each is a line of its own.
    EXPECT_EQ(OdbcErrorText::driverText(QSqlError(
                  QStringLiteral("QODBC: Unable to connect"),
                  QStringLiteral(
                      "[FreeTDS][SQL Server]Unable to connect to data source [FreeTDS][SQL Server]Unknown "
                      "host machine name."),
                  QSqlError::ConnectionError)),
              QStringLiteral("Unable to connect to data source\nUnknown host machine name."));
    // An empty database text falls back to the driver part.
    EXPECT_EQ(OdbcErrorText::driverText(QSqlError(QStringLiteral("Unable to execute statement"), QString(),
                                                  QSqlError::StatementError)),
              QStringLiteral("Unable to execute statement"));
}

// A read that failed says the data could not be read; a command that may have written says that it
// is not known whether it was done.
TEST(OdbcErrorText, LostAnswerOfAReadIsNotOneInDoubt) {
    // true marks a read, and the whole message is checked exactly: the Spanish line, then the
    // driver text.
    const QString read = OdbcErrorText::answerLostMessage(QStringLiteral("SRV01"), true,
                                                          QStringLiteral("Read from the server failed"));
    EXPECT_EQ(read,
              QStringLiteral("No se pudieron leer los datos: se perdió la conexión con el servidor SRV01.\n"
                             "Read from the server failed"));
    // false marks a command that may have written. Only the opening line, the server name and the
    // absence of "Unknown error" are checked.
    const QString write = OdbcErrorText::answerLostMessage(QStringLiteral("SRV01"), false,
                                                           QStringLiteral("Read from the server failed"));
    EXPECT_TRUE(write.startsWith(LostLinkMessage() + u'\n')) << write.toStdString();
    EXPECT_TRUE(write.contains(QStringLiteral("SRV01"))) << write.toStdString();
    EXPECT_FALSE(write.contains(QStringLiteral("Unknown error")));
}

struct ReadCase {
    const char* text;
    bool readsOnly;
};

class OdbcReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(OdbcReads, AreToldFromWhatMayChangeData) {
    EXPECT_EQ(OdbcErrorText::readsOnly(QString::fromUtf8(GetParam().text)), GetParam().readsOnly)
        << GetParam().text;
}

// Case and leading blanks do not matter, and a semicolon inside quotes does not split the
// statement. SELECT INTO, a second statement after a semicolon, set procedures, nuvPermisos,
// UPDATE and the empty string all count as not read-only.
INSTANTIATE_TEST_SUITE_P(
    Odbc, OdbcReads,
    ::testing::Values(ReadCase{"SELECT * FROM Pilotos", true}, ReadCase{"  select Nombre from Pilotos", true},
                      ReadCase{"Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'", true},
                      ReadCase{"EXEC nuvGetDespachos @OPCION='X', @NOTAS='; DELETE'", true},
                      ReadCase{"Exec nuvSetDespachos @OPCION='B'", false},
                      ReadCase{"Exec nuvPermisos @USUARIO='demo'", false},
                      ReadCase{"SELECT * INTO #copia FROM Pilotos", false},
                      ReadCase{"SELECT 1; DELETE FROM Pilotos", false},
                      ReadCase{"Exec nuvGetMenu; Exec nuvSetMenu", false},
                      ReadCase{"UPDATE Pilotos SET Nombre = 'X'", false}, ReadCase{"", false}));

} // namespace
