#include "core/DespachosBeeCalls.h"

#include "core/Sql.h"

namespace despachos::DespachosBeeCalls {

QString AddInvoice(const QString& serie, qint64 numero, qint64 idCarga, const QString& idUsuario) {
    return QStringLiteral("Exec nuvSetDespachosBee @OPCION=2, @SERIE='") + SqlText(serie) +
           QStringLiteral("', @NUMERO=") + QString::number(numero) + QStringLiteral(", @IdCarga=") +
           QString::number(idCarga) + QStringLiteral(",@IdUsuario='") + SqlText(idUsuario) + u'\'';
}

} // namespace despachos::DespachosBeeCalls
