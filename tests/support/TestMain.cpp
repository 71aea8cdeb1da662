#include "UserFolderVariables.h"
#include "core/RegionalSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The windows are tried on a screen of a desktop's usual size, 1920x1080, not on the offscreen
// platform's own 800x600, smaller than several windows (which then fit themselves to it; the
// screen tests try that on purpose with a screen of their own). A platform chosen otherwise is
// kept.
QByteArray platformIn(const QTemporaryDir& folder) {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty() && chosen != "offscreen")
        return chosen;
    QFile config(folder.filePath(QStringLiteral("screen.json")));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                     R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return "offscreen";
#ifdef Q_OS_WIN
    // Qt splits the platform's options at every colon, a drive's too: the file is named from the
    // current folder, which holds it (screenFolder).
    const QString name = QDir::current().relativeFilePath(config.fileName());
    if (name.contains(u':'))
        return "offscreen";
#else
    const QString name = config.fileName();
#endif
    return "offscreen:configfile=" + QFile::encodeName(name);
}

// Where the screen's description is written: a folder of this run, in the current folder on
// Windows (platformIn).
QString screenFolder() {
#ifdef Q_OS_WIN
    return QDir::current().filePath(QStringLiteral("pantalla-XXXXXX"));
#else
    return QDir::temp().filePath(QStringLiteral("pantalla-XXXXXX"));
#endif
}

} // namespace

int main(int argc, char** argv) {
    // What the program keeps in the user's folders (settings, window places, the first start's
    // demo) goes to folders of this run: the machine's user is neither read nor changed.
    const QTemporaryDir userFolders;
    const QTemporaryDir screen(screenFolder());
    qputenv("QT_QPA_PLATFORM", platformIn(screen));
    qputenv(despachos::test::ConfigHomeVariable,
            QFile::encodeName(userFolders.filePath(QStringLiteral("config"))));
    qputenv(despachos::test::DataHomeVariable,
            QFile::encodeName(userFolders.filePath(QStringLiteral("data"))));
    // Nor are the user's regional values, the registry's on Windows: the logins of the tests
    // check International.ini of this run's config folder, on every system.
    despachos::IniRegionalSettings regional;
    despachos::setRegionalSettings(&regional);
    QApplication app(argc, argv);
    // A Spanish default locale makes any formatting that leans on the machine's locale show up.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Guatemala));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
