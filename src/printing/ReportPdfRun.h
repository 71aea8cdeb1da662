#pragma once

// A report run written to PDF as it goes: each page goes to the file as soon as it is laid out
// and its items are let go, so that a run of many pages holds a few of them at a time (and, with
// its rows read as laid out, Report::setReadAsLaidOut, a few rows); the faces are cut to the
// glyphs drawn and the page count is written once the run ends. Used by the batch program, which
// has no preview to keep the pages for.

#include <QString>

namespace despachos {

class Report;

// Lays out the rest of the run begun (Report::start) and writes the file whole or not at all
// (WholeFile), as ReportRenderer::savePdf does: a failure, a full disk included, leaves an
// existing file untouched. False with the reason in *error when the file cannot be written, and
// when the run ends incomplete (its rows failed half-way: Report::rowsFailed).
bool WritePdfAsLaidOut(Report& report, const QString& path, QString* error);

} // namespace despachos
