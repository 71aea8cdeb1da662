/*
 * Builds the dispatch scorecard for a date range. Five invoice queries are run in the order of
 * Options() over one dedicated connection and stored in ScoreRows, which compute() turns into
 * delivery-time figures, daily totals, the slowest customers and aged backlogs. figures() gives
 * the labelled figures with their numbers. sheets() lays out those figures and the tables as five
 * worksheets, and saveWorkbook() writes them as one workbook. compute() should only see rows from
 * a load that returned Loaded.
 */
#include "documents/DispatchScore.h"

#include "core/FacturasCalls.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "printing/SheetCells.h"
#include "printing/XlsWriter.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <memory>

namespace despachos {

namespace {

// The options of the data calls, in the order they are run.
const QStringList& Options() {
    // Position matters: result i of LoadScoreRows goes to targets[i], so W fills delivered, L
    // pickupsDelivered, M pickupsWaiting, U pendingDispatch and 29 onTheRoad.
    static const QStringList options{QStringLiteral("W"), QStringLiteral("L"), QStringLiteral("M"),
                                     QStringLiteral("U"), QStringLiteral("29")};
    return options;
}

QDate dateOf(const QVariant& value) {
    return DateValue(value, value.toString());
}

// A date-time passes through, a bare date becomes midnight of that day, null gives an invalid
// QDateTime, and any other value is parsed from its text.
QDateTime dateTimeOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    return value.isNull() ? QDateTime() : ParseDateTime(value.toString());
}

// The rows of one result with the columns it is read by, looked up once. Values are made only
// for the columns read: the status lists carry many a text that the figures do not need.
class Reader {
public:
    // Indexes are resolved once by name; at(which) takes the position of the name in this list, so
    // callers' enums must follow the same order.
    Reader(const RowSet& rows, std::initializer_list<const char*> names) : m_rows(rows) {
        for (const char* name : names)
            m_index.append(rows.columnIndex(QString::fromLatin1(name)));
    }
    // The first call stays on the row the set stands on, and each later call advances one row; an
    // empty set gives false at once.
    bool next() {
        if (m_started)
            m_rows.moveNext();
        m_started = true;
        return !m_rows.eof();
    }
    QVariant at(int which) const { return m_rows.value(m_index.at(which)); }

private:
    RowSet m_rows; // a copy shares the rows and reads them from where the original stands
    QList<int> m_index;
    bool m_started = false;
};

// Spans past the last bar are folded into it, so the last bar counts DeliveryDayBars - 1 days or
// more, as the '+' from dayBarName shows.
int dayBar(int days) {
    return std::min(days, DeliveryDayBars - 1);
}

// Upper bounds are inclusive and match ageBandName's labels; for example, 5 days falls in band 2,
// "4-7".
int ageBand(int days) {
    if (days <= 1)
        return 0;
    if (days <= 3)
        return 1;
    if (days <= 7)
        return 2;
    if (days <= 15)
        return 3;
    if (days <= 30)
        return 4;
    return 5;
}

QString count(int value) {
    return Format(double(value), QStringLiteral("#,##0"));
}

// A negative oldestDays means no waiting invoice had a valid date, shown as "-"; otherwise it
// shows the days, then the invoice in brackets.
QString oldest(const Backlog& backlog) {
    if (backlog.oldestDays < 0)
        return QStringLiteral("-");
    return count(backlog.oldestDays) + QStringLiteral(" (") + backlog.oldestInvoice + u')';
}

// Whether a line of the trips on the road has its delivery recorded: who received it, or when.
bool recorded(const QVariant& receiver, const QVariant& received) {
    return !receiver.toString().trimmed().isEmpty() || !received.toString().trimmed().isEmpty();
}

// Sums of weights to the cent, as they are shown: adding many figures of two decimals leaves
// binary noise (6039.200000000001) that a spreadsheet would show.
double cents(double value) {
    // For example, 6039.200000000001 times 100 rounds to 603920, which divided by 100 gives
    // 6039.2.
    return std::round(value * 100) / 100;
}

// Per-customer totals of delivered invoices and their delivery days, used to average the days per
// invoice.
struct CustomerSum {
    QString name;
    int invoices = 0;
    qint64 days = 0;
};

// The delivered invoices and weight of each day of the period from `from` to `to`, or only of the
// days with deliveries when the period is long.
std::vector<DayTotal> dailyTotals(const QDate& from, const QDate& to, const QHash<QDate, DayTotal>& byDay) {
    std::vector<DayTotal> perDay;
    // The period counts both ends: a range from the 1st to the 3rd is 3 days. It is 0 when either
    // date is invalid or `to` precedes `from`.
    const qint64 periodDays = from.isValid() && to.isValid() ? from.daysTo(to) + 1 : 0;
    // A short period lists every day, including days without deliveries. A longer or empty one
    // falls through to the days present in byDay, which are sorted by date because QHash keeps no
    // order.
    if (periodDays > 0 && periodDays <= MaxDailyDays) {
        for (QDate day = from; day <= to; day = day.addDays(1)) {
            // A day missing from byDay gives a default DayTotal, so its own day field is replaced
            // by the loop's day.
            const DayTotal found = byDay.value(day);
            perDay.push_back({day, found.invoices, found.weight});
        }
        return perDay;
    }
    for (const DayTotal& total : byDay)
        perDay.push_back(total);
    std::sort(perDay.begin(), perDay.end(),
              [](const DayTotal& a, const DayTotal& b) { return a.day < b.day; });
    return perDay;
}

// The ten slowest customers with SlowestMinInvoices or more: highest average first; more
// invoices, then the code, break ties.
std::vector<CustomerTime> slowestCustomers(const QHash<QString, CustomerSum>& customers) {
    std::vector<CustomerTime> slowest;
    for (auto it = customers.cbegin(); it != customers.cend(); ++it) {
        // Customers below SlowestMinInvoices are left out, so a single slow invoice cannot top the
        // list; for example, invoices taking 2, 4 and 9 days average 5.0.
        if (it->invoices >= SlowestMinInvoices)
            slowest.push_back({it.key(), it->name, it->invoices, double(it->days) / double(it->invoices)});
    }
    std::sort(slowest.begin(), slowest.end(), [](const CustomerTime& a, const CustomerTime& b) {
        if (a.averageDays != b.averageDays)
            return a.averageDays > b.averageDays;
        if (a.invoices != b.invoices)
            return a.invoices > b.invoices;
        return a.code < b.code;
    });
    // Trimming happens after the sort, so the ten kept are the ten slowest.
    if (slowest.size() > 10)
        slowest.resize(10);
    return slowest;
}

// Every invoice still waiting, aged from its date to `ageDate`.
void ageBacklogs(const ScoreRows& rows, const QDate& ageDate,
                 std::array<Backlog, BacklogKindCount>& backlogs) {
    // Each kind reads its own row set and fills the Backlog indexed by that kind.
    const std::pair<BacklogKind, const RowSet*> kinds[] = {
        {BacklogKind::PendingDispatch, &rows.pendingDispatch},
        {BacklogKind::OnTheRoad, &rows.onTheRoad},
        {BacklogKind::PickupsWaiting, &rows.pickupsWaiting}};
    for (const auto& [kind, set] : kinds) {
        Backlog& backlog = backlogs[size_t(kind)];
        // All three sets are read with the same four columns; RECIBE and FECHA_RECIBE only matter
        // for the trips on the road.
        Reader reader(*set, {"NUMERO", "FECHA", "RECIBE", "FECHA_RECIBE"});
        while (reader.next()) {
            // The trips' list keeps the invoices already confirmed delivered until the reception
            // closes; they are no longer waiting.
            if (kind == BacklogKind::OnTheRoad && recorded(reader.at(2), reader.at(3)))
                continue;
            // The count is raised before the date check, so an invoice without a valid date still
            // counts as waiting but goes into no age band and cannot be the oldest.
            ++backlog.count;
            const QDate issued = dateOf(reader.at(1));
            if (!issued.isValid())
                continue;
            // An invoice dated after ageDate ages 0, and the upper bound keeps the span within
            // int.
            const int age = int(std::clamp<qint64>(issued.daysTo(ageDate), 0, 1000000));
            ++backlog.byAge[size_t(ageBand(age))];
            // Strictly greater, so among equally old invoices the first one read stays the oldest.
            if (age > backlog.oldestDays) {
                backlog.oldestDays = age;
                backlog.oldestInvoice = reader.at(0).toString();
            }
        }
    }
}

} // namespace

