/*
 * Builds the T-SQL text of the stored-procedure calls for return reasons; free text goes through
 * SqlText before it is placed between quotes, and numbers are inserted with arg.
 */
#include "core/MotivosRetornoCalls.h"

#include "core/Sql.h"

namespace despachos::MotivosRetornoCalls {

QString ActiveReasons() {
    return QStringLiteral("Exec nuvGetDespachosMotivosR @Opcion='03'");
}

QString Reasons() {
    return QStringLiteral("EXEC nuvGetDespachosMotivosR @OPCION = '01'");
}

QString Reason(qint64 idMotivoRetorno) {
    return QStringLiteral("Exec nuvGetDespachosMotivosR @Opcion='02', @IdMotivoRetorno=%1")
        .arg(idMotivoRetorno);
}

QString SaveReason(bool newRecord, qint64 idMotivoRetorno, const QString& motivoRetorno, bool activo,
                   const QString& idUsuario) {
    // A new record sends no @IdMotivoRetorno, so the id passed is ignored; a change names the
    // record by it.
    QString text = newRecord ? QStringLiteral("Exec nuvSetDespachosMotivosR @Opcion='01'")
                             : QStringLiteral("Exec nuvSetDespachosMotivosR @Opcion='02',@IdMotivoRetorno=%1")
                                   .arg(idMotivoRetorno);
    // activo true is stored as Estado 'A', false as 'I'.
    return text + QStringLiteral(",@MotivoRetorno='") + SqlText(motivoRetorno) +
           QStringLiteral("',@Estado='") + (activo ? QStringLiteral("A") : QStringLiteral("I")) +
           QStringLiteral("',@IdUsuario='") + SqlText(idUsuario) + QStringLiteral("'");
}

} // namespace despachos::MotivosRetornoCalls
