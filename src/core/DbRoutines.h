#pragma once

// Shared routines that ask the database; each opens and closes the main connection itself.

#include <QDateTime>
#include <QString>
#include <functional>

namespace despachos {

// Runs one command whose rows are not read, on the main connection opened and closed around it.
// False when the connection or the command failed; the failure has been shown.
bool ExecCommand(const QString& text);

// Runs a command whose first row may carry the database's refusal, as text in `errorColumn`. A
// refusal is shown like a failure; true when the database did what was asked.
bool ExecRefusable(const QString& text, const QString& errorColumn);

// The database server's clock. When the database cannot answer (the failure has been shown)
// the workstation's clock stands in, so that the window can go on.
QDateTime ServerNow();

// Whether the user may use the option. A refusal is told to the user unless silent; a database
// failure (already shown) answers no.
bool CheckPermission(const QString& optionCode, const QString& userCode, bool silent = false,
                     const QString& special = QString());

// Reads what a window shows with `read`, which answers false when any of its calls failed (the
// failure has been shown). While a read is not whole the user is asked whether to read again,
// so that a window never goes on showing part of its data as if it were all; false when the
// user gave up (the caller then shows nothing).
bool ReadWhole(const std::function<bool()>& read);

} // namespace despachos
