/*
 * Composes the two nuvGetFacturas commands of the delivery reports; dates go through SqlDate and
 * text through SqlText, each between single quotes.
 */
#include "core/FacturasCalls.h"

#include "core/Sql.h"

namespace despachos::FacturasCalls {

QString InvoicesOfRange(const QDate& from, const QDate& to, const QString& opcion) {
    // `opcion` is sent quoted as text, so a code such as '29' reaches the procedure as text.
    return QStringLiteral("Exec nuvGetFacturas @FECHA_INICIAL='") + SqlDate(from) +
           QStringLiteral("', @FECHA_FINAL='") + SqlDate(to) + QStringLiteral("', @OPCION='") +
           SqlText(opcion) + u'\'';
}

QString InvoiceProducts(const QString& serie, qint64 numero) {
    return QStringLiteral("Exec nuvGetFacturas @OPCION='K', @SERIE='") + SqlText(serie) +
           QStringLiteral("', @NUMERO=") + QString::number(numero);
}

} // namespace despachos::FacturasCalls
