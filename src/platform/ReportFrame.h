#pragma once

// The frame every printed document shares: the company's logo (LogCorp) and name (NomCorp) at
// the top, and on every page the report date, the user (lUsuario) and "PAGINA:" n "DE:" m.

namespace despachos {

class Report;
class ReportSection;

// The logo in its 1,440-twip square at the top left and the company name beside it.
void AddCompanyHeading(ReportSection& header, int nameTop, int nameWidth);

// REPORTDATE ("dd-MMM-yyyy   HH:MM:SS") and the user at the left; "PAGINA:" n "DE:" m from pagesLeft.
void AddPageFooterLine(ReportSection& footer, int top, int pagesLeft);

// Company name, logo and user code from the run context.
void FillReportFrame(Report& report);

} // namespace despachos
