#include "core/CatalogCalls.h"

#include "core/Sql.h"

namespace despachos {

QString DespachosCDCalls::CentreList() {
    return QStringLiteral("nuvGetDespachosCD @Opcion='05'");
}

QString DespachosCDCalls::SearchSeries(const QString& consulta, qint64 idCD) {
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
    return QStringLiteral("Exec nuvSetRutas @Opcion='C', @Serie='") + SqlText(serie) +
           QStringLiteral("', @Numero=") + QString::number(numero) + QStringLiteral(", @IdRuta=") +
           QString::number(idRuta) + QStringLiteral(", @IdUsuario='") + SqlText(idUsuario) + u'\'';
}

} // namespace despachos