QStringList ScoreDataCalls(const QDate& from, const QDate& to) {
    QStringList calls;
    for (const QString& option : Options())
        calls.append(FacturasCalls::InvoicesOfRange(from, to, option));
    return calls;
}

// The step callback is asked before any work, with 0 of total, and again after each stored result;
// a false answer returns Cancelled with the results stored so far left in rows. Every failure is
// shown through ShowError and returns Failed. The connection is closed on every return because
// unique_ptr owns it.
ScoreLoad LoadScoreRows(const QDate& from, const QDate& to, ScoreRows* rows,
                        const std::function<bool(int done, int total)>& step) {
    const QStringList calls = ScoreDataCalls(from, to);
    const int total = int(calls.size());
    if (step && !step(0, total))
        return ScoreLoad::Cancelled;
    ConnectionOptions options;
    options.connectionString = runContext().MainConnectionString;
    QString error;
    const std::unique_ptr<DbConnection> connection =
        openConnection(options, QStringLiteral("report"), &error);
    if (!connection) {
        ShowError(error);
        return ScoreLoad::Failed;
    }
    RowSet* targets[] = {&rows->delivered, &rows->pickupsDelivered, &rows->pickupsWaiting,
                         &rows->pendingDispatch, &rows->onTheRoad};
    for (int i = 0; i < total; ++i) {
        // Each call is checked before the next runs, so a failure stops the load with the earlier
        // results already stored.
        RowSet result = connection->execute(calls.at(i), &error);
        if (!result.ok()) {
            ShowError(error.isEmpty() ? QStringLiteral("La base de datos no pudo ejecutar el comando.")
                                      : error);
            return ScoreLoad::Failed;
        }
        result.rowCount(); // read to the end while the connection is open
        if (!result.ok())  // rows that failed half-way; the failure has been shown
            return ScoreLoad::Failed;
        *targets[i] = std::move(result);
        if (step && !step(i + 1, total))
            return ScoreLoad::Cancelled;
    }
    return ScoreLoad::Loaded;
}

