#include "core/DespachosCalls.h"

#include "core/Sql.h"

namespace despachos::DespachosCalls {

namespace {
QString number(qint64 value) {
    return QString::number(value);
}
} // namespace

QString TripsToPrepare(qint64 idCD) {
    return QStringLiteral("Exec nuvGetDespachos @OPCION='C', @IDCD=") + number(idCD);
}

QString TripHeader(qint64 numero) {
    return QStringLiteral("Exec nuvGetDespachos @OPCION='D', @NUMERO=") + number(numero);
}

QString TripInvoices(qint64 numero) {
    return QStringLiteral("Exec nuvGetDespachos @OPCION='F', @NUMERO=") + number(numero);
}

QString OtherOpenTrips(qint64 numero) {
    return QStringLiteral("Exec nuvgetDespachos @OPCION='J', @NUMERO=") + number(numero);
}

QString PendingInvoices(qint64 idCD) {
    return QStringLiteral("Exec nuvGetDespachos @OPCION='E', @IdCD=") + number(idCD);
}

QString CustomerPendingInvoices(const QString& idCliente) {
    return QStringLiteral("Exec nuvGetDespachos @OPCION='N', @IdCliente='") + SqlText(idCliente) + u'\'';
}

QString InvoiceLines(const QString& serie, qint64 numero) {
    return QStringLiteral("Exec nuvGetDespachos @OPCION='O', @SERIE='") + SqlText(serie) +
           QStringLiteral("', @NUMERO=") + number(numero);
}

QString PrintedTrips(const QDate& from, const QDate& to) {
    return QStringLiteral("Exec nuvGetDespachos @OPCION='M', @FDEL='") + SqlDate(from) +
           QStringLiteral("', @FAL='") + SqlDate(to) + u'\'';
}

QString DispatchSheetRows(qint64 numero) {
    return QStringLiteral("Exec nuvGetDespachos @NUMERO=") + number(numero) + QStringLiteral(", @OPCION='G'");
}

QString ReceptionRows(qint64 numero) {
    return QStringLiteral("Exec nuvGetDespachos @NUMERO=") + number(numero) + QStringLiteral(", @OPCION='I'");
}

QString HandoverRows(const QString& serie, qint64 numero) {
    return QStringLiteral("Exec nuvGetDespachos @SERIE='") + SqlText(serie) + QStringLiteral("', @NUMERO=") +
           number(numero) + QStringLiteral(", @OPCION='B'");
}

QString CreateTrip(const NewTrip& trip) {
    return QStringLiteral("Exec nuvSetDespachos @OPCION='B', @IDPILOTO=") + number(trip.idPiloto) +
           QStringLiteral(", @IDVEHICULO=") + number(trip.idVehiculo) + QStringLiteral(", @DESCRIPCION='") +
           SqlText(trip.descripcion) + QStringLiteral("', @IdRuta=") + number(trip.idRuta) +
           QStringLiteral(",@NOTAS='") + SqlText(trip.notas) + QStringLiteral("', @USUARIO='") +
           SqlText(trip.usuario) + QStringLiteral("',@IdCD=") + number(trip.idCD);
}

QString AddInvoice(const QString& serie, qint64 factura, qint64 numero) {
    return QStringLiteral("Exec nuvSetDespachos @OPCION='C', @SERIE='") + SqlText(serie) +
           QStringLiteral("', @NUMERO_F=") + number(factura) + QStringLiteral(", @NUMERO=") + number(numero);
}

QString RemoveInvoice(const QString& serie, qint64 numero, qint64 factura) {
    return QStringLiteral("Exec nuvSetDespachos @OPCION='K', @SERIE='") + SqlText(serie) +
           QStringLiteral("', @NUMERO=") + number(numero) + QStringLiteral(", @NUMERO_F=") + number(factura);
}

QString MoveInvoice(qint64 factura, const QString& serie, qint64 numero, qint64 destino) {
    return QStringLiteral("Exec nuvSetDespachos @OPCION='H', @NUMERO_F=") + number(factura) +
           QStringLiteral(", @SERIE='") + SqlText(serie) + QStringLiteral("', @NUMERO=") + number(numero) +
           QStringLiteral(", @NUMERO_D=") + number(destino);
}

QString DeleteTrip(qint64 numero) {
    return QStringLiteral("Exec nuvSetDespachos @Opcion = '01', @Numero=") + number(numero);
}

QString MarkPrinted(const QString& usuario, qint64 numero) {
    return QStringLiteral("Exec nuvSetDespachos @OPCION='E', @USUARIO='") + SqlText(usuario) +
           QStringLiteral("', @NUMERO=") + number(numero);
}

} // namespace despachos::DespachosCalls
