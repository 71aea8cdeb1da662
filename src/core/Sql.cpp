/*
 * Turns values into the text forms that commands carry, and reads whole numbers and dates back
 * from texts and database values. The number readers give std::nullopt for anything but a whole
 * number in range, so callers can refuse a value instead of splicing it into a command.
 */
#include "core/Sql.h"

#include "core/Format.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace despachos {

QString SqlText(const QString& value) {
    QString text = value;
    // Each single quote becomes two: "it's" gives "it''s". The copy is needed because
    // QString::replace works in place and `value` is const.
    return text.replace(u'\'', QStringLiteral("''"));
}

QString SqlDate(const QDate& date) {
    return Format(date, QStringLiteral("dd-MMM-yyyy"));
}

QString SqlNumber(double value) {
    // Not a number the database could read; 0 keeps the command whole.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // A whole value below 1e18 in size fits in qint64, whose limit is about 9.2e18. It is written
    // without a fraction, so 42.0 gives "42".
    if (value == std::trunc(value) && std::fabs(value) < 1e18)
        return QString::number(qint64(value));
    // Shortest digits that read back as the same double, in fixed notation.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<qint64> WholeNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype digitsFrom = trimmed.startsWith(u'-') ? 1 : 0;
    // Rejects a text that is empty or only "-" after trimming. Only a leading '-' is allowed, so
    // "+5" gives no number.
    if (trimmed.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < trimmed.size(); ++i) {
        if (trimmed.at(i) < u'0' || trimmed.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // A run of digits past the qint64 range fails toLongLong, for example "99999999999999999999",
    // and gives no number.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<qint64> IntegerValue(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong number = value.toULongLong();
        // An unsigned value above qint64's maximum cannot be carried and gives no number.
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Beyond 2^53 a double no longer tells neighbouring whole numbers apart.
        if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9007199254740992.0)
            return std::nullopt;
        // 3.0 gives 3, while 3.5, infinity and NaN give no number.
        return qint64(number);
    }
    case QMetaType::QString:
        return WholeNumber(value.toString());
    default:
        return std::nullopt;
    }
}

QDate DateValue(const QVariant& value, const QString& shown) {
    // Only a date or a date-and-time value is taken as it is. A date given as text, a null value
    // or any other value is read from `shown` by ParseDate.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        return ParseDate(shown);
    }
}

} // namespace despachos
