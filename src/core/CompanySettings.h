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
// or the regional settings had to be changed (the user was told, and the program is ending).
bool LoadCompanySettings();

} // namespace despachos
