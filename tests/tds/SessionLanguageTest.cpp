// A login whose default language is Spanish reads "Dec" and "Jan" as no month at all. The
// client pins its session to English, so the delivery times report for a period from December
// to January shows the same rows through ODBC as on the embedded database; the same call on a
// connection without the pin is refused.

#include "DemoDatabase.h"
#include "DocumentTestSupport.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "core/OdbcBackend.h"
#include "documents/arRep_TiemposEntrega.h"

#include <QDate>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// The report's rows: invoice, delivery and days, as printed.
QStringList reportRows(const QDate& from, const QDate& to) {
    auto report = arRep_TiemposEntrega::Prepare(from, to);
    if (!report->run()) {
        ADD_FAILURE() << "the report did not run";
        return {};
    }
    const QStringList invoices = textsOf(report->document(), QStringLiteral("FACTURA"));
    const QStringList deliveries = textsOf(report->document(), QStringLiteral("ENTREGA"));
    const QStringList days = textsOf(report->document(), QStringLiteral("DIAS"));
    QStringList rows;
    for (qsizetype i = 0; i < invoices.size(); ++i)
        rows << invoices[i] + u'|' + deliveries.value(i) + u'|' + days.value(i);
    return rows;
}

class SpanishLogin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_demo.isValid());
        // Deliveries on both sides of the new year, whatever the day the test runs.
        const int year = QDate::currentDate().year() - 1;
        m_from = QDate(year, 12, 1);
        m_to = QDate(year + 1, 1, 31);
        ASSERT_TRUE(m_demo.sqlExec(
            QStringLiteral(
                "UPDATE DespachosDetalle SET FechaEntrega = CASE rowid % 2 WHEN 0 THEN ? ELSE ? END "
                "WHERE rowid IN (SELECT rowid FROM DespachosDetalle WHERE Estado = 'E' LIMIT 6)"),
            {QStringLiteral("%1-12-20 10:00:00.000").arg(year),
             QStringLiteral("%1-01-10 16:30:00.000").arg(year + 1)}));
    }

    DemoDatabase m_demo;
    ScopedScriptedUi m_ui;
    QDate m_from;
    QDate m_to;
};

TEST_F(SpanishLogin, DeliveryTimesFromDecemberToJanuaryMatchTheEmbeddedDatabase) {
    const QStringList embedded = reportRows(m_from, m_to);
    ASSERT_GE(embedded.size(), 6);

    tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
    settings.language = "Spanish";
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    server.useAsMainConnection();
    EXPECT_EQ(reportRows(m_from, m_to), embedded);
    EXPECT_TRUE(m_ui.messages().isEmpty()) << m_ui.messageTexts().join(u'|').toStdString();
    db().CloseDb();
}

TEST_F(SpanishLogin, WithoutThePinTheSameCallIsRefused) {
    tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
    settings.language = "Spanish";
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    // The program's connection text, the driver asking for no language of its own.
    QString error;
    auto connection = OdbcBackend::connectQtSql(QStringLiteral("QODBC"),
                                                OdbcConnectionText::text(server.dataSource(), 10) +
                                                    QStringLiteral(";Language="),
                                                OdbcConnectionText::connectOptions(10), false, &error);
    ASSERT_NE(connection, nullptr) << error.toStdString();
    const QString call =
        QStringLiteral("Exec nuvGetFacturas @FECHA_INICIAL='%1', @FECHA_FINAL='%2', @OPCION='W'")
            .arg(m_from.toString(QStringLiteral("dd-'Dec'-yyyy")),
                 m_to.toString(QStringLiteral("dd-'Jan'-yyyy")));
    EXPECT_FALSE(connection->execute(call, &error).ok());
    EXPECT_TRUE(error.contains(QLatin1String("Error converting data type varchar to datetime.")))
        << error.toStdString();
    // Pinned, the same connection reads it.
    ASSERT_TRUE(connection->execute(QLatin1String(OdbcConnectionText::SessionSettingsText), &error).ok())
        << error.toStdString();
    EXPECT_TRUE(connection->execute(call, &error).ok()) << error.toStdString();
}

} // namespace
} // namespace despachos::test
