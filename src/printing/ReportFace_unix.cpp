/*
 * Unix builds read the face files from one fixed system folder.
 */
#include "printing/ReportFace.h"

namespace despachos {

QString ReportFace::folder() {
    return QStringLiteral("/usr/share/fonts/truetype/liberation2/");
}

} // namespace despachos
