#include "core/Format.h"

#include "core/Routines.h"

#include <QRegularExpression>
#include <QTime>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace despachos {

namespace {

// ---------------------------------------------------------------------------------------------
// Names and the day count of dates

const std::array<const char*, 12> MonthNames = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
const std::array<const char*, 7> WeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

constexpr qint64 MsecsPerDay = 86400000;

// Day 0 of the day count that numbers and dates share.
const QDate& dayZero() {
    static const QDate zero(1899, 12, 30);
    return zero;
}

QString monthName(int month, bool abbreviated) {
    const QString name = QString::fromLatin1(MonthNames[std::size_t(month - 1)]);
    return abbreviated ? name.left(3) : name;
}

// Sunday is day 1, as in the weekday numbers of the pattern.
int weekdayNumber(const QDate& date) {
    return date.dayOfWeek() % 7 + 1;
}

QString weekdayName(const QDate& date, bool abbreviated) {
    const QString name = QString::fromLatin1(WeekdayNames[std::size_t(weekdayNumber(date) - 1)]);
    return abbreviated ? name.left(3) : name;
}

// A date and time of day, kept apart so that no time zone ever shifts them.
struct Moment {
    QDate date;
    int msecs = 0; // since midnight

    bool isValid() const { return date.isValid(); }
    QTime time() const { return QTime::fromMSecsSinceStartOfDay(msecs); }
};

Moment momentOf(const QDate& date, const QTime& time) {
    return Moment{date, time.isValid() ? time.msecsSinceStartOfDay() : 0};
}

// Days since 30-Dec-1899 with the time as the fraction; before that day the whole part counts
// back and the fraction still counts forward, as the day count always did.
std::optional<Moment> momentFromDays(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return std::nullopt;
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    qint64 msecs = qRound64(fraction * double(MsecsPerDay));
    qint64 dayNumber = qint64(whole);
    if (msecs >= MsecsPerDay) {
        msecs -= MsecsPerDay;
        dayNumber += days < 0 ? -1 : 1;
    }
    return Moment{dayZero().addDays(dayNumber), int(msecs)};
}

double daysOf(const Moment& moment) {
    const qint64 whole = dayZero().daysTo(moment.date);
    const double fraction = double(moment.msecs) / double(MsecsPerDay);
    return whole < 0 ? double(whole) - fraction : double(whole) + fraction;
}

// Shown times are whole seconds, rounded to the nearest.
Moment roundedToSeconds(Moment moment) {
    moment.msecs = int((qint64(moment.msecs) + 500) / 1000 * 1000);
    if (moment.msecs >= MsecsPerDay) {
        moment.msecs -= int(MsecsPerDay);
        moment.date = moment.date.addDays(1);
    }
    return moment;
}

// ---------------------------------------------------------------------------------------------
// Reading dates and numbers from text

struct ParsedMoment {
    QDate date;
    QTime time;
    bool hasDate = false;
};

const QString TimePart =
    QStringLiteral("(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?(?:\\s*([AaPp])(?:\\.?[Mm]\\.?)?)?");

std::optional<QTime> timeFrom(const QRegularExpressionMatch& match, int first) {
    if (!match.hasCaptured(first))
        return QTime(0, 0);
    int hour = match.captured(first).toInt();
    const int minute = match.captured(first + 1).toInt();
    const int second = match.hasCaptured(first + 2) ? match.captured(first + 2).toInt() : 0;
    const int msec = match.hasCaptured(first + 3)
                         ? QString(match.captured(first + 3) + QStringLiteral("00")).left(3).toInt()
                         : 0;
    if (match.hasCaptured(first + 4)) {
        if (hour > 12)
            return std::nullopt;
        const bool afternoon = match.captured(first + 4).compare(u"p", Qt::CaseInsensitive) == 0;
        hour = hour % 12 + (afternoon ? 12 : 0);
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

int monthFromName(const QString& name) {
    for (int month = 1; month <= 12; ++month) {
        const QString full = monthName(month, false);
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
    return year < 30 ? 2000 + year : 1900 + year;
}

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
    int timeGroup = 4;
    if ((match = iso.match(text)).hasMatch()) {
        parsed.date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    } else if ((match = named.match(text)).hasMatch()) {
        const int month = monthFromName(match.captured(2));
        if (month == 0)
            return std::nullopt;
        parsed.date = QDate(fullYear(match.captured(3)), month, match.captured(1).toInt());
    } else if ((match = dayFirst.match(text)).hasMatch()) {
        parsed.date = QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    } else if ((match = timeOnly.match(text)).hasMatch()) {
        parsed.date = dayZero();
        timeGroup = 1;
    } else {
        return std::nullopt;
    }
    if (!parsed.date.isValid())
        return std::nullopt;
    parsed.hasDate = timeGroup != 1;
    const std::optional<QTime> time = timeFrom(match, timeGroup);
    if (!time)
        return std::nullopt;
    parsed.time = *time;
    return parsed;
}

// A number written with a point as decimal mark, optionally with thousands commas.
std::optional<double> parseNumber(const QString& input) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString text = input.trimmed();
    text.remove(u',');
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok); // QString::toDouble always reads the C locale
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// ---------------------------------------------------------------------------------------------
// Patterns

// Splits a pattern at the semicolons that are not quoted or escaped.
QStringList sections(const QString& pattern) {
    QStringList parts;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\' && !quoted && i + 1 < pattern.size()) {
            current += c;
            current += pattern.at(++i);
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        if (c == u';' && !quoted) {
            parts.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    parts.append(current);
    return parts;
}

// The pattern's characters outside quotes and escapes.
QString activeCharacters(const QString& pattern) {
    QString active;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\\') {
            ++i;
        } else {
            active += c;
        }
    }
    return active;
}

bool isNumberPattern(const QString& pattern) {
    const QString active = activeCharacters(pattern);
    return active.contains(u'0') || active.contains(u'#');
}

bool isDatePattern(const QString& pattern) {
    for (const QChar c : activeCharacters(pattern)) {
        switch (c.toLower().unicode()) {
        case u'd':
        case u'm':
        case u'y':
        case u'h':
        case u'n':
        case u's':
        case u'w':
        case u'q':
            return true;
        default:
            break;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Date patterns

enum class DateTokenKind { Literal, Day, Month, Year, Hour, Minute, Second, Weekday, Week, Quarter, AmPm };

struct DateToken {
    DateTokenKind kind = DateTokenKind::Literal;
    int count = 0; // letters in the run
    QString text;  // literal text, or the AM/PM token as written
};

// The length of the AM/PM token written at `position` (AM/PM, AMPM or A/P, any case), or 0.
qsizetype amPmLength(const QString& pattern, qsizetype position) {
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

// A list or report formats many values with one pattern: its tokens are worked out once.
const QList<DateToken>& dateTokens(const QString& pattern) {
    thread_local QString lastPattern;
    thread_local QList<DateToken> lastTokens;
    if (lastPattern.isNull() || pattern != lastPattern) {
        lastTokens = parseDateTokens(pattern);
        lastPattern = pattern.isNull() ? QStringLiteral("") : pattern;
    }
    return lastTokens;
}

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
            if (i + 1 < pattern.size())
                appendLiteral(pattern.at(i + 1));
            i += 2;
            continue;
        }
        if (c == u'"') {
            qsizetype close = pattern.indexOf(u'"', i + 1);
            if (close < 0)
                close = pattern.size();
            appendLiteral(pattern.mid(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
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
        while (end < pattern.size() && pattern.at(end).toLower() == QChar(lower))
            ++end;
        DateToken token{kind, int(end - i), QString()};
        if (kind == DateTokenKind::Weekday && token.count >= 2)
            token.kind = DateTokenKind::Week;
        tokens.append(token);
        i = end;
    }

    // m and mm next to an hour or seconds are the minutes.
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
    return tokens;
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString formatMoment(const Moment& unrounded, const QString& pattern) {
    const Moment moment = roundedToSeconds(unrounded);
    const QDate& date = moment.date;
    const QTime time = moment.time();
    const QList<DateToken> tokens = dateTokens(pattern);
    bool twelveHour = false;
    for (const DateToken& token : tokens)
        twelveHour = twelveHour || token.kind == DateTokenKind::AmPm;

    QString out;
    for (const DateToken& token : tokens) {
        switch (token.kind) {
        case DateTokenKind::Literal:
            out += token.text;
            break;
        case DateTokenKind::Day:
            if (token.count == 1)
                out += QString::number(date.day());
            else if (token.count == 2)
                out += twoDigits(date.day());
            else if (token.count <= 4)
                out += weekdayName(date, token.count == 3);
            else if (token.count == 5)
                out += twoDigits(date.day()) + u'-' + monthName(date.month(), true) + u'-' +
                       QString::number(date.year());
            else
                out += weekdayName(date, false) + QStringLiteral(", ") + monthName(date.month(), false) +
                       u' ' + twoDigits(date.day()) + QStringLiteral(", ") + QString::number(date.year());
            break;
        case DateTokenKind::Month:
            if (token.count == 1)
                out += QString::number(date.month());
            else if (token.count == 2)
                out += twoDigits(date.month());
            else
                out += monthName(date.month(), token.count == 3);
            break;
        case DateTokenKind::Year:
            if (token.count == 1)
                out += QString::number(date.dayOfYear());
            else if (token.count == 2)
                out += twoDigits(date.year() % 100);
            else
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            break;
        case DateTokenKind::Hour: {
            int hour = time.hour();
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += token.count == 1 ? QString::number(hour) : twoDigits(hour);
            break;
        }
        case DateTokenKind::Minute:
            out += token.count == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            break;
        case DateTokenKind::Second:
            out += token.count == 1 ? QString::number(time.second()) : twoDigits(time.second());
            break;
        case DateTokenKind::Weekday:
            out += QString::number(weekdayNumber(date));
            break;
        case DateTokenKind::Week: {
            const QDate first(date.year(), 1, 1);
            out += QString::number((date.dayOfYear() - 1 + weekdayNumber(first) - 1) / 7 + 1);
            break;
        }
        case DateTokenKind::Quarter:
            out += QString::number((date.month() - 1) / 3 + 1);
            break;
        case DateTokenKind::AmPm: {
            const bool afternoon = time.hour() >= 12;
            QString mark;
            if (token.text.size() == 3) // A/P
                mark = afternoon ? QStringLiteral("P") : QStringLiteral("A");
            else
                mark = afternoon ? QStringLiteral("PM") : QStringLiteral("AM");
            // AM/PM and A/P follow the case they are written in; AMPM is the regional "AM"/"PM".
            if (token.text.size() != 4 && token.text.at(0).isLower())
                mark = mark.toLower();
            out += mark;
            break;
        }
        }
    }
    return out;
}

// The general form of a date: the date alone at midnight, the time alone on day zero.
QString generalMoment(const Moment& moment) {
    const Moment rounded = roundedToSeconds(moment);
    if (rounded.msecs == 0)
        return formatMoment(rounded, QStringLiteral("dd-mmm-yyyy"));
    if (rounded.date == dayZero())
        return formatMoment(rounded, QStringLiteral("h:nn:ss AMPM"));
    return formatMoment(rounded, QStringLiteral("dd-mmm-yyyy h:nn:ss AMPM"));
}

// ---------------------------------------------------------------------------------------------
// Number patterns

struct PatternItem {
    QString text;
    bool placeholder = false; // a 0 or # digit placeholder

    bool isZero() const { return placeholder && text == u"0"; }
};

struct NumberPattern {
    QString prefix;             // literals before the first digit placeholder
    QList<PatternItem> integer; // from the first placeholder to the point (or the last placeholder)
    bool grouping = false;      // a comma between integer placeholders
    int scaleThousands = 0;     // commas right after the last integer placeholder divide by 1000
    bool hasPoint = false;
    QList<PatternItem> fraction; // after the point, up to the last placeholder
    QString suffix;              // literals after the last placeholder
    int percent = 0;
};

NumberPattern numberPattern(const QString& section) {
    struct Item {
        QString text;
        bool literal = false; // quoted or escaped: never a placeholder, comma or point
    };
    QList<Item> items;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'\\') {
            if (i + 1 < section.size())
                items.append(Item{QString(section.at(++i)), true});
        } else if (c == u'"') {
            qsizetype close = section.indexOf(u'"', i + 1);
            if (close < 0)
                close = section.size();
            items.append(Item{section.mid(i + 1, close - i - 1), true});
            i = close;
        } else {
            items.append(Item{QString(c), false});
        }
    }
    auto isPlaceholderItem = [&items](qsizetype i) {
        return !items.at(i).literal && (items.at(i).text == u"0" || items.at(i).text == u"#");
    };
    auto isActive = [&items](qsizetype i, QStringView text) {
        return !items.at(i).literal && items.at(i).text == text;
    };

    NumberPattern pattern;
    qsizetype firstPlaceholder = -1;
    qsizetype lastPlaceholder = -1;
    qsizetype point = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (isPlaceholderItem(i)) {
            if (firstPlaceholder < 0)
                firstPlaceholder = i;
            lastPlaceholder = i;
        }
        if (isActive(i, u"%"))
            ++pattern.percent;
        if (point < 0 && isActive(i, u"."))
            point = i;
    }
    if (firstPlaceholder < 0 || (point >= 0 && point < firstPlaceholder)) {
        // Digits start at the point (".00"), or there are none at all.
        firstPlaceholder = point >= 0 ? point : items.size();
    }
    for (qsizetype i = 0; i < firstPlaceholder; ++i)
        pattern.prefix += items.at(i).text;
    if (firstPlaceholder >= items.size())
        return pattern;

    qsizetype integerEnd = point;
    if (point < 0) {
        // Without a point, commas right after the last digit still scale.
        integerEnd = lastPlaceholder + 1;
        while (integerEnd < items.size() && isActive(integerEnd, u","))
            ++integerEnd;
    }
    qsizetype lastIntegerPlaceholder = -1;
    for (qsizetype i = firstPlaceholder; i < integerEnd; ++i) {
        if (isPlaceholderItem(i))
            lastIntegerPlaceholder = i;
    }
    for (qsizetype i = firstPlaceholder; i < integerEnd; ++i) {
        if (isActive(i, u",")) {
            if (i > lastIntegerPlaceholder)
                ++pattern.scaleThousands;
            else
                pattern.grouping = true;
            continue;
        }
        pattern.integer.append(PatternItem{items.at(i).text, isPlaceholderItem(i)});
    }
    if (point >= 0) {
        pattern.hasPoint = true;
        for (qsizetype i = point + 1; i < items.size(); ++i) {
            if (i > lastPlaceholder)
                pattern.suffix += items.at(i).text;
            else
                pattern.fraction.append(PatternItem{items.at(i).text, isPlaceholderItem(i)});
        }
    } else {
        for (qsizetype i = integerEnd; i < items.size(); ++i)
            pattern.suffix += items.at(i).text;
    }
    return pattern;
}

// The decimal digits of a magnitude, rounded half away from zero to `decimals` places after
// fifteen significant digits (the precision the shown values were ever meant to have).
struct Digits {
    QString integer;  // no leading zeros; empty for zero
    QString fraction; // exactly `decimals` digits
};

Digits digitsOf(double magnitude, int decimals) {
    Digits digits;
    if (magnitude == 0.0) {
        digits.fraction = QString(decimals, u'0');
        return digits;
    }
    const QString scientific = QString::number(magnitude, 'e', 14); // d.dddddddddddddde+XX
    const qsizetype e = scientific.indexOf(u'e');
    QString mantissa = scientific.left(e);
    mantissa.remove(u'.');
    const int exponent = scientific.mid(e + 1).toInt();
    const int integerDigits = exponent + 1;
    QString integer;
    QString fraction;
    if (integerDigits <= 0) {
        fraction = QString(-integerDigits, u'0') + mantissa;
    } else if (integerDigits >= mantissa.size()) {
        integer = mantissa + QString(integerDigits - mantissa.size(), u'0');
    } else {
        integer = mantissa.left(integerDigits);
        fraction = mantissa.mid(integerDigits);
    }
    if (fraction.size() > decimals) {
        const bool roundUp = fraction.at(decimals) >= u'5';
        fraction.truncate(decimals);
        if (roundUp) {
            QString all = integer + fraction;
            qsizetype i = all.size() - 1;
            while (i >= 0 && all.at(i) == u'9') {
                all[i] = u'0';
                --i;
            }
            if (i >= 0)
                all[i] = QChar(all.at(i).unicode() + 1);
            else
                all.prepend(u'1');
            integer = all.left(all.size() - decimals);
            fraction = all.right(decimals);
        }
    } else {
        fraction += QString(decimals - fraction.size(), u'0');
    }
    while (integer.startsWith(u'0'))
        integer.remove(0, 1);
    digits.integer = integer;
    digits.fraction = fraction;
    return digits;
}

QString grouped(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits.at(i);
    }
    return out;
}

// Formats a magnitude (no sign) with one section of a number pattern; *isZero tells whether
// every shown digit is zero.
QString formatMagnitude(double magnitude, const NumberPattern& pattern, bool* isZero) {
    double scaled = magnitude;
    for (int i = 0; i < pattern.percent; ++i)
        scaled *= 100.0;
    for (int i = 0; i < pattern.scaleThousands; ++i)
        scaled /= 1000.0;

    int decimals = 0;
    for (const PatternItem& item : pattern.fraction)
        decimals += item.placeholder ? 1 : 0;
    const Digits digits = digitsOf(scaled, decimals);
    *isZero = digits.integer.isEmpty() && std::all_of(digits.fraction.cbegin(), digits.fraction.cend(),
                                                      [](QChar c) { return c == u'0'; });

    // The integer part has at least as many digits as there are placeholders from the first 0 on.
    int placeholders = 0;
    int minimum = 0;
    for (const PatternItem& item : pattern.integer) {
        if (!item.placeholder)
            continue;
        ++placeholders;
        if (item.isZero() || minimum > 0)
            ++minimum;
    }
    QString integer = digits.integer;
    if (integer.size() < minimum)
        integer.prepend(QString(minimum - integer.size(), u'0'));

    bool literalsInside = false;
    bool seenPlaceholder = false;
    for (const PatternItem& item : pattern.integer) {
        if (item.placeholder)
            seenPlaceholder = true;
        else if (seenPlaceholder)
            literalsInside = true;
    }
    QString integerText;
    if (!literalsInside) {
        integerText = pattern.grouping ? grouped(integer) : integer;
    } else {
        // Digits fill the placeholders from the right; the leftmost one takes all that is left.
        qsizetype remaining = integer.size();
        int placeholderIndex = placeholders;
        for (qsizetype i = pattern.integer.size() - 1; i >= 0; --i) {
            const PatternItem& item = pattern.integer.at(i);
            if (!item.placeholder) {
                integerText.prepend(item.text);
                continue;
            }
            if (--placeholderIndex == 0) {
                integerText.prepend(integer.left(remaining));
                remaining = 0;
            } else if (remaining > 0) {
                integerText.prepend(integer.at(--remaining));
            }
        }
    }

    QString fractionText;
    if (pattern.hasPoint) {
        // Optional decimals that come out zero are left out, from the right.
        int shown = decimals;
        for (qsizetype i = pattern.fraction.size() - 1; i >= 0 && shown > 0; --i) {
            const PatternItem& item = pattern.fraction.at(i);
            if (!item.placeholder)
                continue;
            if (item.isZero() || digits.fraction.at(shown - 1) != u'0')
                break;
            --shown;
        }
        fractionText = QStringLiteral(".");
        int index = 0;
        for (const PatternItem& item : pattern.fraction) {
            if (!item.placeholder)
                fractionText += item.text;
            else if (index++ < shown)
                fractionText += digits.fraction.at(index - 1);
        }
    }
    return pattern.prefix + integerText + fractionText + pattern.suffix;
}

QString formatNumber(double value, const QString& pattern) {
    if (!std::isfinite(value))
        return QString();
    const QStringList parts = sections(pattern);
    if (parts.size() >= 3 && value == 0.0 && !parts.at(2).isEmpty()) {
        bool isZero = false;
        return formatMagnitude(0.0, numberPattern(parts.at(2)), &isZero);
    }
    if (value < 0.0 && parts.size() >= 2 && !parts.at(1).isEmpty()) {
        bool isZero = false;
        return formatMagnitude(-value, numberPattern(parts.at(1)), &isZero);
    }
    bool isZero = false;
    const QString text = formatMagnitude(std::fabs(value), numberPattern(parts.at(0)), &isZero);
    // A negative value that rounds to zero is shown without its sign.
    return value < 0.0 && !isZero ? u'-' + text : text;
}

// The general form of a number: every significant digit, a point, no exponent for ordinary values.
QString generalNumber(double value) {
    if (!std::isfinite(value))
        return QString();
    if (value == 0.0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e15 || magnitude < 1e-10)
        return QString::number(value, 'g', 15);
    QString text = QString::number(value, 'f', 15 - int(std::floor(std::log10(magnitude))) - 1);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Values

QString formatMomentWith(const Moment& moment, const QString& pattern) {
    if (!moment.isValid())
        return QString();
    if (pattern.isEmpty())
        return generalMoment(moment);
    if (isNumberPattern(pattern) && !isDatePattern(pattern))
        return formatNumber(daysOf(moment), pattern);
    return formatMoment(moment, pattern);
}

QString formatNumberWith(double number, const QString& pattern) {
    if (pattern.isEmpty())
        return generalNumber(number);
    if (!isNumberPattern(pattern) && isDatePattern(pattern)) {
        const std::optional<Moment> moment = momentFromDays(number);
        return moment ? formatMoment(*moment, pattern) : QString();
    }
    return formatNumber(number, pattern);
}

} // namespace

QString Format(const QVariant& value, const QString& pattern) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return Format(value.toDate(), pattern);
    case QMetaType::QDateTime:
        return Format(value.toDateTime(), pattern);
    case QMetaType::QTime:
        return formatMomentWith(momentOf(dayZero(), value.toTime()), pattern);
    case QMetaType::Bool:
        if (pattern.isEmpty())
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return formatNumberWith(value.toBool() ? -1.0 : 0.0, pattern);
    default:
        break;
    }
    if (IsNumberType(value.typeId()))
        return formatNumberWith(value.toDouble(), pattern);

