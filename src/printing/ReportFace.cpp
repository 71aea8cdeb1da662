#include "printing/ReportFace.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace despachos {

namespace {

const QString Family = QStringLiteral("Liberation Sans");
// Where Debian's fonts-liberation2 installs the faces.
const QString Folder = QStringLiteral("/usr/share/fonts/truetype/liberation2/");

void registerFaces() {
    if (!QGuiApplication::instance() || QFontDatabase::hasFamily(Family))
        return;
    for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"}) {
        const QString path = Folder + QStringLiteral("LiberationSans-%1.ttf").arg(QLatin1String(style));
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
}

} // namespace

QString ReportFace::family() {
    static const bool registered = (registerFaces(), true);
    Q_UNUSED(registered);
    return Family;
}

} // namespace despachos
