#pragma once

// The calls of nuvGetDespachosBee and nuvSetDespachosBee, the planner loads, composed once.

#include <QString>

namespace despachos::DespachosBeeCalls {

// Get 1: the loads (IdCarga, Fecha, Descripcion, CentroDespacho).
QString Loads();
// Get 2: the lines of a load with what the planner needs of each stop.
QString LoadLines(qint64 idCarga);
// Get 3: the articles of an invoice as the planner counts them.
QString InvoiceArticles(const QString& serie, qint64 numero);

// Set 1: a new, empty load of a centre; answers its number in IdCarga.
QString CreateLoad(qint64 idCD, const QString& descripcion, const QString& idUsuario);
// 2: puts an invoice on a planner load.
QString AddInvoice(const QString& serie, qint64 numero, qint64 idCarga, const QString& idUsuario);
// 3: deletes a load; Error holds a refusal.
QString DeleteLoad(qint64 idCarga);
// 4: removes one line from its load; Error holds a refusal.
QString RemoveLine(qint64 idTabla);
// 5: records the id the planner gave the load.
QString RecordPlannerId(const QString& idUsuario, qint64 idBee, qint64 idCarga);

} // namespace despachos::DespachosBeeCalls
