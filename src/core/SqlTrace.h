#pragma once

// Support staff's trace of every command the program sends: DESPACHOS_SQL_TRACE=FILE appends
// one line per command of any connection: the channel ("main", "second", "report"), a tab, the
// milliseconds it took, a tab, and the exact command text with line feed written as \n, carriage
// return as \r, tab as \t and backslash as \\, so that each command stays on one line.
// Passwords never reach the file: the value of every password parameter is written as '***',
// and the file is readable by its owner alone.

#include <QString>

namespace despachos {

// Whether a trace file is set. Reads the environment once; cheap afterwards.
bool sqlTraceEnabled();
// The trace file in use; empty when tracing is off.
QString sqlTraceFile();
// Points the trace at another file (empty turns it off), overriding the environment.
void setSqlTraceFile(const QString& path);
// Reads DESPACHOS_SQL_TRACE again.
void reloadSqlTraceSetting();

// Appends the line of one command; does nothing when tracing is off.
void traceCommand(const QString& channel, qint64 milliseconds, const QString& text);

// The command text as the trace writes it.
QString escapeTraceText(const QString& text);

// The command text with the value of every password parameter (@Contrasena, @CLAVE, @NUEVA, in
// any letter case) replaced by '***'.
QString maskPasswords(const QString& text);

} // namespace despachos
