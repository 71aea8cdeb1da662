/*
 * Parses typed or scanned invoice codes into series and number, and writes them back as series,
 * hyphen, number.
 */
#include "core/InvoiceCode.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace despachos {

QString InvoiceCode::text() const {
    return Serie + u'-' + QString::number(Numero);
}

std::optional<InvoiceCode> ReadInvoiceCode(const QString& text) {
    // The lazy groups take the shortest series holding a letter: "F1-200" gives F1 and 200.
    static const QRegularExpression code(u"^([A-Z0-9]*?[A-Z][A-Z0-9]*?)[\\s-]*([0-9]+)$"_s);
    const QRegularExpressionMatch match = code.match(text.trimmed().toUpper());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 numero = match.captured(2).toLongLong(&ok);
    // Too many digits for a 64-bit number fail here and give no code.
    if (!ok)
        return std::nullopt;
    return InvoiceCode{match.captured(1), numero};
}

} // namespace despachos
