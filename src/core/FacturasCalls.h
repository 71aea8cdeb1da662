#pragma once

// The calls of nuvGetFacturas, the invoice data of the delivery reports, composed once.

#include <QDate>
#include <QString>

namespace despachos::FacturasCalls {

// The invoices of a date range for a report option ('U', '29', ...; 'W': delivery times).
QString InvoicesOfRange(const QDate& from, const QDate& to, const QString& opcion);
// 'K': the products of one invoice.
QString InvoiceProducts(const QString& serie, qint64 numero);

} // namespace despachos::FacturasCalls
