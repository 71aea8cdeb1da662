/*
 * Composes the command text of each option of nuvGetDespachos and nuvSetDespachos, one function
 * per option, and returns it without running it. Numbers pass through the local number helper,
 * text through SqlText and dates through SqlDate, the last two between single quotes. Parameter
 * names and their order follow each option as written, so the same value can travel under
 * different names, such as an invoice number as @NUMERO or @NUMERO_F.
 */
#include "core/DespachosCalls.h"

#include "core/Sql.h"

namespace despachos::DespachosCalls {

namespace {
// A shorthand for QString::number that keeps the long concatenations below short; the value is
// written in plain decimal with no quotes.
QString number(qint64 value) {
    return QString::number(value);
}
} // namespace

QString TripsToPrepare(qint64 idCD) {
    // Centre 0 is passed through unchanged, so TripsToPrepare(0) gives "Exec nuvGetDespachos
    // @OPCION='C', @IDCD=0".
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
    // The customer id is quoted text, not a number.
    return QStringLiteral("Exec nuvGetDespachos @OPCION='N', @IdCliente='") + SqlText(idCliente) + u'\'';
}

QString InvoiceLines(const QString& serie, qint64 numero) {
    return QStringLiteral("Exec nuvGetDespachos @OPCION='O', @SERIE='") + SqlText(serie) +
           QStringLiteral("', @NUMERO=") + number(numero);
}

QString PrintedTrips(const QDate& from, const QDate& to) {
    // Both ends of the range are written by SqlDate and quoted, as @FDEL for the start and @FAL
    // for the end.
    return QStringLiteral("Exec nuvGetDespachos @OPCION='M', @FDEL='") + SqlDate(from) +
           QStringLiteral("', @FAL='") + SqlDate(to) + u'\'';
}

QString DispatchSheetRows(qint64 numero) {
    // Here @NUMERO comes before @OPCION; because the parameters are named, their order does not
    // change the call.
    return QStringLiteral("Exec nuvGetDespachos @NUMERO=") + number(numero) + QStringLiteral(", @OPCION='G'");
}

QString ReceptionRows(qint64 numero) {
    // This sends the same option 'I' and number as ReceptionInvoices, with the two parameters in
    // the other order.
    return QStringLiteral("Exec nuvGetDespachos @NUMERO=") + number(numero) + QStringLiteral(", @OPCION='I'");
}

QString HandoverRows(const QString& serie, qint64 numero) {
    return QStringLiteral("Exec nuvGetDespachos @SERIE='") + SqlText(serie) + QStringLiteral("', @NUMERO=") +
           number(numero) + QStringLiteral(", @OPCION='B'");
}

QString TripsForReception(qint64 idCD) {
    return QStringLiteral("Exec nuvGetDespachos @OPCION='H', @IdCD=") + number(idCD);
}

QString ReceptionInvoices(qint64 numero) {
    return QStringLiteral("Exec nuvGetDespachos @OPCION='I', @NUMERO=") + number(numero);
}

QString AwaitingPickup() {
    return QStringLiteral("Exec nuvGetDespachos @OPCION = 'A'");
}

QString TripsForChecklist() {
    return QStringLiteral("Exec nuvGetDespachos @OPCION='K'");
}

QString Checklist() {
    return QStringLiteral("Exec nuvGetDespachos @OPCION='L'");
}

QString CreateTrip(const NewTrip& trip) {
    // Every NewTrip number is written bare, so a field left unset goes as 0; the description,
    // notes and user are quoted. The command's answer carries the new trip's NUMERO.
    return QStringLiteral("Exec nuvSetDespachos @OPCION='B', @IDPILOTO=") + number(trip.idPiloto) +
           QStringLiteral(", @IDVEHICULO=") + number(trip.idVehiculo) + QStringLiteral(", @DESCRIPCION='") +
           SqlText(trip.descripcion) + QStringLiteral("', @IdRuta=") + number(trip.idRuta) +
           QStringLiteral(",@NOTAS='") + SqlText(trip.notas) + QStringLiteral("', @USUARIO='") +
           SqlText(trip.usuario) + QStringLiteral("',@IdCD=") + number(trip.idCD);
}

QString AddInvoice(const QString& serie, qint64 factura, qint64 numero) {
    // `factura` goes as @NUMERO_F and `numero` as @NUMERO; RemoveInvoice takes the same two values
    // in the opposite order, so check the argument order at each call.
    return QStringLiteral("Exec nuvSetDespachos @OPCION='C', @SERIE='") + SqlText(serie) +
           QStringLiteral("', @NUMERO_F=") + number(factura) + QStringLiteral(", @NUMERO=") + number(numero);
}

QString RemoveInvoice(const QString& serie, qint64 numero, qint64 factura) {
    return QStringLiteral("Exec nuvSetDespachos @OPCION='K', @SERIE='") + SqlText(serie) +
           QStringLiteral("', @NUMERO=") + number(numero) + QStringLiteral(", @NUMERO_F=") + number(factura);
}

QString MoveInvoice(qint64 factura, const QString& serie, qint64 numero, qint64 destino) {
    // `destino` goes as @NUMERO_D, beside the invoice (@NUMERO_F and @SERIE) and `numero` as
    // @NUMERO.
    return QStringLiteral("Exec nuvSetDespachos @OPCION='H', @NUMERO_F=") + number(factura) +
           QStringLiteral(", @SERIE='") + SqlText(serie) + QStringLiteral("', @NUMERO=") + number(numero) +
           QStringLiteral(", @NUMERO_D=") + number(destino);
}

QString DeleteTrip(qint64 numero) {
    // The option is the quoted two-character text '01', not a number.
    return QStringLiteral("Exec nuvSetDespachos @Opcion = '01', @Numero=") + number(numero);
}

QString MarkPrinted(const QString& usuario, qint64 numero) {
    return QStringLiteral("Exec nuvSetDespachos @OPCION='E', @USUARIO='") + SqlText(usuario) +
           QStringLiteral("', @NUMERO=") + number(numero);
}

QString CloseReception(const QString& usuario, qint64 numero) {
    return QStringLiteral("Exec nuvSetDespachos @OPCION='G', @USUARIO='") + SqlText(usuario) +
           QStringLiteral("', @NUMERO=") + number(numero);
}

QString ConfirmDelivery(const QString& serie, qint64 factura, const QString& recibe, const QString& notas,
                        const QString& usuario) {
    // Here the invoice number `factura` goes as @NUMERO rather than @NUMERO_F, and no trip number
    // is sent.
    return QStringLiteral("Exec nuvSetDespachos @OPCION='F', @SERIE='") + SqlText(serie) +
           QStringLiteral("' , @NUMERO=") + number(factura) + QStringLiteral(", @RECIBE='") +
           SqlText(recibe) + QStringLiteral("', @NOTAS='") + SqlText(notas) +
           QStringLiteral("', @USUARIO='") + SqlText(usuario) + u'\'';
}

QString ReturnInvoice(const QString& serie, qint64 numero, qint64 factura, const QString& usuario,
                      qint64 idMotivoRetorno, const QString& observaciones) {
    // The user goes as @IDUSUARIO and the return reason as a bare number; the observations are
    // quoted.
    return QStringLiteral("Exec nuvSetDespachos @OPCION='D', @SERIE='") + SqlText(serie) +
           QStringLiteral("', @NUMERO=") + number(numero) + QStringLiteral(", @NUMERO_F=") + number(factura) +
           QStringLiteral(", @IDUSUARIO='") + SqlText(usuario) + QStringLiteral("', @IdMotivoRetorno=") +
           number(idMotivoRetorno) + QStringLiteral(",@Observaciones='") + SqlText(observaciones) + u'\'';
}

QString HandOver(const QString& serie, qint64 factura, const QString& recibe, const QString& notas,
                 const QString& usuario) {
    // This has the same shape as ConfirmDelivery, but the option is 'A' and the user goes as
    // @USUARIO_ENTREGA.
    return QStringLiteral("Exec nuvSetDespachos @OPCION='A', @SERIE='") + SqlText(serie) +
           QStringLiteral("' , @NUMERO=") + number(factura) + QStringLiteral(", @RECIBE='") +
           SqlText(recibe) + QStringLiteral("', @NOTAS='") + SqlText(notas) +
           QStringLiteral("', @USUARIO_ENTREGA='") + SqlText(usuario) + u'\'';
}

QString StoreAnswer(qint64 numero, qint64 id, const QString& valor, const QString& explicacion) {
    // `id` goes as a bare number; the answer and its explanation are quoted text.
    return QStringLiteral("Exec nuvSetDespachos @OPCION='J', @NUMERO=") + number(numero) +
           QStringLiteral(", @ID=") + number(id) + QStringLiteral(",@VALOR='") + SqlText(valor) +
           QStringLiteral("',@EXPLICACION='") + SqlText(explicacion) + u'\'';
}

} // namespace despachos::DespachosCalls
