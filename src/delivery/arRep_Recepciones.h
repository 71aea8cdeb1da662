#pragma once

// The reception print of a trip that has come back: every invoice of the trip with who received
// it and the delivery notes, on alternating white and grey bands, landscape. Printed by the
// reception console and the route liquidation window after the reception is closed.

#include "platform/Report.h"

#include <QString>
#include <functional>
#include <memory>

namespace despachos {

class ReportPreview;

class arRep_Recepciones : public Report {
public:
    arRep_Recepciones();

    // The invoices of the trip, as the report reads them.
    static QString DataCall(int numero);

    // The reception of a trip: data source on the run context's connection, trip number,
    // company name and logo, user code.
    static std::unique_ptr<arRep_Recepciones> Prepare(int numero);

protected:
    void onReportStart() override;
    void onBeforeDetail(const ReportRow& row) override;
};

// Prepares the reception print of a trip and shows it in the report preview. `onClosed` runs
// once when the preview closes (the liquidation window closes, the console comes back); it runs
// before this returns when the rows cannot be read, so disable windows before calling. Returns
// the preview, or nullptr when the run could not start (the failure has been shown).
ReportPreview* ShowReception(int numero, std::function<void()> onClosed = {});

} // namespace despachos
