#pragma once

// The calls of the catalogue procedures the trips draw on, composed once for every window that
// sends them: centres and their series (nuvGetDespachosCD, nuvSetDespachosCD), drivers
// (nuvGetPilotos), vehicles (nuvGetVehiculos) and routes (nuvGetRutas, nuvSetRutas). The option
// code of each call is noted beside it.

#include <QDate>
#include <QString>

namespace despachos {

namespace DespachosCDCalls {
// '05': the centres for a drop-down list. Written without "Exec", as the lists send it.
QString CentreList();
// '04': the series of a centre whose code or description holds the typed text.
QString SearchSeries(const QString& consulta, qint64 idCD);
// '03': gives a centre one more series.
QString AddSeries(qint64 idCD, const QString& serie);
// '01': every centre (IdCD, CentroDespacho, Estado).
QString Centres();
// '02': one centre with its audit columns.
QString Centre(qint64 idCD);
// '01' stores a new centre, '02' changes one (idCD ignored for a new one); column Error.
QString SaveCentre(bool newRecord, qint64 idCD, const QString& centroDespacho, bool activo,
                   const QString& idUsuario);
// '03': the series of a centre (Serie, Descripcion).
QString SeriesOfCentre(qint64 idCD);
// '04': takes a series away from its centre. No rows.
QString RemoveSeries(const QString& serie);
} // namespace DespachosCDCalls

namespace PilotosCalls {
// 'C': the database's remarks on a driver (column Error; empty when none).
QString DriverRemarks(qint64 idPiloto);
// 'D': the drivers whose name holds the typed text.
QString SearchDrivers(const QString& consulta);
// 'A': the drivers the typed text finds (IDPILOTO, NOMBRE).
QString Drivers(const QString& consulta);
// 'B': one driver with every column.
QString Driver(qint64 idPiloto);
// The receipt series a driver can use (Codigo, Descripcion), a plain query.
QString ReceiptSeries();

struct DriverRecord {
    qint64 idPiloto = 0; // ignored for a new driver
    QString nombre;
    QString direccion;
    QString telefonos;
    QString identificacion;
    QDate nacimiento;
    QString licencia;
    QDate vencimiento;
    QString idUsuario;
    QString cxcTransaccion;
    bool activo = true;
};
// 'A' stores a new driver, 'B' changes one; columns ERROR, ERRDESC.
QString SaveDriver(bool newRecord, const DriverRecord& driver);
} // namespace PilotosCalls

namespace VehiculosCalls {
// 'C': the vehicles whose name holds the typed text.
QString SearchVehicles(const QString& consulta);
// 'A': every vehicle (IDVEHICULO, MARCA, MODELO, PLACA).
QString Vehicles();
// 'B': one vehicle with every column.
QString Vehicle(qint64 idVehiculo);

struct VehicleRecord {
    qint64 idVehiculo = 0; // ignored for a new vehicle
    QString marca;
    double modelo = 0;
    QString chasis;
    QString motor;
    double capacidad = 0;
    double peso = 0;
    QString placa;
    QString propietario;
    QString idUsuario;
    bool activo = true;
};
// 'A' stores a new vehicle, 'B' changes one; columns ERROR, ERRDESC.
QString SaveVehicle(bool newRecord, const VehicleRecord& vehicle);
} // namespace VehiculosCalls

namespace RutasCalls {
// 'C': every route.
QString Routes();
// 'C': assigns a route to an invoice (column Error; empty when done).
QString AssignRoute(const QString& serie, qint64 numero, qint64 idRuta, const QString& idUsuario);
// 'A': the routes the typed text finds, with their audit columns.
QString SearchRoutes(const QString& consulta);
// 'B': one route (RUTA, DETALLE).
QString Route(qint64 idRuta);
// 'A' stores a new route, 'B' changes one (idRuta ignored for a new one); columns ERROR, ERRMSG.
QString SaveRoute(bool newRecord, qint64 idRuta, const QString& ruta, const QString& detalle,
                  const QString& idUsuario);
} // namespace RutasCalls

} // namespace despachos
