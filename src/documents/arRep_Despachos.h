#pragma once

// The dispatch sheet that goes out with the driver: the trip header, every invoice of the trip
// with its delivery data and product lines, the trip notes and the driver's acknowledgement.
// Printed by the dispatch console and the contents window after the print mark, by the vehicle
// verification console, and again (a reprint, tagged "R") by the reprint window.

#include "printing/Report.h"

#include <QString>
#include <memory>

namespace despachos {

class arRep_Despachos : public Report {
public:
    arRep_Despachos();

    // The rows of the sheet, one per product line, grouped by invoice.
    static QString DataCall(int numero);

    // The sheet of a trip as every caller runs it: data source on the run context's connection,
    // company name and logo, user code; a reprint carries the tag "R".
    static std::unique_ptr<arRep_Despachos> Prepare(int numero, bool reprint);

protected:
    void onReportStart() override;
};

} // namespace despachos
