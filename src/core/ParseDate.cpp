/*
 * Reads dates, datetimes, times and plain numbers typed by the user. parseMoment tries, in order,
 * an ISO date, a day with a month name, a day-first numeric date, and then a time alone. Each date
 * may carry an optional time with seconds, fractions and an AM/PM marker. A time alone is put on
 * dayZero() and marked as having no date. ParseDate and ParseDateTime build on parseMoment and
 * return invalid values when it fails. parseNumber accepts a plain or exponent decimal with commas
 * removed.
 */
#include "core/ParseDate.h"

#include "core/Format.h"
#include "core/FormatDates.h"

#include <QRegularExpression>
#include <cmath>

namespace despachos {

namespace formatting {

namespace {

// The five groups are hour, minute, second, fraction and AM/PM letter; the letter may be followed
// by M, with or without dots, as in "p.m.".
const QString TimePart =
    QStringLiteral("(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?(?:\\s*([AaPp])(?:\\.?[Mm]\\.?)?)?");

std::optional<QTime> timeFrom(const QRegularExpressionMatch& match, int first) {
    // Without a time part the moment is midnight.
    if (!match.hasCaptured(first))
        return QTime(0, 0);
    int hour = match.captured(first).toInt();
    const int minute = match.captured(first + 1).toInt();
    const int second = match.hasCaptured(first + 2) ? match.captured(first + 2).toInt() : 0;
    const int msec = match.hasCaptured(first + 3)
                         ? QString(match.captured(first + 3) + QStringLiteral("00")).left(3).toInt()
                         : 0;
    if (match.hasCaptured(first + 4)) {
        // With a marker, an hour above 12, as in "13:00 PM", is refused.
        if (hour > 12)
            return std::nullopt;
        const bool afternoon = match.captured(first + 4).compare(u"p", Qt::CaseInsensitive) == 0;
        // 12 AM becomes 0 and 12 PM stays 12: 12 % 12 gives 0, plus 12 for PM.
        hour = hour % 12 + (afternoon ? 12 : 0);
    }
    const QTime time(hour, minute, second, msec);
    // Out-of-range values such as 25:00 or 10:61 fail here.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

int monthFromName(const QString& name) {
    for (int month = 1; month <= 12; ++month) {
        const QString full = monthName(month, false);
        // A name matches the month name in full or by its first three letters, in any case; other
        // abbreviations such as "Sept" do not match.
        if (name.compare(full, Qt::CaseInsensitive) == 0 ||
            name.compare(full.left(3), Qt::CaseInsensitive) == 0)
            return month;
    }
    return 0;
}

int fullYear(const QString& digits) {
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    // Two-digit years pivot at 30: "29" gives 2029 and "30" gives 1930.
    return year < 30 ? 2000 + year : 1900 + year;
}

} // namespace

std::optional<ParsedMoment> parseMoment(const QString& input) {
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:(?:T|\\s+)") +
                                        TimePart + QStringLiteral(")?$"));
    static const QRegularExpression named(
        QStringLiteral("^(\\d{1,2})[- /]([A-Za-z]{3,9})[- /](\\d{4}|\\d{2})(?:\\s+") + TimePart +
        QStringLiteral(")?$"));
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})[-/.](\\d{1,2})[-/.](\\d{4})(?:\\s+") + TimePart + QStringLiteral(")?$"));
    static const QRegularExpression timeOnly(QStringLiteral("^") + TimePart + QStringLiteral("$"));

    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    ParsedMoment parsed;
    QRegularExpressionMatch match;
    // The date patterns take groups 1 to 3, so their time starts at group 4; a time alone starts
    // at 1.
    int timeGroup = 4;
    if ((match = iso.match(text)).hasMatch()) {
        parsed.date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    } else if ((match = named.match(text)).hasMatch()) {
        const int month = monthFromName(match.captured(2));
        if (month == 0)
            return std::nullopt;
        parsed.date = QDate(fullYear(match.captured(3)), month, match.captured(1).toInt());
    } else if ((match = dayFirst.match(text)).hasMatch()) {
        // Numeric dates are read day first: "03/04/2024" is 3 April.
        parsed.date = QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    } else if ((match = timeOnly.match(text)).hasMatch()) {
        parsed.date = dayZero();
        timeGroup = 1;
    } else {
        return std::nullopt;
    }
    // An impossible date such as 2024-02-30 fails the whole input.
    if (!parsed.date.isValid())
        return std::nullopt;
    parsed.hasDate = timeGroup != 1;
    const std::optional<QTime> time = timeFrom(match, timeGroup);
    if (!time)
        return std::nullopt;
    parsed.time = *time;
    return parsed;
}

std::optional<double> parseNumber(const QString& input) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString text = input.trimmed();
    // Commas are taken as thousands separators: "1,234.5" reads as 1234.5. They are removed
    // anywhere, so "1,2" reads as 12.
    text.remove(u',');
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok); // QString::toDouble always reads the C locale
    // An overflowing value such as "1e400" is refused rather than given as infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace formatting

using formatting::ParsedMoment;
using formatting::parseMoment;

QDate ParseDate(const QString& text) {
    const std::optional<ParsedMoment> parsed = parseMoment(text);
    // Input that was only a time yields an invalid date.
    return parsed && parsed->hasDate ? parsed->date : QDate();
}

QDateTime ParseDateTime(const QString& text) {
    const std::optional<ParsedMoment> parsed = parseMoment(text);
    // A time alone gives a datetime on dayZero().
    return parsed ? QDateTime(parsed->date, parsed->time) : QDateTime();
}

} // namespace despachos
