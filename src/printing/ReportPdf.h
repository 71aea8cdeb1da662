#pragma once

// Writes the pages of a laid-out report as PDF directly from its draw items: every text item is
// one string of glyphs of an embedded font subset (with the map back to its characters, so the
// text stays selectable and searchable), and rules, frames, fills and pictures are written as
// the PDF operators they are. Compared with painting through QPdfWriter this writes a fraction of
// the bytes and takes a fraction of the time.

#include "printing/ReportDocument.h"

#include <QString>

class QIODevice;

namespace despachos {

class ReportPdf {
public:
    // False when a font of the document has no TrueType outlines to embed; such documents go
    // through QPdfWriter instead.
    static bool canWrite(const ReportDocument& document);

    // Writes every page to the device. False, with the reason in *error, when the device
    // refuses the bytes.
    static bool write(const ReportDocument& document, QIODevice* device, const QString& title,
                      QString* error);
};

} // namespace despachos
