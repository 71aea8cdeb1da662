#pragma once

// What the route window needs from the window that opens it (the invoice assignment): the
// invoices marked in its grid, and a reload once routes have been assigned. The assignment
// window implements it; the route window finds it as its opener.

#include <QList>
#include <QString>
#include <optional>

namespace despachos {

struct MarkedInvoice {
    QString Serie;
    // None when the grid's number is not a whole number.
    std::optional<qint64> Numero;
};

class InvoiceMarksSource {
public:
    virtual ~InvoiceMarksSource() = default;

    // The marked invoices, top to bottom, rows hidden by a filter included.
    virtual QList<MarkedInvoice> MarkedInvoices() const = 0;
    // Reloads the window's list of invoices (marks and filters are gone afterwards).
    virtual void GetDataDes() = 0;
};

} // namespace despachos
