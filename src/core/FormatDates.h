#pragma once

// The dates of Format: the day count that numbers and dates share (day 0 is 30-Dec-1899, the
// time of day its fraction), the English month names, and a date and time written with a date
// pattern (the tokens are listed in core/Format.h).
//
// Usage: formatMoment(momentOf(date, time), QStringLiteral("dd-mmm-yyyy h:nn AM/PM"));
// daysOf(moment) and momentFromDays(days) between a moment and its day count.

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace despachos::formatting {

// A date and time of day, kept apart so that no time zone ever shifts them.
struct Moment {
    QDate date;
    int msecs = 0; // since midnight

    bool isValid() const { return date.isValid(); }
    QTime time() const { return QTime::fromMSecsSinceStartOfDay(msecs); }
};

// Day 0 of the day count that numbers and dates share.
const QDate& dayZero();
// January..December (1..12), or their first three letters.
QString monthName(int month, bool abbreviated);

// The moment of a date and time; an invalid time counts as midnight.
Moment momentOf(const QDate& date, const QTime& time);
// Days since 30-Dec-1899 with the time as the fraction; before that day the whole part counts
// back and the fraction still counts forward, as the day count always did. nullopt when the
// count is no number or lies beyond any date.
std::optional<Moment> momentFromDays(double days);
double daysOf(const Moment& moment);

// The moment written with a date pattern, rounded to whole seconds.
QString formatMoment(const Moment& moment, const QString& pattern);
// The general form of a date: the date alone at midnight, the time alone on day zero.
QString generalMoment(const Moment& moment);

} // namespace despachos::formatting
