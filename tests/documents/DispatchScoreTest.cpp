/*
 * Tests for DispatchScore::compute, which takes a reporting period and a ScoreRows bundle and
 * yields a delivery score. The bundle holds delivered invoices and status lists (pending dispatch,
 * on the road, pickups waiting and pickups delivered). The score covers day shares, average and
 * percentile, weight per day, backlog ages, the slowest customers, the figures grid and a saved
 * workbook. The helpers build rows positionally in the column order of DeliveredColumns and
 * StatusColumns. Each test fills some lists, calls compute with a from and to date, and checks the
 * resulting fields, figures() or the sheet read back with xlrd.
 */
#include "documents/DispatchScore.h"

#include "XlrdTestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace despachos {
namespace {

// Anchor date for every offset in the helpers: deliveredRow(c, 2, 3) is invoiced on March 3rd and
// delivered on March 6th.
const QDate March1(2024, 3, 1);
// The REPORTDATE every row carries unless a test passes another. The backlog tests show its day,
// not its hour, caps the age date.
const QDateTime ServerClock(QDate(2024, 3, 31), QTime(18, 30));

// Order matters: deliveredRow and the literal rows below fill these columns by position, so DIAS
// is element 5 and PESO_ESTIMADO is element 6.
const QStringList DeliveredColumns{"FACTURA", "IDCLIENTE", "TNOMBRE",       "FECHA",
                                   "ENTREGA", "DIAS",      "PESO_ESTIMADO", "REPORTDATE"};
// By position, RECIBE is 5, FECHA_RECIBE is 6 and USUARIO_ENTREGA is 7, the indices the
// on-the-road test overwrites.
const QStringList StatusColumns{"NUMERO", "FECHA",        "IDCLIENTE",       "TNOMBRE", "TNIT",
                                "RECIBE", "FECHA_RECIBE", "USUARIO_ENTREGA", "NOTAS",   "REPORTDATE"};

// A delivered invoice of customer `customer`, invoiced on March 1st + `invoiced` days and
// delivered `days` later.
QVariantList deliveredRow(const QString& customer, int invoiced, int days, double weight = 100,
                          const QDateTime& clock = ServerClock) {
    // The invoice is stamped 9:15 and the delivery 16:40, so a zero-day delivery still has a later
    // hour than its invoice.
    const QDate date = March1.addDays(invoiced);
    // Numbers are FA-(invoiced*100 + days), e.g. FA-203 for invoiced 2 and days 3. They can repeat
    // across customers (C05 and C99 both get FA-5 in the slowest test), and both rows still count
    // there.
    return {QStringLiteral("FA-%1").arg(invoiced * 100 + days),
            customer,
            QString(QStringLiteral("CLIENTE ") + customer),
            QDateTime(date, QTime(9, 15)),
            QDateTime(date.addDays(days), QTime(16, 40)),
            days,
            weight,
            clock};
}

// Reception columns are left empty or null, so by default a status row has nothing recorded and
// counts as waiting in every list.
QVariantList statusRow(const QString& numero, const QVariant& fecha, const QDateTime& clock = ServerClock) {
    return {numero, fecha, "C1", "CLIENTE", "1234-5", "", QVariant(), "", "", clock};
}

// Only the delivered list is filled; the four status lists stay default RowSets, so no backlog is
// counted.
ScoreRows deliveredOnly(const QList<QVariantList>& rows) {
    ScoreRows score;
    score.delivered = RowSet(DeliveredColumns, rows);
    return score;
}

// All rows are invoiced on March 1st, one per customer C0, C1, ..., so the i-th value is both that
// customer's days and a delivery inside any period from March 1st of at least days[i] length.
ScoreRows daysRows(const QList<int>& days) {
    QList<QVariantList> rows;
    for (int i = 0; i < days.size(); ++i)
        rows.append(deliveredRow(QStringLiteral("C%1").arg(i), 0, days[i]));
    return deliveredOnly(rows);
}

// ---------------------------------------------------------------------------------------------
// Days to delivery

struct DaysCase {
    QList<int> days;
    // Expected counts for the four share bands: 0 days, 1 day, 2 to 3 days, and more than 3.
    int sameDay, nextDay, twoToThree, later;
    double average;
    // Nearest-rank 90th percentile: the value at rank ceil(0.9 * n) of the ascending days, e.g. n
    // = 5 gives rank ceil(4.5) = 5, the largest.
    int percentile90;
};

class DispatchScoreDays : public ::testing::TestWithParam<DaysCase> {};

TEST_P(DispatchScoreDays, SharesAverageAndNearestRankPercentile) {
    const DaysCase c = GetParam();
    // Thirty days after March1 keeps every generated delivery in the period.
    const DispatchScore score = DispatchScore::compute(March1, March1.addDays(30), daysRows(c.days));
    EXPECT_EQ(score.delivered, c.days.size());
    EXPECT_EQ(score.sameDay, c.sameDay);
    EXPECT_EQ(score.nextDay, c.nextDay);
    EXPECT_EQ(score.twoToThree, c.twoToThree);
    EXPECT_EQ(score.later, c.later);
    EXPECT_DOUBLE_EQ(score.averageDays, c.average);
    EXPECT_EQ(score.percentile90, c.percentile90);
    // Every delivered invoice falls in exactly one bar, the last taking all the long ones, so the
    // bars add up to the count.
    int bars = 0;
    for (int count : score.byDays)
        bars += count;
    EXPECT_EQ(bars, c.days.size());
    // Skipped when empty: share() of an empty score is 0, so the four shares could not add up to
    // 100.
    if (!c.days.isEmpty()) {
        EXPECT_DOUBLE_EQ(score.share(c.sameDay) + score.share(c.nextDay) + score.share(c.twoToThree) +
                             score.share(c.later),
                         100.0);
    }
}

// Worked cases: {0,1,2,3,4} averages 10/5 = 2 with rank 5 giving 4. Nine ones and a 10 average
// 19/10 = 1.9 with rank 9 giving 1. Unordered {10,5,1×8} sorts to rank 9 = 5 and averages 23/10.
// {3,2} uses rank ceil(1.8) = 2, the 3.
INSTANTIATE_TEST_SUITE_P(Cases, DispatchScoreDays,
                         ::testing::Values(DaysCase{{}, 0, 0, 0, 0, 0, 0}, DaysCase{{0}, 1, 0, 0, 0, 0, 0},
                                           DaysCase{{0, 1, 2, 3, 4}, 1, 1, 2, 1, 2, 4},
                                           // ten values: rank 9 of the ordered days
                                           DaysCase{{1, 1, 1, 1, 1, 1, 1, 1, 1, 10}, 0, 9, 0, 1, 1.9, 1},
                                           DaysCase{{10, 1, 1, 1, 5, 1, 1, 1, 1, 1}, 0, 8, 0, 2, 2.3, 5},
                                           // eleven values: rank ceil(9.9) = 10
                                           DaysCase{
                                               {0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 30}, 9, 0, 0, 2, 37.0 / 11, 7},
                                           DaysCase{{3, 2}, 0, 0, 2, 0, 2.5, 3}));

TEST(DispatchScore, DaysOfTenOrMoreShareTheLastBar) {
    // Bar index is the day count capped at 10: 0 goes to bar 0, both 9s to bar 9, and 10 and 40
    // share bar 10.
    const DispatchScore score =
        DispatchScore::compute(March1, March1.addDays(30), daysRows({0, 9, 10, 40, 9}));
    EXPECT_EQ(score.byDays[0], 1);
    EXPECT_EQ(score.byDays[9], 2);
    EXPECT_EQ(score.byDays[10], 2);
    EXPECT_EQ(DispatchScore::dayBarName(9), "9");
    EXPECT_EQ(DispatchScore::dayBarName(10), "10+");
}

// ---------------------------------------------------------------------------------------------
// Dates as the backends give them

struct DateCase {
    const char* what;
    QVariant invoiced;
    QVariant delivered;
    // A negative value marks a row that compute must leave out and count in leftOut instead.
    int days; // -1: left out
};

class DispatchScoreDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(DispatchScoreDates, DaysFromTheDatesOfTheRowNotFromItsClock) {
    const DateCase c = GetParam();
    // DIAS says 99 on purpose: the days come from the two dates.
    const QVariantList row{"FA-1", "C1", "CLIENTE", c.invoiced, c.delivered, 99, "1,250.50", ServerClock};
    // The weight "1,250.50" is text with a thousands comma; the expected 1250.5 shows it is read
    // as a number.
    const DispatchScore score = DispatchScore::compute(March1, March1.addDays(30), deliveredOnly({row}));
    // A left-out row adds nothing to the delivered count or the delivered weight.
    if (c.days < 0) {
        EXPECT_EQ(score.delivered, 0) << c.what;
        EXPECT_EQ(score.leftOut, 1) << c.what;
        EXPECT_DOUBLE_EQ(score.deliveredWeight, 0) << c.what;
        return;
    }
    EXPECT_EQ(score.delivered, 1) << c.what;
    EXPECT_EQ(score.leftOut, 0) << c.what;
    // The row must land in the bar of the calendar-day difference, not the bar of the DIAS value
    // 99.
    EXPECT_EQ(score.byDays[size_t(c.days)], 1) << c.what;
    EXPECT_DOUBLE_EQ(score.deliveredWeight, 1250.5) << c.what;
}

// Days are whole calendar days. In 2024 February has a 29th, so the 28th to March 1st is 2.
// Day-month-year text with an abbreviated month and ISO text both parse, with or without a time.
INSTANTIATE_TEST_SUITE_P(Forms, DispatchScoreDates,
                         ::testing::Values(
                             // late at night and early next morning are one day apart, whatever the hours
                             DateCase{"date and time", QDateTime(March1, QTime(23, 59)),
                                      QDateTime(March1.addDays(1), QTime(0, 1)), 1},
                             DateCase{"same day, later hour", QDateTime(March1, QTime(8, 0)),
                                      QDateTime(March1, QTime(17, 0)), 0},
                             DateCase{"dates", QDate(2024, 2, 28), QDate(2024, 3, 1), 2},
                             DateCase{"text of the procedures", "01-Mar-2024", "04-Mar-2024 10:00", 3},
                             DateCase{"ISO text", "2024-03-01 10:00:00", "2024-03-02 09:00", 1},
                             DateCase{"delivered before invoiced", QDate(2024, 3, 5), QDate(2024, 3, 4), -1},
                             DateCase{"no delivery date", QDate(2024, 3, 5), QVariant(), -1},
                             DateCase{"text that is no date", "mañana", QDate(2024, 3, 4), -1}));

TEST(DispatchScore, LeftOutRowsAreSaidInTheFigures) {
    QList<QVariantList> rows{deliveredRow("C1", 0, 2)};
    // An invoice date that is no date makes this second row left out while the first still counts.
    rows.append({"FA-9", "C2", "OTRO", "sin fecha", QDate(2024, 3, 2), 1, 5, ServerClock});
    const DispatchScore score = DispatchScore::compute(March1, March1.addDays(30), deliveredOnly(rows));
    const std::vector<ScoreFigure> figures = score.figures();
    ASSERT_FALSE(figures.empty());
    EXPECT_EQ(figures.front().label, "Facturas entregadas");
    EXPECT_EQ(figures.front().text, "1");
    // The left-out figure closes the grid. In the figures test, with no left-out rows, the grid
    // ends at the pickups line instead.
    EXPECT_EQ(figures.back().label, "Entregadas sin fechas válidas (no contadas)");
    EXPECT_EQ(figures.back().text, "1");
}

// ---------------------------------------------------------------------------------------------
// Weight per day

TEST(DispatchScore, EveryDayOfTheMonthWithItsDeliveredWeight) {
    // Rows are grouped by delivery day: C1 (March 1st + 1) and C2 (March 2nd + 0) both fall on
    // March 2nd, 100.25 + 50 = 150.25. C3 lands on March 3rd + 3 = March 6th, index 5.
    const QList<QVariantList> rows{deliveredRow("C1", 0, 1, 100.25), deliveredRow("C2", 1, 0, 50),
                                   deliveredRow("C3", 2, 3, 1000), deliveredRow("C4", 0, 0, 0.5)};
    const DispatchScore score = DispatchScore::compute(March1, QDate(2024, 3, 31), deliveredOnly(rows));
    // For a one-month period there is one entry per day from start to end inclusive, days without
    // deliveries included with zero.
    ASSERT_EQ(score.perDay.size(), 31u);
    EXPECT_EQ(score.perDay.front().day, March1);
    EXPECT_EQ(score.perDay.back().day, QDate(2024, 3, 31));
    EXPECT_EQ(score.perDay[0].invoices, 1); // C4
    EXPECT_DOUBLE_EQ(score.perDay[0].weight, 0.5);
    EXPECT_EQ(score.perDay[1].invoices, 2); // C1 and C2 on March 2nd
    EXPECT_DOUBLE_EQ(score.perDay[1].weight, 150.25);
    EXPECT_EQ(score.perDay[5].invoices, 1); // C3 on March 6th
    EXPECT_EQ(score.perDay[30].invoices, 0);
    EXPECT_DOUBLE_EQ(score.deliveredWeight, 1150.75);
    // The average divides by the 31 days of the period, not by the 3 days that had deliveries.
    EXPECT_DOUBLE_EQ(score.weightPerDay(), 1150.75 / 31);
}

TEST(DispatchScore, LongPeriodListsOnlyTheDaysWithDeliveries) {
    const QList<QVariantList> rows{deliveredRow("C1", 40, 1), deliveredRow("C2", 0, 0),
                                   deliveredRow("C3", 0, 0)};
    // Over a period this long only days with deliveries are listed: March 1st (C2 and C3) and
    // March 1st + 40 + 1.
    const DispatchScore score =
        DispatchScore::compute(QDate(1990, 1, 1), QDate(2099, 12, 31), deliveredOnly(rows));
    ASSERT_EQ(score.perDay.size(), 2u);
    EXPECT_EQ(score.perDay[0].day, March1);
    EXPECT_EQ(score.perDay[0].invoices, 2);
    EXPECT_EQ(score.perDay[1].day, March1.addDays(41));
}

// ---------------------------------------------------------------------------------------------
// Backlog

struct AgeCase {
    QDate to;
    QDateTime clock;
    // Expected age date: the period end, or the server clock's day when that is earlier.
    QDate ageDate;
};

class DispatchScoreBacklog : public ::testing::TestWithParam<AgeCase> {};

TEST_P(DispatchScoreBacklog, AgedToTheEndOfThePeriodOrTheServersDayIfEarlier) {
    const AgeCase c = GetParam();
    ScoreRows rows;
    // FA-1 and FA-3 are both dated March 1st, one with an hour; FA-1 is listed first.
    rows.pendingDispatch = RowSet(StatusColumns, {statusRow("FA-1", QDateTime(March1, QTime(10, 0)), c.clock),
                                                  statusRow("FA-2", QDate(2024, 3, 9), c.clock),
                                                  statusRow("FA-3", March1, c.clock)});
    // Day-month-year text is read as a date for the age too.
    rows.onTheRoad = RowSet(StatusColumns, {statusRow("FB-7", "05-Mar-2024", c.clock)});
    rows.pickupsWaiting = RowSet(StatusColumns, {statusRow("R-1", QVariant(), c.clock)});
    const DispatchScore score = DispatchScore::compute(March1, c.to, rows);
    EXPECT_EQ(score.ageDate, c.ageDate);
    // The report date is the clock value the rows carry, left invalid when they carry none.
    EXPECT_EQ(score.reportDate, c.clock);
    EXPECT_FALSE(score.isEmpty());

    const Backlog& pending = score.backlogOf(BacklogKind::PendingDispatch);
    EXPECT_EQ(pending.count, 3);
    // With an age date of March 10th this is 9 days, with March 20th 19.
    const int oldest = int(March1.daysTo(c.ageDate));
    EXPECT_EQ(pending.oldestDays, oldest);
    EXPECT_EQ(pending.oldestInvoice, "FA-1"); // the first of two equally old
    const Backlog& road = score.backlogOf(BacklogKind::OnTheRoad);
    EXPECT_EQ(road.count, 1);
    EXPECT_EQ(road.oldestDays, int(QDate(2024, 3, 5).daysTo(c.ageDate)));
    // A row without a date counts, but has no age.
    const Backlog& pickups = score.backlogOf(BacklogKind::PickupsWaiting);
    EXPECT_EQ(pickups.count, 1);
    EXPECT_EQ(pickups.oldestDays, -1);
    int aged = 0;
    for (int n : pickups.byAge)
        aged += n;
    EXPECT_EQ(aged, 0);
}

// Case 1: the period end (10th) is before the clock (20th). Case 2: the clock's day is before the
// end (31st). Case 3: an evening clock on the end day still gives that day.
INSTANTIATE_TEST_SUITE_P(
    Ends, DispatchScoreBacklog,
    ::testing::Values(
        AgeCase{QDate(2024, 3, 10), QDateTime(QDate(2024, 3, 20), QTime(8, 0)), QDate(2024, 3, 10)},
        AgeCase{QDate(2024, 3, 31), QDateTime(QDate(2024, 3, 20), QTime(8, 0)), QDate(2024, 3, 20)},
        AgeCase{QDate(2024, 3, 20), QDateTime(QDate(2024, 3, 20), QTime(23, 0)), QDate(2024, 3, 20)},
        // no server clock in the rows: the end of the period
        AgeCase{QDate(2024, 3, 12), QDateTime(), QDate(2024, 3, 12)}));

struct BandCase {
    int age;
    // Index into byAge, AgeBandCount bands in all.
    int band;
};

class DispatchScoreAgeBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(DispatchScoreAgeBands, EachAgeInItsBand) {
    const BandCase c = GetParam();
    const QDate end(2024, 6, 30);
    ScoreRows rows;
    // No clock, so ages count to the period end: the row is dated c.age days before June 30th.
    rows.pendingDispatch = RowSet(StatusColumns, {statusRow("FA-1", end.addDays(-c.age), QDateTime())});
    const DispatchScore score = DispatchScore::compute(QDate(2024, 1, 1), end, rows);
    // Exactly one band holds the row and every other band stays at zero.
    std::array<int, AgeBandCount> expected{};
    expected[size_t(c.band)] = 1;
    EXPECT_EQ(score.backlogOf(BacklogKind::PendingDispatch).byAge, expected) << "age " << c.age;
}

// Band limits read from the cases: 0–1 days, 2–3, 4–7, 8–15, 16–30, and 31 or more. A negative age
// falls in the first band.
INSTANTIATE_TEST_SUITE_P(Ages, DispatchScoreAgeBands,
                         ::testing::Values(BandCase{0, 0}, BandCase{1, 0}, BandCase{2, 1}, BandCase{3, 1},
                                           BandCase{4, 2}, BandCase{7, 2}, BandCase{8, 3}, BandCase{15, 3},
                                           BandCase{16, 4}, BandCase{30, 4}, BandCase{31, 5},
                                           BandCase{150, 5},
                                           // issued after the age date: no negative age
                                           BandCase{-3, 0}));

// The trips' list keeps every line but the returns until the reception closes: an invoice
// already confirmed delivered is not waiting any more.
TEST(DispatchScore, OnTheRoadCountsOnlyInvoicesWithNothingRecorded) {
    const QVariantList waiting = statusRow("FB-1", QDate(2024, 3, 20));
    QVariantList delivered = statusRow("FB-2", QDate(2024, 3, 2));
    // Filling RECIBE, FECHA_RECIBE and USUARIO_ENTREGA marks FB-2 as received.
    delivered[5] = "JUAN PEREZ";
    delivered[6] = QDateTime(QDate(2024, 3, 21), QTime(10, 5));
    delivered[7] = "demo";
    QVariantList deliveredWithoutReceiver = statusRow("FB-3", QDate(2024, 3, 3));
    // Only FECHA_RECIBE is set, yet the expected count of 1 shows this row is not counted as
    // waiting either.
    deliveredWithoutReceiver[6] = QDateTime(QDate(2024, 3, 21), QTime(11, 0));
    ScoreRows rows;
    rows.onTheRoad = RowSet(StatusColumns, {delivered, waiting, deliveredWithoutReceiver});
    const DispatchScore score = DispatchScore::compute(March1, QDate(2024, 3, 31), rows);
    const Backlog& road = score.backlogOf(BacklogKind::OnTheRoad);
    EXPECT_EQ(road.count, 1);
    EXPECT_EQ(road.oldestInvoice, "FB-1");
    // FB-1 dated March 20th, aged to March 31st (period end and clock day), is 11 days old.
    EXPECT_EQ(road.oldestDays, 11);
    // Only the trips' list is read so: a pending dispatch line is waiting whatever it carries.
    rows = ScoreRows{};
    // The same received row counts here: the reception columns are only checked on the on-the-road
    // list.
    rows.pendingDispatch = RowSet(StatusColumns, {delivered, waiting});
    EXPECT_EQ(DispatchScore::compute(March1, QDate(2024, 3, 31), rows)
                  .backlogOf(BacklogKind::PendingDispatch)
                  .count,
              2);
}

// ---------------------------------------------------------------------------------------------
// Slowest customers

TEST(DispatchScore, TenSlowestCustomersByAverageThenInvoicesThenCode) {
    QList<QVariantList> rows;
    // C00..C11 take 0..11 days three times; C05 has a fourth invoice of 5 days, C99 three of 2, 5
    // and 8 (average 5).
    for (int i = 0; i < 12; ++i) {
        for (int invoice = 0; invoice < 3; ++invoice)
            rows.append(deliveredRow(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), invoice, i));
    }
    // A fourth 5-day invoice keeps C05's average at 5 but gives it 4 invoices.
    rows.append(deliveredRow("C05", 3, 5));
    for (int days : {2, 5, 8})
        rows.append(deliveredRow("C99", 0, days));
    const DispatchScore score = DispatchScore::compute(March1, March1.addDays(30), deliveredOnly(rows));
    QStringList codes;
    for (const CustomerTime& customer : score.slowest)
        codes.append(customer.code);
    // At the tie on average 5, C05 with 4 invoices ranks above C99 with 3. Only the ten slowest
    // are kept, so C02 down to C00 drop out.
    EXPECT_EQ(codes, (QStringList{"C11", "C10", "C09", "C08", "C07", "C06", "C05", "C99", "C04", "C03"}));
    EXPECT_EQ(score.slowest[6].invoices, 4);
    EXPECT_DOUBLE_EQ(score.slowest[7].averageDays, 5);
    // The name comes from the TNOMBRE column of the customer's rows.
    EXPECT_EQ(score.slowest[0].name, "CLIENTE C11");
}

