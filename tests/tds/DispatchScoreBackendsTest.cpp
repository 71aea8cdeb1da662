#include "DemoDatabase.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "documents/DispatchScore.h"

#include <QDate>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// Everything the statistics view shows of a score, as text.
QStringList shown(const DispatchScore& score) {
    QStringList lines;
    for (const ScoreFigure& figure : score.figures())
        lines << figure.label + QStringLiteral(" = ") + figure.text;
    for (const DayTotal& day : score.perDay)
        lines << day.day.toString(Qt::ISODate) +
                     QStringLiteral(": %1 %2").arg(day.invoices).arg(day.weight, 0, 'f', 4);
    for (int bar = 0; bar < DeliveryDayBars; ++bar)
        lines << QStringLiteral("dias %1: %2").arg(bar).arg(score.byDays[size_t(bar)]);
    for (const Backlog& backlog : score.backlog) {
        QStringList ages;
        for (int count : backlog.byAge)
            ages << QString::number(count);
        lines << QStringLiteral("edades ") + ages.join(u' ');
    }
    for (const CustomerTime& customer : score.slowest)
        lines << customer.code + u' ' + customer.name +
                     QStringLiteral(" %1 %2").arg(customer.invoices).arg(customer.averageDays);
    return lines;
}

QStringList scoreOf(const QDate& from, const QDate& to) {
    ScoreRows rows;
    EXPECT_EQ(LoadScoreRows(from, to, &rows), ScoreLoad::Loaded);
    return shown(DispatchScore::compute(from, to, rows));
}

// The central server gives dates as DATETIME and weights as DECIMAL where the embedded database
// gives its own values: the same calls must come to the same figures on both roads.
TEST(DispatchScoreBackends, TheSameFiguresFromTheEmbeddedDatabaseAndThroughOdbc) {
    DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    ScopedScriptedUi ui;
    const QDate to = QDate::currentDate();
    const QDate from = to.addDays(-45);
    const QStringList embedded = scoreOf(from, to);
    ASSERT_GT(embedded.size(), 40);
    ASSERT_NE(embedded.first(), QStringLiteral("Facturas entregadas = 0"));

    TdsTestServer server(demo.databasePath());
    ASSERT_TRUE(server.isValid());
    server.useAsMainConnection();
    EXPECT_EQ(scoreOf(from, to), embedded);
    EXPECT_TRUE(ui.messages().isEmpty());
}

} // namespace
} // namespace despachos::test
