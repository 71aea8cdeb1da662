#pragma once

// A report run written to its file as it goes: each page goes to the file as soon as it is laid
// out and its items are let go, so that a run of many pages holds a few of them at a time (and,
// with its rows read as laid out, Report::setReadAsLaidOut, a few rows). For PDF the faces are
// cut to the glyphs drawn and the page count is written once the run ends; the workbook's own
// is ReportXlsExport::saveAsLaidOut. Used by the batch program, which has no preview to keep the
// pages for.

#include <QString>
#include <functional>

namespace despachos {

class Report;

// Lays out the rest of the run begun (Report::start), hands each page to `take` as soon as it is
// whole and lets it go once taken. False, with the reason in *error naming `path`, when the run
// ends incomplete (its rows failed half-way, Report::rowsFailed, or it was cancelled).
bool TakePagesAsLaidOut(Report& report, const std::function<void(int page)>& take, const QString& path,
                        QString* error);

// Lays out the rest of the run begun and writes the file whole or not at all (WholeFile), as
// ReportRenderer::savePdf does: a failure, a full disk included, leaves an existing file
// untouched. False with the reason in *error when the file cannot be written, and when the run
// ends incomplete.
bool WritePdfAsLaidOut(Report& report, const QString& path, QString* error);

} // namespace despachos