// One or two late invoices say little about a customer: the ranking takes those with at least
// SlowestMinInvoices, and its caption says so.
TEST(DispatchScore, CustomersWithFewInvoicesAreNotRanked) {
    ASSERT_EQ(SlowestMinInvoices, 3);
    QList<QVariantList> rows;
    // UNA (1 invoice) and DOS (2) are slower than TRES but below the minimum of 3, so TRES alone
    // is ranked.
    rows.append(deliveredRow("UNA", 0, 30));
    rows.append(deliveredRow("DOS", 0, 20));
    rows.append(deliveredRow("DOS", 1, 20));
    for (int invoice = 0; invoice < 3; ++invoice)
        rows.append(deliveredRow("TRES", invoice, 2));
    const DispatchScore score = DispatchScore::compute(March1, March1.addDays(30), deliveredOnly(rows));
    ASSERT_EQ(score.slowest.size(), 1u);
    EXPECT_EQ(score.slowest[0].code, "TRES");
    EXPECT_EQ(score.slowest[0].invoices, 3);
    EXPECT_EQ(DispatchScore::slowestTitle(), "Clientes con la entrega más lenta (3 facturas o más)");
}

// ---------------------------------------------------------------------------------------------
// The figures grid

TEST(DispatchScore, FiguresInTheirOrderWithTextsAndNumbers) {
    // Days {0,0,1,3,6} give 2/5 = 40% same day, 20% each in the other bands, an average of 10/5 =
    // 2, a rank-5 percentile of 6, and 5 × 100 Kg of weight.
    ScoreRows rows = daysRows({0, 0, 1, 3, 6});
    rows.pickupsDelivered = RowSet(StatusColumns, {statusRow("R-1", March1), statusRow("R-2", March1)});
    rows.onTheRoad = RowSet(StatusColumns, {statusRow("FB-7", QDate(2024, 3, 21))});
    const DispatchScore score = DispatchScore::compute(March1, QDate(2024, 3, 31), rows);
    QStringList lines;
    for (const ScoreFigure& figure : score.figures())
        lines.append(figure.label + " = " + figure.text + " | " +
                     (figure.number ? QString::number(*figure.number) : QStringLiteral("-")) + " | " +
                     figure.detail);
    // Percentages show one decimal and the average and weights two. The per-day weight is 500/31.
    // A backlog with no rows shows a dash and no number, while FB-7 (March 21st to 31st) shows its
    // 10 days with the invoice in the text and the detail.
    EXPECT_EQ(
        lines,
        (QStringList{
            "Facturas entregadas = 5 | 5 | ", "Entregadas el mismo día (%) = 40.0 | 40 | ",
            "Entregadas al día siguiente (%) = 20.0 | 20 | ", "Entregadas en 2 a 3 días (%) = 20.0 | 20 | ",
            "Entregadas en más de 3 días (%) = 20.0 | 20 | ", "Promedio de días a la entrega = 2.00 | 2 | ",
            "Percentil 90 de días a la entrega = 6 | 6 | ", "Peso entregado (Kg.) = 500.00 | 500 | ",
            "Peso entregado por día (Kg.) = 16.13 | 16.129 | ", "Facturas de recogen entregadas = 2 | 2 | ",
            "Pendientes de despacho = 0 | 0 | ", "Pendientes de despacho: días de la más antigua = - | - | ",
            "En ruta sin liquidar = 1 | 1 | ",
            "En ruta sin liquidar: días de la más antigua = 10 (FB-7) | 10 | FB-7",
            "Recogen por entregar = 0 | 0 | ", "Recogen por entregar: días de la más antigua = - | - | "}));
}

