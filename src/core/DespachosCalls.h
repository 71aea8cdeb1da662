#pragma once

// The calls of nuvGetDespachos and nuvSetDespachos, the procedures of a trip's life, composed
// once for every window and document that sends them. Each function gives the exact command
// text; the option code of each call is noted beside it.
//
//     DbScope scope;
//     RowSet rows = scope.query(DespachosCalls::TripInvoices(numero));

#include <QDate>
#include <QString>

namespace despachos::DespachosCalls {

// --- nuvGetDespachos

// 'C': the trips of a centre that are being prepared (centre 0: every centre).
QString TripsToPrepare(qint64 idCD);
// 'D': a trip's header with its weight and the vehicle's maximum.
QString TripHeader(qint64 numero);
// 'F': the invoices on a trip.
QString TripInvoices(qint64 numero);
// 'J': the other open trips an invoice can be moved to.
QString OtherOpenTrips(qint64 numero);
// 'E': the invoices of a centre waiting for delivery, with their legend colour.
QString PendingInvoices(qint64 idCD);
// 'N': one customer's invoices waiting for delivery.
QString CustomerPendingInvoices(const QString& idCliente);
// 'O': the product lines of an invoice.
QString InvoiceLines(const QString& serie, qint64 numero);
// 'M': the printed trips of a date range, for a reprint.
QString PrintedTrips(const QDate& from, const QDate& to);
// 'G': the rows of the dispatch sheet.
QString DispatchSheetRows(qint64 numero);
// 'I': the rows of the reception sheet.
QString ReceptionRows(qint64 numero);
// 'B': the rows of the handover sheet of a pickup invoice.
QString HandoverRows(const QString& serie, qint64 numero);
// 'H': the trips of a centre waiting for their reception (centre 0: every centre).
QString TripsForReception(qint64 idCD);
// 'I': the invoices of a trip being received, with what is recorded about their delivery.
QString ReceptionInvoices(qint64 numero);
// 'A': the invoices waiting for their customer to collect them.
QString AwaitingPickup();
// 'K': the trips waiting for the vehicle checklist.
QString TripsForChecklist();
// 'L': the vehicle checklist, the same for every trip.
QString Checklist();

// --- nuvSetDespachos

struct NewTrip {
    qint64 idPiloto = 0;
    qint64 idVehiculo = 0;
    QString descripcion;
    qint64 idRuta = 0;
    QString notas;
    QString usuario;
    qint64 idCD = 0;
};
// 'B': stores a new trip; the answer's NUMERO is its number.
QString CreateTrip(const NewTrip& trip);
// 'C': puts an invoice on a trip.
QString AddInvoice(const QString& serie, qint64 factura, qint64 numero);
// 'K': takes an invoice off a trip.
QString RemoveInvoice(const QString& serie, qint64 numero, qint64 factura);
// 'H': moves an invoice to another open trip.
QString MoveInvoice(qint64 factura, const QString& serie, qint64 numero, qint64 destino);
// '01': deletes a trip.
QString DeleteTrip(qint64 numero);
// 'E': marks a trip printed; it can no longer be changed.
QString MarkPrinted(const QString& usuario, qint64 numero);
// 'G': closes a trip's reception for good.
QString CloseReception(const QString& usuario, qint64 numero);
// 'F': confirms an invoice delivered (the trip is not sent).
QString ConfirmDelivery(const QString& serie, qint64 factura, const QString& recibe, const QString& notas,
                        const QString& usuario);
// 'D': returns an invoice of a trip with a reason; final.
QString ReturnInvoice(const QString& serie, qint64 numero, qint64 factura, const QString& usuario,
                      qint64 idMotivoRetorno, const QString& observaciones);
// 'A': hands a pickup invoice over to the person who collects it.
QString HandOver(const QString& serie, qint64 factura, const QString& recibe, const QString& notas,
                 const QString& usuario);
// 'J': stores the answer of one checklist question for a trip.
QString StoreAnswer(qint64 numero, qint64 id, const QString& valor, const QString& explicacion);

} // namespace despachos::DespachosCalls
