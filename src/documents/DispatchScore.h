#pragma once

// Dispatch scoring, the figures of the statistics view ("Puntaje de Despachos") for a period:
// how fast invoices reach customers, how much waits to be dispatched or settled and how old that
// backlog is. They are computed here, without Widgets, from the rows of the delivery reports'
// own data calls (the delivery times and the four delivery status lists), so they come out the
// same from the embedded database and from the central server:
//
//     ScoreRows rows;
//     if (LoadScoreRows(from, to, &rows) == ScoreLoad::Loaded) {
//         const DispatchScore score = DispatchScore::compute(from, to, rows);
//         if (!score.isEmpty()) ... score.figures(), score.perDay, score.saveWorkbook(path, &error)
//     }
//
// The window draws it, arRep_Estadistica prints it.

#include "core/DbGateway.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace despachos {

class XlsWriter;

// The rows of the five data calls of a period, as they came, each at its first row.
struct ScoreRows {
    RowSet delivered;        // 'W': invoices delivered on a route in the period
    RowSet pickupsDelivered; // 'L': pickup invoices handed over in the period
    RowSet pickupsWaiting;   // 'M': pickup invoices of the period still waiting for their customer
    RowSet pendingDispatch;  // 'U': invoices of the period still waiting to be dispatched
    RowSet onTheRoad;        // '29': invoices on trips of the period whose reception is open
};

// The data calls of a period, in the order LoadScoreRows runs them ('W', 'L', 'M', 'U', '29').
QStringList ScoreDataCalls(const QDate& from, const QDate& to);

enum class ScoreLoad { Loaded, Cancelled, Failed };

// Runs the data calls on a connection of its own on the run context's connection text (the
// "report" channel, as the reports read their rows). `step(done, total)` is called before each
// call and once after the last; when it answers false the load stops there (Cancelled). A
// connection or a call that fails has been shown with ShowError (Failed).
ScoreLoad LoadScoreRows(const QDate& from, const QDate& to, ScoreRows* rows,
                        const std::function<bool(int done, int total)>& step = {});

enum class BacklogKind { PendingDispatch, OnTheRoad, PickupsWaiting };
constexpr int BacklogKindCount = 3;

// Invoices by days to delivery: 0 to 9, and a last bar for 10 or more.
constexpr int DeliveryDayBars = 11;
// Backlog ages in days: 0-1, 2-3, 4-7, 8-15, 16-30, 31 or more.
constexpr int AgeBandCount = 6;
// Periods up to this many days list every day in the per-day table; longer ones only the days
// with deliveries, so that a period of decades stays a small table.
constexpr int MaxDailyDays = 366;
// The slowest customers are ranked among those with at least this many delivered invoices in the
// period: one late invoice says little about a customer.
constexpr int SlowestMinInvoices = 3;

struct Backlog {
    int count = 0;
    int oldestDays = -1; // age of the oldest invoice; -1 with none
    QString oldestInvoice;
    std::array<int, AgeBandCount> byAge{};
};

struct DayTotal {
    QDate day;
    int invoices = 0;
    double weight = 0;
};

struct CustomerTime {
    QString code;
    QString name;
    int invoices = 0;
    double averageDays = 0;
};

// One line of the figures grid: its caption, the text shown and, where it is a figure, the
// number a spreadsheet gets, with what the number alone does not say (the oldest invoice).
struct ScoreFigure {
    QString label;
    QString text;
    std::optional<double> number;
    QString detail;
};

struct DispatchScore {
    QDate from;
    QDate to;
    // The day backlog ages are counted to: the period's last day, or the server's day (the
    // REPORTDATE of the rows) when the period ends later.
    QDate ageDate;
    // The server's clock when the rows were read; invalid when no row came.
    QDateTime reportDate;

    // Delivered invoices whose invoice and delivery dates both read as dates, the delivery not
    // before the invoice; the others are left out of every delivery figure and counted here.
    int delivered = 0;
    int leftOut = 0;
    int sameDay = 0;    // 0 days
    int nextDay = 0;    // 1 day
    int twoToThree = 0; // 2 or 3 days
    int later = 0;      // 4 days or more
    double averageDays = 0;
    int percentile90 = 0;
    std::array<int, DeliveryDayBars> byDays{};
    double deliveredWeight = 0;
    std::vector<DayTotal> perDay;
    int pickupsDelivered = 0;
    // On the road: the invoices of trips not yet received with nothing recorded, neither a
    // delivery nor a return.
    std::array<Backlog, BacklogKindCount> backlog{};
    // At most ten with SlowestMinInvoices or more, slowest average first.
    std::vector<CustomerTime> slowest;

    static DispatchScore compute(const QDate& from, const QDate& to, const ScoreRows& rows);

    // No row came from any call: nothing to show, print or export.
    bool isEmpty() const { return m_rowCount == 0; }
    const Backlog& backlogOf(BacklogKind kind) const { return backlog[size_t(kind)]; }
    // Percentage of the delivered invoices (0 with none).
    double share(int count) const;
    // Delivered weight over the days of the period.
    double weightPerDay() const;

    // The figures grid, in the order the window, the report and the spreadsheet show it.
    std::vector<ScoreFigure> figures() const;

    // The spreadsheet, one sheet per table: the figures, the days, the days to delivery, the
    // backlog by age and the slowest customers.
    std::vector<XlsWriter> sheets() const;
    bool saveWorkbook(const QString& path, QString* error) const;

    // The caption of the slowest customers, saying who is ranked.
    static QString slowestTitle();
    static QString kindName(BacklogKind kind);
    static QString ageBandName(int band);
    static QString dayBarName(int bar);

private:
    qsizetype m_rowCount = 0;
};

} // namespace despachos
