#pragma once

// The dispatch sheet that goes out with the driver: the trip header, every invoice of the trip
// with its delivery data and product lines, the trip notes and the driver's acknowledgement.
// Printed by the dispatch console and the contents window after the print mark, by the vehicle
// verification console, and again (a reprint, tagged "R") by the reprint window.

#include "platform/Report.h"

#include <QString>
#include <functional>
#include <memory>

namespace despachos {

class ReportPreview;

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

// Prepares the dispatch sheet of a trip and shows it in the report preview. A reprint can be
// printed (or saved as PDF) only by users who hold the option "DI0"; they all can look at it.
// `onClosed` runs once when the preview closes: that is where the caller gets its windows back
// (a window that disables itself while the sheet is shown does so before calling, because
// `onClosed` runs before this returns when the rows cannot be read). Returns the preview, or
// nullptr when the run could not start (the failure has been shown).
ReportPreview* ShowDispatchSheet(int numero, bool reprint, std::function<void()> onClosed = {});

} // namespace despachos
