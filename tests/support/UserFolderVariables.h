#pragma once

// The environment variables that name the user's folders on this system, and the name of the
// program's folder below them (SettingsFiles.h, UserFoldersFor): a test points them at folders of
// its own.

#include <QtGlobal>

namespace despachos::test {

#ifdef Q_OS_WIN
inline constexpr const char* ConfigHomeVariable = "APPDATA";
inline constexpr const char* DataHomeVariable = "LOCALAPPDATA";
inline constexpr const char* ProgramFolderName = "Despachos";
#else
inline constexpr const char* ConfigHomeVariable = "XDG_CONFIG_HOME";
inline constexpr const char* DataHomeVariable = "XDG_DATA_HOME";
inline constexpr const char* ProgramFolderName = "despachos";
#endif

} // namespace despachos::test
