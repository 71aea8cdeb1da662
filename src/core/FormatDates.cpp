/*
 * Writes a date and time with a date pattern. The pattern is split once into tokens: literal runs,
 * runs of one token letter with their length, and AM/PM marks. Month runs next to an hour or
 * seconds are then turned into minutes, and each token is rendered from a Moment rounded to whole
 * seconds. The parsed tokens of the last pattern are kept per thread, so repeated calls with one
 * pattern skip parsing. The day-count helpers convert between a Moment and a double whose whole
 * part counts days from day zero and whose fraction is the time of day.
 */
#include "core/FormatDates.h"

#include <QList>
#include <algorithm>
#include <array>
#include <cmath>

namespace despachos::formatting {

namespace {

// Indexed by month - 1, so monthName needs a month from 1 to 12.
const std::array<const char*, 12> MonthNames = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
// Indexed by weekdayNumber - 1, starting with Sunday.
const std::array<const char*, 7> WeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

constexpr qint64 MsecsPerDay = 86400000;

// Sunday is day 1, as in the weekday numbers of the pattern.
int weekdayNumber(const QDate& date) {
    // QDate numbers Monday 1 to Sunday 7. The modulo maps Sunday's 7 to 0, so Sunday gives 1,
    // Monday 2 and Saturday 7.
    return date.dayOfWeek() % 7 + 1;
}

QString weekdayName(const QDate& date, bool abbreviated) {
    const QString name = QString::fromLatin1(WeekdayNames[std::size_t(weekdayNumber(date) - 1)]);
    return abbreviated ? name.left(3) : name;
}

// Shown times are whole seconds, rounded to the nearest.
Moment roundedToSeconds(Moment moment) {
    // Adding 500 before the integer division rounds half up: 1499 ms becomes 1000 and 1500 becomes
    // 2000. 86399600 becomes 86400000, which the next step wraps to midnight of the following day.
    moment.msecs = int((qint64(moment.msecs) + 500) / 1000 * 1000);
    if (moment.msecs >= MsecsPerDay) {
        moment.msecs -= int(MsecsPerDay);
        moment.date = moment.date.addDays(1);
    }
    return moment;
}

enum class DateTokenKind { Literal, Day, Month, Year, Hour, Minute, Second, Weekday, Week, Quarter, AmPm };

struct DateToken {
    DateTokenKind kind = DateTokenKind::Literal;
    int count = 0; // letters in the run
    QString text;  // literal text, or the AM/PM token as written
};

// The length of the AM/PM token written at `position` (AM/PM, AMPM or A/P, any case), or 0.
qsizetype amPmLength(const QString& pattern, qsizetype position) {
    // Compared without regard to case, so am/pm and a/p are found too. The token keeps the
    // spelling as written, and amPmText takes its letter case from that spelling.
    for (QStringView word : {QStringView(u"AM/PM"), QStringView(u"AMPM"), QStringView(u"A/P")}) {
        if (pattern.mid(position, word.size()).compare(word, Qt::CaseInsensitive) == 0)
            return word.size();
    }
    return 0;
}

DateTokenKind tokenKindOf(char16_t lower) {
    switch (lower) {
    case u'd':
        return DateTokenKind::Day;
    case u'm':
        return DateTokenKind::Month;
    case u'y':
        return DateTokenKind::Year;
    case u'h':
        return DateTokenKind::Hour;
    case u'n':
        return DateTokenKind::Minute;
    case u's':
        return DateTokenKind::Second;
    case u'w':
        return DateTokenKind::Weekday;
    case u'q':
        return DateTokenKind::Quarter;
    default:
        return DateTokenKind::Literal;
    }
}

QList<DateToken> parseDateTokens(const QString& pattern);
void markMinutes(QList<DateToken>& tokens);

// A list or report formats many values with one pattern: its tokens are worked out once.
const QList<DateToken>& dateTokens(const QString& pattern) {
    // The returned reference points into thread-local storage that the next call on the same
    // thread may replace. A null pattern is remembered as empty text, so the null test forces
    // parsing only on a thread's first call.
    thread_local QString lastPattern;
    thread_local QList<DateToken> lastTokens;
    if (lastPattern.isNull() || pattern != lastPattern) {
        lastTokens = parseDateTokens(pattern);
        lastPattern = pattern.isNull() ? QStringLiteral("") : pattern;
    }
    return lastTokens;
}

// Walks the pattern once, left to right: escapes and quotes become literal text, and AM/PM marks
// are taken before single letters. A run of one token letter in any mix of case becomes one token
// with its length, and neighbouring literals merge into one token. Minutes are marked only after
// the whole list exists, because a month run needs to see the tokens on both sides.
QList<DateToken> parseDateTokens(const QString& pattern) {
    QList<DateToken> tokens;
    auto appendLiteral = [&tokens](const QString& text) {
        if (!tokens.isEmpty() && tokens.last().kind == DateTokenKind::Literal)
            tokens.last().text += text;
        else
            tokens.append(DateToken{DateTokenKind::Literal, 0, text});
    };
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'\\') {
            // A trailing backslash with nothing after it is dropped.
            if (i + 1 < pattern.size())
                appendLiteral(pattern.at(i + 1));
            i += 2;
            continue;
        }
        if (c == u'"') {
            qsizetype close = pattern.indexOf(u'"', i + 1);
            // A quote with no closing quote takes the rest of the pattern as literal text.
            if (close < 0)
                close = pattern.size();
            appendLiteral(pattern.mid(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        // Tried before the letter runs, so the M of AMPM is never read as a month.
        if (const qsizetype length = amPmLength(pattern, i); length > 0) {
            tokens.append(DateToken{DateTokenKind::AmPm, 0, pattern.mid(i, length)});
            i += length;
            continue;
        }
        const char16_t lower = c.toLower().unicode();
        const DateTokenKind kind = tokenKindOf(lower);
        if (kind == DateTokenKind::Literal) {
            appendLiteral(c);
            ++i;
            continue;
        }
        qsizetype end = i;
        // The run ends at the first different letter. So "ddMM" gives a day token of 2 and a month
        // token of 2, while "dD" is one day token of 2.
        while (end < pattern.size() && pattern.at(end).toLower() == QChar(lower))
            ++end;
        DateToken token{kind, int(end - i), QString()};
        // One w is the weekday number, and two or more are the week of the year. A q gives the
        // quarter whatever its count.
        if (kind == DateTokenKind::Weekday && token.count >= 2)
            token.kind = DateTokenKind::Week;
        tokens.append(token);
        i = end;
    }
    markMinutes(tokens);
    return tokens;
}

// m and mm next to an hour or seconds are the minutes.
void markMinutes(QList<DateToken>& tokens) {
    // Only m and mm can turn into minutes; mmm and mmmm stay month names. Literals are skipped
    // when looking for neighbours. In "h:mm" the hour before the colon makes mm the minutes, and
    // in "mm:ss" the seconds after it do, while "mm/dd" stays a month.
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        DateToken& token = tokens[t];
        if (token.kind != DateTokenKind::Month || token.count > 2)
            continue;
        qsizetype before = t - 1;
        while (before >= 0 && tokens.at(before).kind == DateTokenKind::Literal)
            --before;
        qsizetype after = t + 1;
        while (after < tokens.size() && tokens.at(after).kind == DateTokenKind::Literal)
            ++after;
        if ((before >= 0 && tokens.at(before).kind == DateTokenKind::Hour) ||
            (after < tokens.size() && tokens.at(after).kind == DateTokenKind::Second))
            token.kind = DateTokenKind::Minute;
    }
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A one-letter token without a leading zero, a two-letter one with it.
QString digitsText(int value, int count) {
    // Any count other than 1 pads to two digits, so a run such as hhh also shows two digits.
    return count == 1 ? QString::number(value) : twoDigits(value);
}

// Counts 3 and 4 give weekday names, and 5 gives the date as dd-Mmm-yyyy. Six or more give the
// weekday, the full month name, a two-digit day and the year.
QString dayText(const QDate& date, int count) {
    switch (count) {
    case 1:
    case 2:
        return digitsText(date.day(), count);
    case 3:
    case 4:
        return weekdayName(date, count == 3);
    case 5:
        return twoDigits(date.day()) + u'-' + monthName(date.month(), true) + u'-' +
               QString::number(date.year());
    default:
        return weekdayName(date, false) + QStringLiteral(", ") + monthName(date.month(), false) + u' ' +
               twoDigits(date.day()) + QStringLiteral(", ") + QString::number(date.year());
    }
}

QString monthText(const QDate& date, int count) {
    return count <= 2 ? digitsText(date.month(), count) : monthName(date.month(), count == 3);
}

QString yearText(const QDate& date, int count) {
    // A single y is the day of the year (1 to 366). Three or more y letters all give the
    // four-digit year, zero-padded, so year 5 shows 0005.
    if (count == 1)
        return QString::number(date.dayOfYear());
    if (count == 2)
        return twoDigits(date.year() % 100);
    return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString hourText(int hour, int count, bool twelveHour) {
    if (twelveHour) {
        // On the twelve-hour clock 0 and 12 both show 12, and 13 shows 1.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    return digitsText(hour, count);
}

QString weekText(const QDate& date) {
    const QDate first(date.year(), 1, 1);
    // Weeks start on Sunday, and week 1 holds January 1. Adding the weekday offset of January 1
    // makes each Sunday start a new week. With January 1 on a Tuesday (number 3), January 5 gives
    // (4 + 2) / 7 + 1 = 1, and Sunday January 6 gives (5 + 2) / 7 + 1 = 2.
    return QString::number((date.dayOfYear() - 1 + weekdayNumber(first) - 1) / 7 + 1);
}

// The AM/PM mark as `written` in the pattern: AM/PM and A/P follow the case they are written in;
// AMPM is the regional "AM"/"PM".
QString amPmText(const QTime& time, const QString& written) {
    const bool afternoon = time.hour() >= 12;
    QString mark;
    // Only the three-character A/P gives a single letter.
    if (written.size() == 3) // A/P
        mark = afternoon ? QStringLiteral("P") : QStringLiteral("A");
    else
        mark = afternoon ? QStringLiteral("PM") : QStringLiteral("AM");
    // The four-character AMPM always stays upper case. AM/PM and A/P turn lower case when their
    // first letter is written lower, so am/pm gives pm.
    if (written.size() != 4 && written.at(0).isLower())
        mark = mark.toLower();
    return mark;
}

// What a moment's token shows; hours on a twelve-hour clock when the pattern has an AM/PM mark.
QString tokenText(const DateToken& token, const QDate& date, const QTime& time, bool twelveHour) {
    switch (token.kind) {
    case DateTokenKind::Literal:
        return token.text;
    case DateTokenKind::Day:
        return dayText(date, token.count);
    case DateTokenKind::Month:
        return monthText(date, token.count);
    case DateTokenKind::Year:
        return yearText(date, token.count);
    case DateTokenKind::Hour:
        return hourText(time.hour(), token.count, twelveHour);
    case DateTokenKind::Minute:
        return digitsText(time.minute(), token.count);
    case DateTokenKind::Second:
        return digitsText(time.second(), token.count);
    case DateTokenKind::Weekday:
        return QString::number(weekdayNumber(date));
    case DateTokenKind::Week:
        return weekText(date);
    case DateTokenKind::Quarter:
        // Months 1 to 3 give quarter 1, and month 8 gives 7 / 3 + 1 = 3.
        return QString::number((date.month() - 1) / 3 + 1);
    case DateTokenKind::AmPm:
        return amPmText(time, token.text);
    }
    return QString();
}

} // namespace

const QDate& dayZero() {
    static const QDate zero(1899, 12, 30);
    return zero;
}

QString monthName(int month, bool abbreviated) {
    const QString name = QString::fromLatin1(MonthNames[std::size_t(month - 1)]);
    return abbreviated ? name.left(3) : name;
}

Moment momentOf(const QDate& date, const QTime& time) {
    return Moment{date, time.isValid() ? time.msecsSinceStartOfDay() : 0};
}

std::optional<Moment> momentFromDays(double days) {
    // Infinite or NaN counts, and counts beyond three million days either way, give nullopt before
    // QDate::addDays is reached.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return std::nullopt;
    // trunc rounds toward zero, and the fraction is taken as a positive distance from the whole
    // part. So -1.25 gives day -1 plus 0.25 of a day: 06:00 on the day before day zero.
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    qint64 msecs = qRound64(fraction * double(MsecsPerDay));
    qint64 dayNumber = qint64(whole);
    // A fraction that rounds to a whole day moves the date one day further from day zero and
    // leaves the time at midnight.
    if (msecs >= MsecsPerDay) {
        msecs -= MsecsPerDay;
        dayNumber += days < 0 ? -1 : 1;
    }
    return Moment{dayZero().addDays(dayNumber), int(msecs)};
}

double daysOf(const Moment& moment) {
    const qint64 whole = dayZero().daysTo(moment.date);
    const double fraction = double(moment.msecs) / double(MsecsPerDay);
    // The inverse of momentFromDays. For dates before day zero the time is subtracted, so 06:00 on
    // day -1 gives -1.25 again.
    return whole < 0 ? double(whole) - fraction : double(whole) + fraction;
}

QString formatMoment(const Moment& unrounded, const QString& pattern) {
    const Moment moment = roundedToSeconds(unrounded);
    const QTime time = moment.time();
    // Copied out of the thread-local cache, so these tokens stay intact whatever later calls
    // parse.
    const QList<DateToken> tokens = dateTokens(pattern);
    // An AM/PM mark anywhere in the pattern switches every hour token to the twelve-hour clock.
    const bool twelveHour = std::any_of(tokens.cbegin(), tokens.cend(), [](const DateToken& token) {
        return token.kind == DateTokenKind::AmPm;
    });
    QString out;
    for (const DateToken& token : tokens)
        out += tokenText(token, moment.date, time, twelveHour);
    return out;
}

QString generalMoment(const Moment& moment) {
    const Moment rounded = roundedToSeconds(moment);
    // Rounding first means a time within half a second of midnight counts as midnight and shows
    // the date alone. Day zero at midnight also shows as a date, because this test comes before
    // the day-zero one.
    if (rounded.msecs == 0)
        return formatMoment(rounded, QStringLiteral("dd-mmm-yyyy"));
    if (rounded.date == dayZero())
        return formatMoment(rounded, QStringLiteral("h:nn:ss AMPM"));
    return formatMoment(rounded, QStringLiteral("dd-mmm-yyyy h:nn:ss AMPM"));
}

} // namespace despachos::formatting
