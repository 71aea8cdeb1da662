#include "core/Sql.h"

#include "core/Format.h"

#include <QLocale>
#include <cmath>

namespace despachos {

QString SqlText(const QString& value) {
    QString text = value;
    return text.replace(u'\'', QStringLiteral("''"));
}

QString SqlDate(const QDate& date) {
    return Format(date, QStringLiteral("dd-MMM-yyyy"));
}

QString SqlNumber(double value) {
    // Not a number the database could read; 0 keeps the command whole.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == std::trunc(value) && std::fabs(value) < 1e18)
        return QString::number(qint64(value));
    // Shortest digits that read back as the same double, in fixed notation.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace despachos