// Reads only the rows it is given and opens no connection; each call builds a fresh score.
DispatchScore DispatchScore::compute(const QDate& from, const QDate& to, const ScoreRows& rows) {
    DispatchScore score;
    score.from = from;
    score.to = to;

    const RowSet* all[] = {&rows.delivered, &rows.pickupsDelivered, &rows.pickupsWaiting,
                           &rows.pendingDispatch, &rows.onTheRoad};
    // All five sets count toward the row total. The report date is taken from the REPORTDATE of
    // the first set that has a row, looking only at that set's first row.
    for (const RowSet* each : all) {
        score.m_rowCount += each->rowCount();
        // Once the date is valid, the && stops next() from being called, so the later sets are not
        // stepped.
        if (Reader first(*each, {"REPORTDATE"}); !score.reportDate.isValid() && first.next())
            score.reportDate = dateTimeOf(first.at(0));
    }
    // Backlogs are aged to the period's end, or to the report date's day when that comes earlier.
    score.ageDate = to;
    if (score.reportDate.isValid() && score.reportDate.date() < to)
        score.ageDate = score.reportDate.date();

    // ---- Delivered on a route: days from the invoice's date to its delivery's, in whole days.
    enum { Factura, Cliente, Nombre, Fecha, Entrega, Peso };
    // The enum above names these columns by position, so both lists must keep the same order.
    Reader delivered(rows.delivered,
                     {"FACTURA", "IDCLIENTE", "TNOMBRE", "FECHA", "ENTREGA", "PESO_ESTIMADO"});
    std::vector<int> days;
    days.reserve(size_t(rows.delivered.rowCount()));
    QHash<QString, CustomerSum> customers;
    QHash<QDate, DayTotal> byDay;
    while (delivered.next()) {
        const QDate invoiced = dateOf(delivered.at(Fecha));
        const QDate handed = dateOf(delivered.at(Entrega));
        // A missing date, or a delivery dated before its invoice, gives -1. Such a row is left out
        // of every delivered figure and counted only in leftOut.
        const qint64 span = invoiced.isValid() && handed.isValid() ? invoiced.daysTo(handed) : -1;
        if (span < 0) {
            ++score.leftOut;
            continue;
        }
        const int d = int(std::min<qint64>(span, 1000000));
        days.push_back(d);
        ++score.byDays[size_t(dayBar(d))];
        // Exactly one of these four counters is raised per row, so the four add up to delivered.
        if (d == 0)
            ++score.sameDay;
        else if (d == 1)
            ++score.nextDay;
        else if (d <= 3)
            ++score.twoToThree;
        else
            ++score.later;
        const double weight = ToNumber(delivered.at(Peso));
        score.deliveredWeight += weight;
        // Daily totals are keyed by the delivery's date, not the invoice's.
        DayTotal& total = byDay[handed];
        total.day = handed;
        ++total.invoices;
        total.weight += weight;

        const QString code = delivered.at(Cliente).toString();
        CustomerSum& customer = customers[code];
        // The name is taken from the customer's first row only.
        if (customer.invoices == 0)
            customer.name = delivered.at(Nombre).toString();
        ++customer.invoices;
        customer.days += d;
    }
    score.delivered = int(days.size());
    if (!days.empty()) {
        qint64 sum = 0;
        for (int d : days)
            sum += d;
        score.averageDays = double(sum) / double(days.size());
        // Nearest rank: the smallest number of days within which at least 90 % of the invoices
        // were delivered, the value at rank ceil(0.9 n) of the days in ascending order.
        const size_t rank = (9 * days.size() + 9) / 10;
        // nth_element only places the value at rank - 1 and leaves the rest partly ordered; days
        // is not read in order afterwards.
        std::nth_element(days.begin(), days.begin() + std::ptrdiff_t(rank - 1), days.end());
        score.percentile90 = days[rank - 1];
    }

    // ---- Per day: every day of the period, or only the days with deliveries of a long period.
    score.perDay = dailyTotals(from, to, byDay);
    // ---- The slowest customers: highest average first; more invoices, then the code, break ties.
    score.slowest = slowestCustomers(customers);

    // Pickups that were delivered are only counted; their dates do not enter the delivery-time
    // figures.
    score.pickupsDelivered = int(rows.pickupsDelivered.rowCount());

    // ---- Backlog: every invoice still waiting, aged from its date to the age date.
    ageBacklogs(rows, score.ageDate, score.backlog);
    return score;
}

