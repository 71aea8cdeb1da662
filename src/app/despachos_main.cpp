// despachos: the desktop client. Start-up fixes the program's identity, reads the command line
// and shows the login window; everything else happens in the windows.

#include "access/fLogin.h"
#include "app/FileSizeLimit.h"
#include "app/MenuWindowList.h"
#include "app/ProgramInfo.h"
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

// The user's files and the variables that place them, as each system names them.
#ifdef _WIN32
#define FILES_TEXT                                                                                           \
    "  Orbe.ini        la lista de conexiones; se lee el primero que existe de: %DESPACHOS_INI%,\n"          \
    "                  Orbe.ini junto al programa (el del equipo) y\n"                                       \
    "                  %APPDATA%\\Despachos\\Orbe.ini (el del usuario, donde van también sus\n"             \
    "                  cambios a una lista que no puede escribir). Sus secciones [ODBC]\n" ODBC_TEXT         \
    "  Valores regionales\n"                                                                                 \
    "                  los que el inicio de sesión exige, en el registro del usuario:\n"                    \
    "                  HKEY_CURRENT_USER\\Control Panel\\International.\n"                                   \
    "  despachos.conf  %APPDATA%\\Despachos\\despachos.conf, tamaño y lugar de las ventanas\n"              \
    "                  y ancho de las columnas.\n"                                                           \
    "  demo.sqlite     %LOCALAPPDATA%\\Despachos\\demo.sqlite, la base de demostración que crea\n"          \
    "                  el primer inicio cuando no hay ningún Orbe.ini.\n"
// Windows names for the user folders that FILES_TEXT refers to; HelpText appends them at the end
// of its list of environment variables.
#define USER_FOLDER_VARIABLES_TEXT                                                                           \
    "  APPDATA                    carpeta de configuración del usuario\n"                                   \
    "  LOCALAPPDATA               carpeta de datos del usuario en este equipo\n"
#else
// Outside Windows, the connection list is searched in four places instead of three, and the
// regional values come from a file instead of the registry.
#define FILES_TEXT                                                                                           \
    "  Orbe.ini        la lista de conexiones; se lee el primero que existe de: $DESPACHOS_INI,\n"           \
    "                  Orbe.ini junto al programa, $XDG_CONFIG_HOME/despachos/Orbe.ini (el del\n"            \
    "                  usuario) y /etc/despachos/Orbe.ini (el del equipo). Sus secciones [ODBC]\n" ODBC_TEXT \
    "  International.ini\n"                                                                                  \
    "                  $XDG_CONFIG_HOME/despachos/International.ini, los valores regionales que\n"           \
    "                  el inicio de sesión exige.\n"                                                        \
    "  despachos.conf  $XDG_CONFIG_HOME/despachos/despachos.conf, tamaño y lugar de las ventanas\n"         \
    "                  y ancho de las columnas.\n"                                                           \
    "  demo.sqlite     $XDG_DATA_HOME/despachos/demo.sqlite, la base de demostración que crea el\n"         \
    "                  primer inicio cuando no hay ningún Orbe.ini.\n"
// These are the XDG variables behind the folders that FILES_TEXT names, shown with the defaults
// written in the help.
#define USER_FOLDER_VARIABLES_TEXT                                                                           \
    "  XDG_CONFIG_HOME            carpeta de configuración del usuario (~/.config)\n"                       \
    "  XDG_DATA_HOME              carpeta de datos del usuario (~/.local/share)\n"