// In the workbook every figure is a number: the age of the oldest invoice too, its invoice in the
// column beside it; a figure without a value is the dash shown.
TEST(DispatchScore, TheWorkbookGivesTheOldestAgeAsANumberAndItsInvoiceApart) {
    ScoreRows rows = daysRows({0, 2});
    // FB-9 (March 1st) is older than FB-7, so the oldest on-the-road age is 30 days with FB-9
    // beside it.
    rows.onTheRoad =
        RowSet(StatusColumns, {statusRow("FB-7", QDate(2024, 3, 21)), statusRow("FB-9", March1)});
    // R-20211, dated March 26th, is 5 days old on March 31st.
    rows.pickupsWaiting = RowSet(StatusColumns, {statusRow("R-20211", QDate(2024, 3, 26))});
    const DispatchScore score = DispatchScore::compute(March1, QDate(2024, 3, 31), rows);
    // The workbook is written into a temporary directory that is removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    const QString path = dir.filePath("puntaje.xls");
    QString error;
    ASSERT_TRUE(score.saveWorkbook(path, &error)) << error.toStdString();
    QHash<QString, QJsonArray> byLabel;
    for (const QJsonValue& line : test::readSheetWithXlrd(path)) {
        const QJsonArray cells = line.toArray();
        // Sheet rows are keyed by element 1 of their first cell, the label, so checks do not
        // depend on row order.
        byLabel.insert(cells[0].toArray()[1].toString(), cells);
    }
    const auto expectRow = [&](const QString& label, const QJsonArray& value, const QJsonArray& detail) {
        SCOPED_TRACE(label.toStdString());
        ASSERT_TRUE(byLabel.contains(label));
        EXPECT_EQ(byLabel[label][1].toArray(), value);
        EXPECT_EQ(byLabel[label][2].toArray(), detail);
    };
    expectRow("CONCEPTO", test::textCell("VALOR"), test::textCell("DETALLE"));
    expectRow("En ruta sin liquidar: días de la más antigua", test::numberCell(30), test::textCell("FB-9"));
    expectRow("Recogen por entregar: días de la más antigua", test::numberCell(5), test::textCell("R-20211"));
    // No pending rows: the value cell holds the dash as text and the detail cell stays empty.
    expectRow("Pendientes de despacho: días de la más antigua", test::textCell("-"), test::emptyCell());
    expectRow("En ruta sin liquidar", test::numberCell(2), test::emptyCell());
    expectRow("Entregadas el mismo día (%)", test::numberCell(50), test::emptyCell());
}