double DispatchScore::share(int part) const {
    // A percentage of the delivered invoices, 0 when there are none: 3 of 8 gives 37.5.
    return delivered > 0 ? 100.0 * part / delivered : 0;
}

double DispatchScore::weightPerDay() const {
    // The weight is spread over every day of the period, including days without deliveries: 300 Kg
    // over 3 days gives 100.
    const qint64 periodDays = from.isValid() && to.isValid() ? from.daysTo(to) + 1 : 0;
    return periodDays > 0 ? deliveredWeight / double(periodDays) : 0;
}

QString DispatchScore::slowestTitle() {
    return QStringLiteral("Clientes con la entrega más lenta (%1 facturas o más)").arg(SlowestMinInvoices);
}

QString DispatchScore::kindName(BacklogKind kind) {
    switch (kind) {
    case BacklogKind::PendingDispatch:
        return QStringLiteral("Pendientes de despacho");
    case BacklogKind::OnTheRoad:
        return QStringLiteral("En ruta sin liquidar");
    case BacklogKind::PickupsWaiting:
        return QStringLiteral("Recogen por entregar");
    }
    // Reached only by a value outside the three named kinds.
    return {};
}

QString DispatchScore::ageBandName(int band) {
    static const char* const names[AgeBandCount] = {"0-1", "2-3", "4-7", "8-15", "16-30", "31+"};
    // A band outside 0 .. AgeBandCount - 1 gives an empty name.
    return band >= 0 && band < AgeBandCount ? QString::fromUtf8(names[band]) : QString();
}