#endif
// ODBC_TEXT is defined after both FILES_TEXT definitions that use it. This works because a macro
// is only expanded where it is used, and FILES_TEXT is first used inside HelpText, below this
// definition.
#define ODBC_TEXT                                                                                            \
    "                  (DRIVER, ENCRYPTION, CAFILE, ConnectTimeout, QueryTimeout; Pooling, que con\n"        \
    "                  0 no guarda las conexiones entre una operación y la siguiente,\n"                    \
    "                  PoolIdleSeconds, los segundos que una conexión guardada espera sin uso, 600,\n"      \
    "                  y LinkTimeout, los segundos tras los que un enlace que no responde se da por\n"       \
    "                  perdido, 15)\n"                                                                       \
    "                  y [PLANNER] (URL, AUTHORIZATION, CAFILE, TIMEOUT) configuran el servidor\n"           \
    "                  y Beetrack.\n"

// AnswerInfoOption prints this text for --help. FILES_TEXT and USER_FOLDER_VARIABLES_TEXT are
// joined into it by adjacent string-literal concatenation, so the help always describes the system
// it was built for.
constexpr const char* HelpText =
    "Uso: despachos [-u USUARIO -p CONTRASEÑA -c CONEXIÓN]\n"
    "     despachos --help | -h | --version\n"
    "\n"
    "Cliente de escritorio de la oficina de despachos: arma los despachos con las facturas\n"
    "pendientes, imprime la hoja de despacho, recibe y liquida los despachos, entrega las facturas\n"
    "que recoge el cliente, verifica los vehículos, mantiene los catálogos e imprime los reportes.\n"
    "Empieza con la ventana de inicio de sesión; el menú principal abre lo demás.\n"
    "\n"
    "  -u USUARIO      código de usuario\n"
    "  -p CONTRASEÑA   contraseña\n"
    "  -c CONEXIÓN     posición de la conexión en la lista del inicio de sesión (0 la primera)\n"
    "  --help, -h      muestra esta ayuda y termina\n"
    "  --version       muestra la versión y termina\n"
    "\n"
    "Las opciones -u, -p y -c se escriben también con barra (/u, /p, /c) y en mayúsculas; con las\n"
    "tres, el inicio de sesión se hace sin escribir. Cualquier otra palabra se pasa por alto, salvo\n"
    "una primera que empiece con guion y no sea una de estas opciones (ni una de Qt, como\n"
    "-platform o -style): esa se rechaza sin abrir ninguna ventana.\n"
    "\n"
    "Archivos:\n" FILES_TEXT "\n"
    "Variables de entorno:\n"
    "  DESPACHOS_INI              el archivo de conexiones, en lugar de buscarlo\n"
    "  DESPACHOS_SQL_TRACE        archivo al que se agrega cada comando enviado a la base de datos\n"
    "  DESPACHOS_ODBC_DRIVER      nombre del controlador ODBC; si no se indica, DRIVER de [ODBC];\n"
    "                             si tampoco, FreeTDS en Debian y en Windows el más nuevo de los\n"
    "                             controladores de SQL Server instalados\n"
    "  DESPACHOS_PLANNER_URL      la dirección de Beetrack; reemplaza URL de [PLANNER]\n"
    "  DESPACHOS_PLANNER_AUTH     el valor de Authorization; reemplaza AUTHORIZATION\n"
    "  DESPACHOS_PLANNER_CAFILE   certificados de confianza de Beetrack; reemplaza CAFILE\n"
    "  DESPACHOS_PLANNER_TIMEOUT  segundos del intercambio con Beetrack; reemplaza TIMEOUT\n"
    "  DESPACHOS_QUIT_AT_LOGIN    termina en cuanto se dibuja la ventana de inicio de sesión\n"
    "                             (para medir el arranque)\n" USER_FOLDER_VARIABLES_TEXT "\n"
    "Código de salida: 0; 64 con una opción que el programa no conoce.\n";

// For start-up measurements (benchmarks/compare.py): with DESPACHOS_QUIT_AT_LOGIN set, the program
// ends as soon as the login window has been painted.
class QuitOnFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    // Each Paint event of the watched window queues a quit. The first queued quit to run ends
    // app.exec(). Any later ones land after the loop is already over.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The quit is queued rather than called directly, so the paint that triggered it still
        // finishes before the event loop handles the quit.
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        // The base filter returns false, so the event is never swallowed and the window still
        // paints.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The order matters. Info options and unknown options are handled before any QApplication exists.
