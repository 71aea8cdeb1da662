// despachos: the desktop client. Start-up fixes the program's identity, reads the command line
// and shows the login window; everything else happens in the windows.

#include "access/MenuWindows.h"
#include "access/fLogin.h"
#include "catalogs/frmCat_CDCon.h"
#include "catalogs/frmCat_MotivosRetornoCon.h"
#include "catalogs/frmCat_PilotosCon.h"
#include "catalogs/frmCat_RutasCon.h"
#include "catalogs/frmCat_VehiculosCon.h"
#include "core/RunContext.h"
#include "core/SettingsFiles.h"
#include "core/SharedImageList.h"
#include "core/StartUp.h"
#include "core/UiSeam.h"
#include "delivery/frmMov_FacturasRecogen.h"
#include "delivery/frmMov_RecepcionesCon.h"
#include "delivery/frmMov_VerificacionesCon.h"
#include "dispatch/frmMov_DespachosCon.h"
#include "dispatch/frmMov_DespachosReImp.h"
#include "planner/frmMov_DespachosBeeTCon.h"
#include "reports/frmRep_Estadistica.h"
#include "reports/frmRep_FacturasRecogen.h"
#include "reports/frmRep_TiemposEntrega.h"
#include "widgets/WidgetUi.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

namespace {

// The options of the main menu whose windows exist; the menu table lists every code.
void registerMenuWindows() {
    using namespace despachos;
    registerMenuWindow(QStringLiteral("DM1"), [] { return &frmMov_DespachosCon::instance(); });
    registerMenuWindow(QStringLiteral("DX0"), [] { return &frmMov_DespachosReImp::instance(); });
    registerMenuWindow(QStringLiteral("DR0"), [] { return &frmRep_FacturasRecogen::instance(); });
    registerMenuWindow(QStringLiteral("DR1"), [] { return &frmRep_TiemposEntrega::instance(); });
    registerMenuWindow(QStringLiteral("DR2"), [] { return &frmRep_Estadistica::instance(); });
    registerMenuWindow(QStringLiteral("DM2"), [] { return &frmMov_RecepcionesCon::instance(); });
    registerMenuWindow(QStringLiteral("DM0"), [] { return &frmMov_FacturasRecogen::instance(); });
    registerMenuWindow(QStringLiteral("DM3"), [] { return &frmMov_VerificacionesCon::instance(); });
    registerMenuWindow(QStringLiteral("DM4"), [] { return &frmMov_DespachosBeeTCon::instance(); });
    registerMenuWindow(QStringLiteral("DC4"), [] { return &frmCat_MotivosRetornoCon::instance(); });
    registerMenuWindow(QStringLiteral("DC0"), [] { return &frmCat_PilotosCon::instance(); });
    registerMenuWindow(QStringLiteral("DC1"), [] { return &frmCat_VehiculosCon::instance(); });
    registerMenuWindow(QStringLiteral("DC2"), [] { return &frmCat_RutasCon::instance(); });
    registerMenuWindow(QStringLiteral("DC3"), [] { return &frmCat_CDCon::instance(); });
}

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
    registerMenuWindows();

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
