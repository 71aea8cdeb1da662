#pragma once

// Tells a file from the one that stood at the same path before it (removed and made again, or
// replaced by a copy): the open embedded databases are kept by path, and one whose file was
// replaced must be opened anew. One implementation per system (FileIdentity_unix.cpp: device and
// inode; FileIdentity_win.cpp: volume serial number and file index).

#include <QString>

namespace despachos {

struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long file = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path`; all zeros when there is none or it cannot be looked at.
FileIdentity IdentityOfFile(const QString& path);

} // namespace despachos
