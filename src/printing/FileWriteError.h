#pragma once

// The message for a file the program could not write (a PDF, a spreadsheet): it names the file
// and says why in the user's words, instead of the system's English text.
//
//     QSaveFile file(path);
//     if (!file.open(QIODevice::WriteOnly)) {
//         *error = FileWriteError(path, file);
//         return false;
//     }

#include <QString>

class QFileDevice;

namespace despachos {

QString FileWriteError(const QString& path, const QFileDevice& file);

} // namespace despachos
