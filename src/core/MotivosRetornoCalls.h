#pragma once

// The calls of nuvGetDespachosMotivosR and nuvSetDespachosMotivosR, the return reasons, composed
// once. The option code of each call is noted beside it.

#include <QString>

namespace despachos::MotivosRetornoCalls {

// '03': the active reasons an invoice can come back for (IdMotivoRetorno, MotivoRetorno).
QString ActiveReasons();

// '01': every reason, inactive ones too (IdMotivoRetorno, MotivoRetorno, Estado).
QString Reasons();
// '02': one reason with its audit columns.
QString Reason(qint64 idMotivoRetorno);
// '01' stores a new reason, '02' changes one (idMotivoRetorno ignored for a new one); column Error.
QString SaveReason(bool newRecord, qint64 idMotivoRetorno, const QString& motivoRetorno, bool activo,
                   const QString& idUsuario);

} // namespace despachos::MotivosRetornoCalls
