// despachos: the desktop client. Start-up fixes the program's identity, reads the command line
// and shows the login window; everything else happens in the windows.

#include "access/fLogin.h"
#include "app/MenuWindowList.h"
#include "core/RunContext.h"
#include "core/SettingsFiles.h"
#include "core/SharedImageList.h"
#include "core/StartUp.h"
#include "core/UiSeam.h"
#include "widgets/WidgetUi.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

namespace {

// For start-up measurements (benchmarks/compare.py): with DESPACHOS_QUIT_AT_LOGIN set, the program
// ends as soon as the login window has been painted.
class QuitOnFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv) {
    using namespace despachos;

    PinLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("despachos"));
    QApplication::setWindowIcon(
        QIcon(QPixmap::fromImage(sharedImageList().image(SharedImageList::CompanyLogo))));

    InstallQtSpanish();
    WidgetUi widgetUi;
    setUi(&widgetUi);

    RunContext& context = runContext();
    context.ProgramFolder = QCoreApplication::applicationDirPath();
    // An installed program finds no settings at its first start: it makes the user a demo.
    const FirstStart firstStart =
        PrepareFirstStart(SettingsPlaces::forProgram(context.ProgramFolder), UserDataFolder());
    if (!firstStart.error.isEmpty())
        ShowError(firstStart.error);
    else if (!firstStart.notice.isEmpty())
        ui().message(firstStart.notice, ProductTitle(), MessageIcon::Information, MessageButtons::Ok);
    ReadCommandLine(ArgumentText(QCoreApplication::arguments()), context);
    RegisterMenuWindows();

    fLogin& login = fLogin::instance();
    login.setWindowTitle(LoginTitle(context));
    login.setModulo(ProductTitle());
    // Centred on the screen at the size it last had.
    login.setPlacedByProgram(true);
    login.restorePlace();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        login.move(screen->availableGeometry().center() - login.rect().center());
    if (qEnvironmentVariableIsSet("DESPACHOS_QUIT_AT_LOGIN"))
        login.installEventFilter(new QuitOnFirstPaint(&login));
    login.show();

    // The program may have ended already (a window's load); the event loop would then never end.
    const int result = programEnding() ? 0 : app.exec();
    setUi(nullptr);
    return result;
}
