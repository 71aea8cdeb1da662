#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // What the program keeps in the user's folders (settings, window places, the first start's
    // demo) goes to folders of this run: the machine's user is neither read nor changed.
    const QTemporaryDir userFolders;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(userFolders.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(userFolders.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    // A Spanish default locale makes any formatting that leans on the machine's locale show up.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Guatemala));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
