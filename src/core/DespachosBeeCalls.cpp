/*
 * Builds the exact command text for each option of nuvGetDespachosBee (options 1 to 3) and
 * nuvSetDespachosBee (options 1 to 5), and sends nothing itself. Numbers are written bare with
 * QString::number, and text values go through SqlText between single quotes.
 */
#include "core/DespachosBeeCalls.h"

#include "core/Sql.h"

namespace despachos::DespachosBeeCalls {

QString Loads() {
    return QStringLiteral("Exec nuvGetDespachosBee @Opcion=1");
}

QString LoadLines(qint64 idCarga) {
    // For example, LoadLines(42) gives "Exec nuvGetDespachosBee @Opcion=2, @IdCarga=42".
    return QStringLiteral("Exec nuvGetDespachosBee @Opcion=2, @IdCarga=") + QString::number(idCarga);
}

QString InvoiceArticles(const QString& serie, qint64 numero) {
    return QStringLiteral("Exec nuvGetDespachosBee @Opcion=3, @Serie='") + SqlText(serie) +
           QStringLiteral("', @Numero=") + QString::number(numero);
}

QString CreateLoad(qint64 idCD, const QString& descripcion, const QString& idUsuario) {
    return QStringLiteral("Exec nuvSetDespachosBee @Opcion=1, @IdCD=") + QString::number(idCD) +
           QStringLiteral(", @Descripcion='") + SqlText(descripcion) + QStringLiteral("', @IdUsuario='") +
           SqlText(idUsuario) + u'\'';
}

QString AddInvoice(const QString& serie, qint64 numero, qint64 idCarga, const QString& idUsuario) {
    // The invoice goes as @SERIE and @NUMERO and the load it joins as @IdCarga, so the two numbers
    // must not be swapped at the call.
    return QStringLiteral("Exec nuvSetDespachosBee @OPCION=2, @SERIE='") + SqlText(serie) +
           QStringLiteral("', @NUMERO=") + QString::number(numero) + QStringLiteral(", @IdCarga=") +
           QString::number(idCarga) + QStringLiteral(",@IdUsuario='") + SqlText(idUsuario) + u'\'';
}

QString DeleteLoad(qint64 idCarga) {
    return QStringLiteral("Exec nuvSetDespachosBee @Opcion=3, @IdCarga=") + QString::number(idCarga);
}

QString RemoveLine(qint64 idTabla) {
    return QStringLiteral("Exec nuvSetDespachosBee @Opcion=4, @IdTabla=") + QString::number(idTabla);
}

QString RecordPlannerId(const QString& idUsuario, qint64 idBee, qint64 idCarga) {
    // Only the user is quoted; @IdBee and @IdCarga are written as bare numbers.
    return QStringLiteral("Exec nuvSetDespachosBee @Opcion=5, @IdUsuario='") + SqlText(idUsuario) +
           QStringLiteral("', @IdBee=") + QString::number(idBee) + QStringLiteral(",@IdCarga=") +
           QString::number(idCarga);
}

} // namespace despachos::DespachosBeeCalls
