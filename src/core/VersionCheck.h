#pragma once

// The last step of the login before the main menu: when the database knows a newer version of
// this module, the updater is started with the login data and the program ends.

#include <QString>

namespace despachos {

// True when the login may go on to the main menu. False when it must stop: a database failure
// (already shown; the program goes on), or a newer version (the updater was started, or the
// user was told it could not be, and the program is ending). The user code and password are
// the ones typed at login; connectionPosition is the chosen entry's place in the login list.
bool VersionCheck(const QString& typedUser, const QString& typedPassword, int connectionPosition);

} // namespace despachos
