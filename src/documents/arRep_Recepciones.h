#pragma once

// The reception print of a trip that has come back: every invoice of the trip with who received
// it and the delivery notes, on alternating white and grey bands, landscape. Printed by the
// reception console and the route liquidation window after the reception is closed.

#include "documents/ReportFrame.h"
#include "printing/Report.h"

#include <QString>
#include <memory>

namespace despachos {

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

private:
    // The first invoice of every run prints on white.
    AlternatingBands m_bands{0xFFFFFF, 0xE0E0E0};
};

} // namespace despachos