QString DispatchScore::dayBarName(int bar) {
    return bar == DeliveryDayBars - 1 ? QString::number(bar) + u'+' : QString::number(bar);
}

std::vector<ScoreFigure> DispatchScore::figures() const {
    std::vector<ScoreFigure> list;
    // number is the value a spreadsheet receives; nullopt marks a figure that has none and shows
    // as text only.
    const auto add = [&list](const QString& label, const QString& text, std::optional<double> number,
                             const QString& detail = QString()) {
        list.push_back(ScoreFigure{label, text, number, detail});
    };
    const auto percent = [&](const QString& label, int part) {
        add(label, Format(share(part), QStringLiteral("0.0")), share(part));
    };
    add(QStringLiteral("Facturas entregadas"), count(delivered), delivered);
    percent(QStringLiteral("Entregadas el mismo día (%)"), sameDay);
    percent(QStringLiteral("Entregadas al día siguiente (%)"), nextDay);
    percent(QStringLiteral("Entregadas en 2 a 3 días (%)"), twoToThree);
    percent(QStringLiteral("Entregadas en más de 3 días (%)"), later);
    // With no delivered invoices, the average and the percentile show "-" and carry no number.
    if (delivered > 0) {
        add(QStringLiteral("Promedio de días a la entrega"), Format(averageDays, QStringLiteral("#,##0.00")),
            averageDays);
        add(QStringLiteral("Percentil 90 de días a la entrega"), count(percentile90), percentile90);
    } else {
        add(QStringLiteral("Promedio de días a la entrega"), QStringLiteral("-"), std::nullopt);
        add(QStringLiteral("Percentil 90 de días a la entrega"), QStringLiteral("-"), std::nullopt);
    }
    add(QStringLiteral("Peso entregado (Kg.)"), Format(deliveredWeight, QStringLiteral("#,##0.00")),
        cents(deliveredWeight));
    add(QStringLiteral("Peso entregado por día (Kg.)"), Format(weightPerDay(), QStringLiteral("#,##0.00")),
        weightPerDay());
    add(QStringLiteral("Facturas de recogen entregadas"), count(pickupsDelivered), pickupsDelivered);
    for (BacklogKind kind :
         {BacklogKind::PendingDispatch, BacklogKind::OnTheRoad, BacklogKind::PickupsWaiting}) {
        const Backlog& b = backlogOf(kind);
        add(kindName(kind), count(b.count), b.count);
        std::optional<double> age;
        if (b.oldestDays >= 0)
            age = b.oldestDays;
        // The detail carries the oldest invoice's number and stays empty when no invoice was aged.
        add(kindName(kind) + QStringLiteral(": días de la más antigua"), oldest(b), age, b.oldestInvoice);
    }
    // This row appears only when at least one delivered row had no usable dates.
    if (leftOut > 0)
        add(QStringLiteral("Entregadas sin fechas válidas (no contadas)"), count(leftOut), leftOut);
    return list;
}

