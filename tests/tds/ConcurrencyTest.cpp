// Two clients on one protocol test server, each session on its own connection to the database:
// while one holds a write transaction, the program's write waits at most the lock time-out and
// ends in SQL Server's error 1222, shown to the user; nothing is half-written, the connection
// stays usable, and the write goes through once the other transaction has ended.

#include "DemoDatabase.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "core/OdbcBackend.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

const QString CreateTrip = QStringLiteral(
    "Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, @IDVEHICULO=1, @DESCRIPCION='ENTREGAS', @IdRuta=1,"
    "@NOTAS='', @USUARIO='demo',@IdCD=1");

TEST(Concurrency, BlockedWriteEndsAtTheLockTimeoutWithItsMessage) {
    DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    ScopedScriptedUi ui;
    tds::ServerSettings settings = TdsTestServer::settingsFor(demo.databasePath());
    settings.lockWaitMilliseconds = 1000;
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    const auto trips = [&demo] {
        return demo.sqlValue(QStringLiteral("SELECT COUNT(*) FROM Despachos")).toInt();
    };
    const int before = trips();

    // Another client opens a transaction and writes in it.
    QString error;
    auto other =
        OdbcBackend::connectQtSql(QStringLiteral("QODBC"), OdbcConnectionText::text(server.dataSource(), 30),
                                  OdbcConnectionText::connectOptions(30), false, &error);
    ASSERT_NE(other, nullptr) << error.toStdString();
    ASSERT_TRUE(other
                    ->execute(QStringLiteral(
                                  "BEGIN TRANSACTION; UPDATE Pilotos SET Nombre = Nombre WHERE IdPiloto = 3"),
                              &error)
                    .ok())
        << error.toStdString();
    EXPECT_EQ(
        other->execute(QStringLiteral("SELECT @@TRANCOUNT AS N"), &error).value(QStringLiteral("N")).toInt(),
        1);

    server.useAsMainConnection();
    ASSERT_TRUE(db().OpenDb(QString(), 0)) << ui.messageTexts().join(u'|').toStdString();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(db().RunCommand(CreateTrip));
    EXPECT_LT(timer.elapsed(), 10000);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("Error"));
    EXPECT_TRUE(ui.messages().first().text.contains(QLatin1String("Lock request time out period exceeded.")))
        << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(trips(), before);
    // Reading goes on meanwhile.
    EXPECT_EQ(db().RunQuery(QStringLiteral("SELECT IDVER FROM SYSDATA")).text(QStringLiteral("IDVER")),
              QStringLiteral("1.0.0.250"));

    // The other transaction ends; the same write goes through on the same connection.
    ASSERT_TRUE(other->execute(QStringLiteral("ROLLBACK TRANSACTION"), &error).ok()) << error.toStdString();
    EXPECT_EQ(
        other->execute(QStringLiteral("SELECT @@TRANCOUNT AS N"), &error).value(QStringLiteral("N")).toInt(),
        0);
    EXPECT_TRUE(db().RunCommand(CreateTrip)) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(trips(), before + 1);
    db().CloseDb();
}

TEST(Concurrency, ATransactionCommitsWhatItsCommandsWroteAndUndoesAFailingOneAlone) {
    DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    TdsTestServer server(demo.databasePath());
    ASSERT_TRUE(server.isValid());
    QString error;
    auto connection =
        OdbcBackend::connectQtSql(QStringLiteral("QODBC"), OdbcConnectionText::text(server.dataSource(), 30),
                                  OdbcConnectionText::connectOptions(30), false, &error);
    ASSERT_NE(connection, nullptr) << error.toStdString();
    const auto name = [&demo] {
        return demo.sqlValue(QStringLiteral("SELECT Nombre FROM Pilotos WHERE IdPiloto = 3")).toString();
    };
    const QString before = name();
    ASSERT_TRUE(connection->execute(QStringLiteral("BEGIN TRAN"), &error).ok()) << error.toStdString();
    ASSERT_TRUE(
        connection->execute(QStringLiteral("UPDATE Pilotos SET Nombre = 'UNO' WHERE IdPiloto = 3"), &error)
            .ok());
    // A failing command inside is undone alone; the transaction goes on.
    EXPECT_FALSE(connection->execute(QStringLiteral("Exec nuvNoExiste"), &error).ok());
    EXPECT_EQ(name(), before); // not yet committed
    ASSERT_TRUE(connection->execute(QStringLiteral("COMMIT TRANSACTION"), &error).ok())
        << error.toStdString();
    EXPECT_EQ(name(), QStringLiteral("UNO"));
    EXPECT_FALSE(connection->execute(QStringLiteral("COMMIT"), &error).ok());
    EXPECT_TRUE(error.contains(QLatin1String("no corresponding BEGIN TRANSACTION"))) << error.toStdString();
}

} // namespace
} // namespace despachos::test
