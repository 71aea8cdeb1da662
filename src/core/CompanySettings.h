#pragma once

// The company settings the login loads after a successful log-in: the company's name and logo
// from SYSDATA, the workstation's regional settings the date texts need, and the user's
// last-login stamp.

namespace despachos {

class DbScope;

// Reads the company row into the run context (name, logo, client id) and puts a stored logo in
// the shared picture list. False when the row cannot be read or is missing (the user was told).
bool ReadCompanyRow(DbScope& scope);

// True when the login may go on. False when it must stop: a database failure (already shown),
// or regional settings set before had been changed and were put back (the user was told, and
// the program is ending). A user's first values are set without a word.
bool LoadCompanySettings();

} // namespace despachos
