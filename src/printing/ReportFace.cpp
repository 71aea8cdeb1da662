/*
 * Gives the family name the reports are drawn in and, on the first call, adds the face files found
 * in ReportFace::folder() to the application's font database.
 */
#include "printing/ReportFace.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace despachos {

namespace {

const QString Family = QStringLiteral("Liberation Sans");

void registerFaces() {
    // Without an application there is no font database to add to, and a family already installed
    // needs no files.
    if (!QGuiApplication::instance() || QFontDatabase::hasFamily(Family))
        return;
    const QString folder = ReportFace::folder();
    for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"}) {
        const QString path = folder + QStringLiteral("LiberationSans-%1.ttf").arg(QLatin1String(style));
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
}

} // namespace

QString ReportFace::family() {
    // The static's initialiser runs registerFaces once, on the first call only.
    static const bool registered = (registerFaces(), true);
    Q_UNUSED(registered);
    return Family;
}

} // namespace despachos
