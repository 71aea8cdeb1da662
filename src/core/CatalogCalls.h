#pragma once

// The calls of the catalogue procedures the trips draw on, composed once for every window that
// sends them: centres and their series (nuvGetDespachosCD, nuvSetDespachosCD), drivers
// (nuvGetPilotos), vehicles (nuvGetVehiculos) and routes (nuvGetRutas, nuvSetRutas). The option
// code of each call is noted beside it.

#include <QString>

namespace despachos {

namespace DespachosCDCalls {
// '05': the centres for a drop-down list. Written without "Exec", as the lists send it.
QString CentreList();
// '04': the series of a centre whose code or description holds the typed text.
QString SearchSeries(const QString& consulta, qint64 idCD);
// '03': gives a centre one more series.
QString AddSeries(qint64 idCD, const QString& serie);
} // namespace DespachosCDCalls

namespace PilotosCalls {
// 'C': the database's remarks on a driver (column Error; empty when none).
QString DriverRemarks(qint64 idPiloto);
// 'D': the drivers whose name holds the typed text.
QString SearchDrivers(const QString& consulta);
} // namespace PilotosCalls

namespace VehiculosCalls {
// 'C': the vehicles whose name holds the typed text.
QString SearchVehicles(const QString& consulta);
} // namespace VehiculosCalls

namespace RutasCalls {
// 'C': every route.
QString Routes();
// 'C': assigns a route to an invoice (column Error; empty when done).
QString AssignRoute(const QString& serie, qint64 numero, qint64 idRuta, const QString& idUsuario);
} // namespace RutasCalls

} // namespace despachos
