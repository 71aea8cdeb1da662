#pragma once

// The company settings the login loads after a successful log-in: the company's name and logo
// from SYSDATA, the workstation's regional settings the date texts need, and the user's
// last-login stamp.

namespace despachos {

// True when the login may go on. False when it must stop: a database failure (already shown),
// or the regional settings had to be changed (the user was told, and the program is ending).
bool LoadCompanySettings();

} // namespace despachos
