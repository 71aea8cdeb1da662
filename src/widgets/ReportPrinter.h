#pragma once

// Prints a laid-out report on a printer chosen in the print dialog (the preview's "Imprimir").
// Printers live in Qt's print-support module, which needs Widgets; the printing layer stays
// without them.

#include "printing/ReportDocument.h"

#include <QString>

class QPrinter;

namespace despachos {

// Prints the pages of the printer's page range (every page when none is chosen), with its number
// of copies. The printer's paper and orientation are set to the document's. False with the
// reason in *error.
bool PrintReport(const ReportDocument& document, QPrinter& printer, QString* error);

} // namespace despachos