// Sums of weights with two decimals carry binary noise (0.1 + 0.2 = 0.30000000000000004); the
// number a spreadsheet gets is the sum to the cent, as shown.
TEST(DispatchScore, WeightSumsAreGivenToTheCent) {
    // Both rows are invoiced and delivered on March 1st, inside a one-day period, so their weights
    // 0.1 and 0.2 add up.
    const DispatchScore score = DispatchScore::compute(
        March1, March1, deliveredOnly({deliveredRow("C1", 0, 0, 0.1), deliveredRow("C2", 0, 0, 0.2)}));
    ASSERT_NE(score.deliveredWeight, 0.3); // the noise this is about
    for (const ScoreFigure& figure : score.figures()) {
        if (figure.label == "Peso entregado (Kg.)") {
            EXPECT_EQ(figure.text, "0.30");
            ASSERT_TRUE(figure.number.has_value());
            // Exact comparison: the figure's number must be the rounded 0.3, not the noisy sum.
            EXPECT_EQ(*figure.number, 0.3);
        }
    }
}

TEST(DispatchScore, NoRowsIsAnEmptyPeriodWithoutFiguresToDivide) {
    const DispatchScore score = DispatchScore::compute(March1, March1, ScoreRows{});
    EXPECT_TRUE(score.isEmpty());
    EXPECT_EQ(score.delivered, 0);
    // With nothing delivered, share() returns 0 rather than dividing by zero.
    EXPECT_DOUBLE_EQ(score.share(0), 0);
    EXPECT_FALSE(score.reportDate.isValid());
    // Index 5 is the average-days figure in the grid's order; with no deliveries it is a dash with
    // no number.
    EXPECT_EQ(score.figures()[5].text, "-");
    EXPECT_FALSE(score.figures()[5].number.has_value());
    // Pickups alone are data.
    ScoreRows pickups;
    pickups.pickupsDelivered = RowSet(StatusColumns, {statusRow("R-1", March1)});
    // A single delivered pickup is enough to make the score non-empty.
    EXPECT_FALSE(DispatchScore::compute(March1, March1, pickups).isEmpty());
}

TEST(DispatchScore, TheDataCallsOfAPeriod) {
    // The call list is five executions of the same procedure over the period, dates written
    // day-month-year with an abbreviated month, differing only in @OPCION and in this order.
    EXPECT_EQ(ScoreDataCalls(QDate(2024, 3, 1), QDate(2024, 3, 15)),
              (QStringList{
                  "Exec nuvGetFacturas @FECHA_INICIAL='01-Mar-2024', @FECHA_FINAL='15-Mar-2024', @OPCION='W'",
                  "Exec nuvGetFacturas @FECHA_INICIAL='01-Mar-2024', @FECHA_FINAL='15-Mar-2024', @OPCION='L'",
                  "Exec nuvGetFacturas @FECHA_INICIAL='01-Mar-2024', @FECHA_FINAL='15-Mar-2024', @OPCION='M'",
                  "Exec nuvGetFacturas @FECHA_INICIAL='01-Mar-2024', @FECHA_FINAL='15-Mar-2024', @OPCION='U'",
                  "Exec nuvGetFacturas @FECHA_INICIAL='01-Mar-2024', @FECHA_FINAL='15-Mar-2024', "
                  "@OPCION='29'"}));
}

} // namespace
} // namespace despachos
