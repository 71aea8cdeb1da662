#include "core/FacturasCalls.h"

#include "core/Sql.h"

namespace despachos::FacturasCalls {

QString InvoicesOfRange(const QDate& from, const QDate& to, const QString& opcion) {
    return QStringLiteral("Exec nuvGetFacturas @FECHA_INICIAL='") + SqlDate(from) +
           QStringLiteral("', @FECHA_FINAL='") + SqlDate(to) + QStringLiteral("', @OPCION='") +
           SqlText(opcion) + u'\'';
}

} // namespace despachos::FacturasCalls
