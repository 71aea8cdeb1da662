/*
 * Windows builds read the face files from the fonts folder beside the executable.
 */
#include "printing/ReportFace.h"

#include <QCoreApplication>

namespace despachos {

QString ReportFace::folder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/");
}

} // namespace despachos