    QString text = value.toString();
    if (text.trimmed().isEmpty() || pattern.isEmpty())
        return text.trimmed().isEmpty() ? QString() : text;
    const bool numberFirst = isNumberPattern(pattern) || !isDatePattern(pattern);
    const std::optional<ParsedMoment> moment = parseMoment(text);
    const std::optional<double> number = parseNumber(text);
    if (numberFirst && number)
        return formatNumber(*number, pattern);
    if (moment)
        return formatMomentWith(momentOf(moment->date, moment->time), pattern);
    if (number)
        return formatNumberWith(*number, pattern);
    return text;
}

QString Format(const QDate& date, const QString& pattern) {
    return formatMomentWith(momentOf(date, QTime(0, 0)), pattern);
}

QString Format(const QDateTime& dateTime, const QString& pattern) {
    if (!dateTime.isValid())
        return QString();
    return formatMomentWith(momentOf(dateTime.date(), dateTime.time()), pattern);
}

QString Format(double number, const QString& pattern) {
    return formatNumberWith(number, pattern);
}

QDate ParseDate(const QString& text) {
    const std::optional<ParsedMoment> parsed = parseMoment(text);
    return parsed && parsed->hasDate ? parsed->date : QDate();
}

QDateTime ParseDateTime(const QString& text) {
    const std::optional<ParsedMoment> parsed = parseMoment(text);
    return parsed ? QDateTime(parsed->date, parsed->time) : QDateTime();
}

} // namespace despachos
