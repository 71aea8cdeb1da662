#pragma once

// The message for a file the program could not write (a PDF, a spreadsheet, a settings file): it
// names the file and says why in the user's words, instead of the system's English text. The
// files themselves are written through WholeFile, which gives this message when it fails.

#include <QFileDevice>
#include <QString>

namespace despachos {

// `error` is how the writing failed (QFileDevice's kinds: ResourceError for a full disk).
// `tooLarge`: the system refused to let the file grow (the process's file size limit), which more
// room on the disk would not mend; the old file is kept just as on a full disk.
QString FileWriteError(const QString& path, QFileDevice::FileError error, bool tooLarge = false);

} // namespace despachos
