#pragma once

// The one process-wide record of the run: who is working, against which database and with which
// company settings. Start-up and the login fill it; every window reads it.

#include <QString>

namespace despachos {

struct RunContext {
    QString ProgramVersion;
    QString VersionDate;
    QString ModuleId;
    QString CmdUser;
    QString CmdPassword;
    QString CmdConnection;
    bool AutoLogin = false;

    // Folder of the program: the updater lives here, and a settings file may (SettingsFiles.h).
    QString ProgramFolder;
    // The settings file the connection list was last read from or written to.
    QString SettingsFilePath;

    QString MainConnectionString;
    QString ConnectionName;
    QString ServerName;
    QString UserCode;
    QString UserName;
    bool MustChangePassword = false;

    QString CompanyName;
    int LogoIndex = 0;
    int ClientId = 0;
};

RunContext& runContext();

} // namespace despachos