// The UI seam is set before anything shows a message. The run context is filled before the login
// window reads it. The seam is cleared before widgetUi goes out of scope.
int main(int argc, char** argv) {
    using namespace despachos;
    TreatFileSizeLimitAsWriteError();

    // Answered before the application object exists: no display is needed.
    if (const auto answered = AnswerInfoOption(argc, argv, "despachos", HelpText, true))
        return *answered;
    // The program's own options and those Qt takes from every program's command line.
    if (const auto refused = RefuseUnknownOption(argc, argv, "despachos",
                                                 {"-u",
                                                  "-p",
                                                  "-c",
                                                  "-platform",
                                                  "-platformpluginpath",
                                                  "-platformtheme",
                                                  "-plugin",
                                                  "-qwindowgeometry",
                                                  "-qwindowicon",
                                                  "-qwindowtitle",
                                                  "-reverse",
                                                  "-session",
                                                  "-display",
                                                  "-geometry",
                                                  "-style",
                                                  "-stylesheet",
                                                  "-widgetcount",
                                                  "-qmljsdebugger",
                                                  "-nograb",
                                                  "-dograb",
                                                  "-sync",
                                                  "-name",
                                                  "-title",
                                                  "-visual"}))
        return *refused;
    // This runs before the QApplication is constructed.
    PinLocalTimeZone();
    // QApplication takes argc by reference and strips the Qt options it recognises. The refusal
    // list above lets those options through for that reason, and QCoreApplication::arguments()
    // below returns only what remains.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("despachos"));
    QApplication::setWindowIcon(
        QIcon(QPixmap::fromImage(sharedImageList().image(SharedImageList::CompanyLogo))));

    // widgetUi must be registered before the first ShowError or ui().message below, because both
    // go through the seam set here.
    InstallQtSpanish();
    WidgetUi widgetUi;
    setUi(&widgetUi);

    // ProgramFolder is set first because the settings places for the first-start check are derived
    // from it.
    RunContext& context = runContext();
    context.ProgramFolder = QCoreApplication::applicationDirPath();
    // An installed program finds no settings at its first start: it makes the user a demo.
    const FirstStart firstStart =
        PrepareFirstStart(SettingsPlaces::forProgram(context.ProgramFolder), UserDataFolder());
    // An error wins over a notice, so at most one of the two messages is shown.
    if (!firstStart.error.isEmpty())
        ShowError(firstStart.error);
    else if (!firstStart.notice.isEmpty())
        // A title of its own: the main menu's is the product's.
        ui().message(firstStart.notice, QStringLiteral("Primer inicio"), MessageIcon::Information,
                     MessageButtons::Ok);
    // Here the command line is read into the same run context, after the first-start work.
    ReadCommandLine(ArgumentText(QCoreApplication::arguments()), context);
    RegisterMenuWindows();

    // fLogin is a single shared instance. The title below is built from the run context, which the
    // command line has already filled.
    fLogin& login = fLogin::instance();
    login.setWindowTitle(LoginTitle(context));
    login.setModulo(ProductTitle());
    // Centred on the screen at the size it last had.
    login.setPlacedByProgram(true);
    login.restorePlace();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        login.move(screen->availableGeometry().center() - login.rect().center());
    // The filter is parented to the login window, so it is deleted along with the window.
    if (qEnvironmentVariableIsSet("DESPACHOS_QUIT_AT_LOGIN"))
        login.installEventFilter(new QuitOnFirstPaint(&login));
    login.show();

    // The program may have ended already (a window's load); the event loop would then never end.
    const int result = programEnding() ? 0 : app.exec();
    // The seam points at widgetUi, which is destroyed when main returns. Clearing it here leaves
    // nothing pointing at a dead object.
    setUi(nullptr);
    return result;
}