// Every sheet has its headings in row 0 and data from row 1; the sheets keep the order in which
// they are added.
std::vector<XlsWriter> DispatchScore::sheets() const {
    std::vector<XlsWriter> book;
    const auto headings = [](XlsWriter& sheet, const QStringList& texts) {
        for (int c = 0; c < texts.size(); ++c)
            sheet.setText(0, c, texts.at(c));
    };

    XlsWriter& figuresSheet = book.emplace_back(QStringLiteral("Cifras"));
    headings(figuresSheet, {QStringLiteral("CONCEPTO"), QStringLiteral("VALOR"), QStringLiteral("DETALLE")});
    int row = 1;
    for (const ScoreFigure& figure : figures()) {
        figuresSheet.setText(row, 0, figure.label);
        // The figure as the view and the report show it, rounded as shown; one shown with its
        // detail ("5 (FA-20211)") is its number alone here, the detail in a column of its own.
        if (figure.number && !figure.detail.isEmpty())
            figuresSheet.setNumber(row, 1, *figure.number);
        else
            WriteShownCell(figuresSheet, row, 1, figure.text,
                           figure.number ? CellKind::Number : CellKind::Text);
        if (!figure.detail.isEmpty())
            figuresSheet.setText(row, 2, figure.detail);
        ++row;
    }

    XlsWriter& daysSheet = book.emplace_back(QStringLiteral("Por día"));
    headings(daysSheet, {QStringLiteral("FECHA"), QStringLiteral("FACTURAS"), QStringLiteral("PESO Kg.")});
    row = 1;
    for (const DayTotal& day : perDay) {
        // When the date cannot be written as a date cell, the same day goes in as text in the
        // list's date format.
        if (!WriteShownDate(daysSheet, row, 0, QDateTime(day.day, QTime(0, 0)), false))
            daysSheet.setText(row, 0, Format(day.day, QStringLiteral("dd-MMM-yyyy")));
        daysSheet.setNumber(row, 1, day.invoices);
        daysSheet.setNumber(row, 2, cents(day.weight));
        ++row;
    }

    XlsWriter& barsSheet = book.emplace_back(QStringLiteral("Días a la entrega"));
    headings(barsSheet, {QStringLiteral("DIAS"), QStringLiteral("FACTURAS")});
    // There is one row per bar, including bars with no invoices, so this sheet always has the same
    // size.
    for (int bar = 0; bar < DeliveryDayBars; ++bar) {
        barsSheet.setText(bar + 1, 0, dayBarName(bar));
        barsSheet.setNumber(bar + 1, 1, byDays[size_t(bar)]);
    }

    XlsWriter& ageSheet = book.emplace_back(QStringLiteral("Pendientes por antigüedad"));
    headings(ageSheet,
             {QStringLiteral("DIAS"), kindName(BacklogKind::PendingDispatch).toUpper(),
              kindName(BacklogKind::OnTheRoad).toUpper(), kindName(BacklogKind::PickupsWaiting).toUpper()});
    for (int band = 0; band < AgeBandCount; ++band) {
        ageSheet.setText(band + 1, 0, ageBandName(band));
        // kind indexes backlog directly and fills column kind + 1.
        for (int kind = 0; kind < BacklogKindCount; ++kind)
            ageSheet.setNumber(band + 1, kind + 1, backlog[size_t(kind)].byAge[size_t(band)]);
    }

    XlsWriter& slowSheet = book.emplace_back(QStringLiteral("Clientes más lentos"));
    headings(slowSheet, {QStringLiteral("CLIENTE"), QStringLiteral("NOMBRE"), QStringLiteral("FACTURAS"),
                         QStringLiteral("PROMEDIO DIAS")});
    row = 1;
    for (const CustomerTime& customer : slowest) {
        slowSheet.setText(row, 0, customer.code);
        slowSheet.setText(row, 1, customer.name);
        slowSheet.setNumber(row, 2, customer.invoices);
        // The average goes through the shown text, so the cell holds the two-decimal figure the
        // view shows.
        WriteShownCell(slowSheet, row, 3, Format(customer.averageDays, QStringLiteral("#,##0.00")),
                       CellKind::Number);
        ++row;
    }
    return book;
}

// The pointers point into book, which lives until the function returns, so they stay valid through
// the save.
bool DispatchScore::saveWorkbook(const QString& path, QString* error) const {
    const std::vector<XlsWriter> book = sheets();
    std::vector<const XlsWriter*> list;
    for (const XlsWriter& sheet : book)
        list.push_back(&sheet);
    return XlsWriter::saveWorkbook(list, path, error);
}

} // namespace despachos
