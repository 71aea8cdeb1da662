// The anchor of the start-up comparison: about the least a Qt Widgets program does to put a window
// on screen. It ends once its window has been painted, as despachos does with
// DESPACHOS_QUIT_AT_LOGIN set.

#include <QApplication>
#include <QEvent>
#include <QLabel>

class QuitOnPaint : public QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Hola"));
    QuitOnPaint quit;
    window.installEventFilter(&quit);
    window.resize(480, 200);
    window.show();
    return QApplication::exec();
}
