#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // A Spanish default locale makes any formatting that leans on the machine's locale show up.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Guatemala));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
