#pragma once

// The product handover sheet of an invoice that the customer collects at the warehouse: the
// invoice's products on alternating silver and white bands, the notes, a ruled line for the
// collector's mark with the collector's name under it, and the two notices the collector accepts.

#include "platform/Report.h"

#include <QString>
#include <functional>
#include <memory>

namespace despachos {

class ReportPreview;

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
};

// Prepares the handover sheet of an invoice and shows it in the report preview. `onClosed` runs
// once when the preview closes (the handover window closes); it runs before this returns when the
// rows cannot be read, so disable windows before calling. Returns the preview, or nullptr when the
// run could not start (the failure has been shown).
ReportPreview* ShowHandoverSheet(const QString& serie, qint64 numero, std::function<void()> onClosed = {});

} // namespace despachos
