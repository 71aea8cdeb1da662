/*
 * Formats a value with a pattern by first judging whether the pattern reads as a number pattern, a
 * date pattern or both. Moments go to formatMoment and numbers to formatNumber. Text is parsed
 * first, and a value can cross over: a number shows under a date-only pattern through
 * momentFromDays, and a moment shows under a number-only pattern through daysOf.
 */
#include "core/Format.h"

#include "core/FormatDates.h"
#include "core/FormatNumbers.h"
#include "core/ParseDate.h"
#include "core/Routines.h"

#include <optional>

namespace despachos {

using namespace formatting;

namespace {

// The pattern's characters outside quotes and escapes.
QString activeCharacters(const QString& pattern) {
    // Double quotes switch quoting on and off, and a backslash skips the next character, so for 0
    // "d" only "0 " remains and the pattern does not count as a date pattern.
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

// Any of d, m, y, h, n, s, w or q, in either case, makes a date pattern, so a pattern can be a
// number pattern and a date pattern at once.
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

QString formatMomentWith(const Moment& moment, const QString& pattern) {
    if (!moment.isValid())
        return QString();
    if (pattern.isEmpty())
        return generalMoment(moment);
    // Only a pattern with 0 or # and no date letter shows the moment as its day count; a pattern
    // with both is formatted as a moment.
    if (isNumberPattern(pattern) && !isDatePattern(pattern))
        return formatNumber(daysOf(moment), pattern);
    return formatMoment(moment, pattern);
}

QString formatNumberWith(double number, const QString& pattern) {
    if (pattern.isEmpty())
        return generalNumber(number);
    if (!isNumberPattern(pattern) && isDatePattern(pattern)) {
        const std::optional<Moment> moment = momentFromDays(number);
        // A number that momentFromDays cannot turn into a moment yields an empty string.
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
        // Under a pattern, True is formatted as -1 and False as 0.
        return formatNumberWith(value.toBool() ? -1.0 : 0.0, pattern);
    default:
        break;
    }
    if (IsNumberType(value.typeId()))
        return formatNumberWith(value.toDouble(), pattern);

    QString text = value.toString();
    // Blank text gives an empty string, and with no pattern any other text comes back unchanged.
    if (text.trimmed().isEmpty() || pattern.isEmpty())
        return text.trimmed().isEmpty() ? QString() : text;
    // Any pattern that is not a pure date pattern tries the number reading first, so text that
    // parses both ways is formatted as a number; a pure date pattern tries the moment first.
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

} // namespace despachos
