#pragma once

// The calls of nuvGetDespachosBee and nuvSetDespachosBee, the planner loads, composed once.

#include <QString>

namespace despachos::DespachosBeeCalls {

// 2: puts an invoice on a planner load.
QString AddInvoice(const QString& serie, qint64 numero, qint64 idCarga, const QString& idUsuario);

} // namespace despachos::DespachosBeeCalls
