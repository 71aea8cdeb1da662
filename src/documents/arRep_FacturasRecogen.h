#pragma once

// The product handover sheet of an invoice that the customer collects at the warehouse: the
// invoice's products on alternating silver and white bands, the notes, a ruled line for the
// collector's mark with the collector's name under it, and the two notices the collector accepts.

#include "documents/ReportFrame.h"
#include "printing/Report.h"

#include <QString>
#include <memory>

namespace despachos {

class arRep_FacturasRecogen : public Report {
public:
    arRep_FacturasRecogen();

    // The product lines of the invoice with the handover's data, as the report reads them.
    static QString DataCall(const QString& serie, qint64 numero);

    // The handover sheet of an invoice: data source on the run context's connection, company
    // name and logo, user code.
    static std::unique_ptr<arRep_FacturasRecogen> Prepare(const QString& serie, qint64 numero);

protected:
    void onReportStart() override;
    void onBeforeDetail(const ReportRow& row) override;

private:
    // The first line of every run prints on silver.
    AlternatingBands m_bands{0xC0C0C0, 0xFFFFFF};
};

} // namespace despachos
