/*
 * Composes, as plain text, the procedure calls for centres, drivers, vehicles and routes; nothing
 * here runs them. Each function joins a fixed call head with its arguments. Numbers go through
 * QString::number or SqlNumber, free text through SqlText between single quotes, dates through
 * SqlDate, and flags become 'A' or 'I'. Each save function picks its option from newRecord and
 * adds the record code only when changing a record.
 */
#include "core/CatalogCalls.h"

#include "core/Sql.h"

namespace despachos {

QString DespachosCDCalls::CentreList() {
    return QStringLiteral("nuvGetDespachosCD @Opcion='05'");
}

QString DespachosCDCalls::SearchSeries(const QString& consulta, qint64 idCD) {
    // The quotes here are written into the literals instead of coming from quoted, giving the same
    // shape: the text between single quotes, then the centre number unquoted.
    return QStringLiteral("Exec nuvGetDespachosCD @Opcion='04', @Consulta='") + SqlText(consulta) +
           QStringLiteral("', @IdCD=") + QString::number(idCD);
}

QString DespachosCDCalls::AddSeries(qint64 idCD, const QString& serie) {
    return QStringLiteral("Exec nuvSetDespachosCD @Opcion='03', @IdCD=") + QString::number(idCD) +
           QStringLiteral(", @Serie='") + SqlText(serie) + u'\'';
}

QString PilotosCalls::DriverRemarks(qint64 idPiloto) {
    return QStringLiteral("Exec nuvGetPilotos @Opcion='C', @IdPiloto=") + QString::number(idPiloto);
}

QString PilotosCalls::SearchDrivers(const QString& consulta) {
    return QStringLiteral("Exec nuvGetPilotos @Opcion='D', @Consulta='") + SqlText(consulta) + u'\'';
}

QString VehiculosCalls::SearchVehicles(const QString& consulta) {
    return QStringLiteral("Exec nuvGetVehiculos @Opcion='C', @Consulta='") + SqlText(consulta) + u'\'';
}

QString RutasCalls::Routes() {
    return QStringLiteral("Exec nuvGetRutas @Opcion='C'");
}

QString RutasCalls::AssignRoute(const QString& serie, qint64 numero, qint64 idRuta,
                                const QString& idUsuario) {
    // Numbers go unquoted and the two texts quoted; numero 1520 and idRuta 3 become "@Numero=1520,
    // @IdRuta=3".
    return QStringLiteral("Exec nuvSetRutas @Opcion='C', @Serie='") + SqlText(serie) +
           QStringLiteral("', @Numero=") + QString::number(numero) + QStringLiteral(", @IdRuta=") +
           QString::number(idRuta) + QStringLiteral(", @IdUsuario='") + SqlText(idUsuario) + u'\'';
}

namespace {

// Wraps the SqlText form of the text in single quotes; every free-text argument from here down
// goes through it.
QString quoted(const QString& text) {
    return u'\'' + SqlText(text) + u'\'';
}

QString state(bool activo) {
    // Gives the record flag as the procedures take it: true gives 'A' and false gives 'I', quotes
    // included.
    return activo ? QStringLiteral("'A'") : QStringLiteral("'I'");
}

} // namespace

QString DespachosCDCalls::Centres() {
    return QStringLiteral("EXEC nuvGetDespachosCD @OPCION = '01'");
}

QString DespachosCDCalls::Centre(qint64 idCD) {
    return QStringLiteral("Exec nuvGetDespachosCD @Opcion='02', @IdCD=") + QString::number(idCD);
}

QString DespachosCDCalls::SaveCentre(bool newRecord, qint64 idCD, const QString& centroDespacho, bool activo,
                                     const QString& idUsuario) {
    // A new centre omits @IdCD, so idCD is ignored. A change of centre 7 to inactive reads "Exec
    // nuvSetDespachosCD @Opcion='02',@IdCD=7,@CentroDespacho='…',@Estado='I',@IdUsuario='…'".
    const QString head =
        newRecord ? QStringLiteral("Exec nuvSetDespachosCD @Opcion='01'")
                  : QStringLiteral("Exec nuvSetDespachosCD @Opcion='02',@IdCD=") + QString::number(idCD);
    return head + QStringLiteral(",@CentroDespacho=") + quoted(centroDespacho) + QStringLiteral(",@Estado=") +
           state(activo) + QStringLiteral(",@IdUsuario=") + quoted(idUsuario);
}

QString DespachosCDCalls::SeriesOfCentre(qint64 idCD) {
    return QStringLiteral("EXEC nuvGetDespachosCD @OPCION = '03', @IdCD=") + QString::number(idCD);
}

QString DespachosCDCalls::RemoveSeries(const QString& serie) {
    return QStringLiteral("Exec nuvSetDespachosCD @Opcion='04', @Serie=") + quoted(serie);
}

QString PilotosCalls::Drivers(const QString& consulta) {
    return QStringLiteral("Exec nuvGetPilotos @OPCION='A', @CONSULTA=") + quoted(consulta);
}

QString PilotosCalls::Driver(qint64 idPiloto) {
    return QStringLiteral("Exec nuvGetPilotos @OPCION='B', @IDPILOTO=") + QString::number(idPiloto);
}

QString PilotosCalls::ReceiptSeries() {
    return QStringLiteral("SELECT CODIGO, CODIGO + '-' + DESCRIPCION AS DESCRIPCION FROM "
                          "SISTEMA_NUV.DBO.CXC_TRANSACCIONES WHERE TIPO2='R' ORDER BY CODIGO");
}

QString PilotosCalls::SaveDriver(bool newRecord, const DriverRecord& d) {
    // Only a change carries @IDPILOTO, and both heads end in ", " so the parameters follow
    // straight on.
    QString text = newRecord ? QStringLiteral("Exec nuvSetPilotos @OPCION='A', ")
                             : QStringLiteral("Exec nuvSetPilotos @OPCION='B', @IDPILOTO=") +
                                   QString::number(d.idPiloto) + QStringLiteral(", ");
    // The two dates go through SqlDate and get their quotes from the literals here, not from
    // quoted.
    text += QStringLiteral("@NOMBRE=") + quoted(d.nombre) + QStringLiteral(", @DIRECCION=") +
            quoted(d.direccion) + QStringLiteral(", @TELEFONOS=") + quoted(d.telefonos) +
            QStringLiteral(", @IDENTIFICACION=") + quoted(d.identificacion) +
            QStringLiteral(", @NACIMIENTO='") + SqlDate(d.nacimiento) + QStringLiteral("', @LICENCIA=") +
            quoted(d.licencia) + QStringLiteral(", @VENCIMIENTO='") + SqlDate(d.vencimiento) + u'\'';
    // The user, receipt series and flag follow, joined by "," with no space.
    return text + QStringLiteral(",@IdUsuario=") + quoted(d.idUsuario) +
           QStringLiteral(",@Cxc_Transaccion=") + quoted(d.cxcTransaccion) + QStringLiteral(",@Estado=") +
           state(d.activo);
}

QString VehiculosCalls::Vehicles() {
    return QStringLiteral("Exec nuvGetVehiculos @OPCION='A'");
}

QString VehiculosCalls::Vehicle(qint64 idVehiculo) {
    return QStringLiteral("Exec nuvGetVehiculos @OPCION='B', @IDVEHICULO=") + QString::number(idVehiculo);
}

QString VehiculosCalls::SaveVehicle(bool newRecord, const VehicleRecord& v) {
    // As with drivers, only a change carries the code, written as "@IDVEHICULO = 7, " for vehicle
    // 7.
    QString text = newRecord ? QStringLiteral("Exec nuvSetVehiculos @OPCION='A', ")
                             : QStringLiteral("Exec nuvSetVehiculos @OPCION='B', @IDVEHICULO = ") +
                                   QString::number(v.idVehiculo) + QStringLiteral(", ");
    // Model, capacity and weight go unquoted through SqlNumber; every other field is quoted text.
    text += QStringLiteral("@MARCA = ") + quoted(v.marca) + QStringLiteral(", @MODELO=") +
            SqlNumber(v.modelo) + QStringLiteral(", @CHASIS = ") + quoted(v.chasis) +
            QStringLiteral(", @MOTOR = ") + quoted(v.motor) + QStringLiteral(", @CAPACIDAD = ") +
            SqlNumber(v.capacidad) + QStringLiteral(", @PESO =") + SqlNumber(v.peso) +
            QStringLiteral(", @PLACA = ") + quoted(v.placa) + QStringLiteral(", @PROPIETARIO = ") +
            quoted(v.propietario);
    return text + QStringLiteral(",@IdUsuario=") + quoted(v.idUsuario) + QStringLiteral(",@Estado=") +
           state(v.activo);
}

QString RutasCalls::SearchRoutes(const QString& consulta) {
    return QStringLiteral("Exec nuvGetRutas @OPCION='A', @CONSULTA=") + quoted(consulta);
}

QString RutasCalls::Route(qint64 idRuta) {
    return QStringLiteral("Exec nuvGetRutas @OPCION='B', @IDRUTA=") + QString::number(idRuta);
}

QString RutasCalls::SaveRoute(bool newRecord, qint64 idRuta, const QString& ruta, const QString& detalle,
                              const QString& idUsuario) {
    const QString head =
        newRecord ? QStringLiteral("Exec nuvSetRutas @OPCION = 'A' ")
                  : QStringLiteral("Exec nuvSetRutas @OPCION = 'B' ,@IDRUTA=") + QString::number(idRuta);
    return head + QStringLiteral(",@RUTA=") + quoted(ruta) + QStringLiteral(",@DETALLE=") + quoted(detalle) +
           QStringLiteral(",@IDUSUARIO=") + quoted(idUsuario);
}

} // namespace despachos
