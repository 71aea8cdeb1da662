#include "access/fLogin.h"

#include "access/frmCat_Conexiones.h"
#include "access/frmMenu.h"
#include "core/BusyCursor.h"
#include "core/CompanySettings.h"
#include "core/ConnectionEntry.h"
#include "core/DbGateway.h"
#include "core/DbScope.h"
#include "core/Routines.h"
#include "core/RunContext.h"
#include "core/SettingsFiles.h"
#include "core/SharedImageList.h"
#include "core/Sql.h"
#include "core/SuiteCalls.h"
#include "core/UiSeam.h"
#include "core/VersionCheck.h"
#include "widgets/DropDown.h"
#include "widgets/KeyFilters.h"
#include "widgets/WindowParts.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <utility>

namespace despachos {

namespace {

// The login's own time-out, for its log-in and its check of the user.
constexpr int LoginTimeoutSeconds = 10;

// Columns of an IdConexion entry: the six texts of its connection; only the name is shown.
enum ConnectionColumn { Nombre, Server, Database, Ws1, Ws2, WebService };

QLineEdit* loginBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(20);
    installKeyRule(box, KeyRule::LowerCase);
    installSelectAllOnFocus(box);
    return box;
}

// Waits for the window system's first expose of a window, then runs its work from the event loop,
// once the window has been painted.
class ExposeWait : public QObject {
public:
    ExposeWait(QWidget* window, std::function<void()> work)
        : QObject(window), m_window(window), m_work(std::move(work)) {
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, m_window, std::move(m_work));
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_work;
};

// Runs `work` from the event loop once `window` is on screen; nothing if the window is deleted first.
void WhenExposed(QWidget* window, std::function<void()> work) {
    window->winId(); // the window system's window, which the expose concerns
    if (window->windowHandle()->isExposed())
        QTimer::singleShot(0, window, std::move(work));
    else
        new ExposeWait(window, std::move(work));
}

} // namespace

fLogin::fLogin(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("fLogin"));

    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap::fromImage(sharedImageList().image(SharedImageList::CompanyLogo)));
    logo->setFixedSize(SharedImageList::Size, SharedImageList::Size);
    Modulo = new QLabel(this);
    Modulo->setObjectName(QStringLiteral("Modulo"));
    QFont titleFont = Modulo->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    Modulo->setFont(titleFont);

    tUsuario = loginBox(this, QStringLiteral("tUsuario"));
    tClave = loginBox(this, QStringLiteral("tClave"));
    MakePasswordBox(tClave);
    IdConexion = new DropDown(this);
    IdConexion->setObjectName(QStringLiteral("IdConexion"));
    IdConexion->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    IdConexion->setMinimumContentsLength(16);
    connect(IdConexion, &QComboBox::currentIndexChanged, this, &fLogin::prepararConexion);

    cLogIn = CommandButton(this, QStringLiteral("cLogIn"), QStringLiteral("Ingresar"));
    cEmpresas = CommandButton(this, QStringLiteral("cEmpresas"), QStringLiteral("Administrar Empresas"));
    cSalir = CommandButton(this, QStringLiteral("cSalir"), QStringLiteral("Salir"));

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(logo);
    header->addWidget(Modulo, 1);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(10);
    fields->addRow(QStringLiteral("Usuario:"), tUsuario);
    fields->addRow(QStringLiteral("Contraseña:"), tClave);
    fields->addRow(QStringLiteral("Empresa:"), IdConexion);

    QHBoxLayout* buttons = ButtonRow({cEmpresas}, {cLogIn, cSalir});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(14);
    layout->addLayout(header);
    layout->addWidget(rule);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);

    setTabOrder(tUsuario, tClave);
    setTabOrder(tClave, IdConexion);
    setTabOrder(IdConexion, cLogIn);
    setTabOrder(cLogIn, cEmpresas);
    setTabOrder(cEmpresas, cSalir);
    installFormNavigation(this);

    connect(cLogIn, &QPushButton::clicked, this, &fLogin::ingresar);
    connect(cEmpresas, &QPushButton::clicked, this, &fLogin::administrarEmpresas);
    connect(cSalir, &QPushButton::clicked, this, &fLogin::salir);

    setMinimumWidth(460);
    resize(480, sizeHint().height());
    tUsuario->setFocus();

    CargarConexiones();
    runContext().MustChangePassword = false;
}

fLogin& fLogin::instance() {
    return uniqueWindow<fLogin>();
}

void fLogin::setModulo(const QString& text) {
    Modulo->setText(text);
}

void fLogin::CargarConexiones() {
    // The entries as they are added are not the user's choice: the log-in ahead waits for the
    // filled list (onActivated).
    const QScopedValueRollback filling(m_filling, true);
    IdConexion->clear();
    RunContext& context = runContext();
    context.SettingsFilePath = SettingsFilePathFor(context.ProgramFolder);
    const SettingsPlaces places = SettingsPlaces::forProgram(context.ProgramFolder);
    QString problem;
    for (const ConnectionEntry& entry :
         LoadConnectionList(context.SettingsFilePath, places, QString(), &problem))
        IdConexion->addEntry(
            {entry.NOMBRE, entry.SERVER, entry.DATABASE, entry.WS1, entry.WS2, entry.WEBSERVICE});
    IdConexion->setCurrentIndex(IdConexion->count() > 0 ? 0 : -1);
    // A file that cannot be read is no empty list: the user learns which file and why.
    if (!problem.isEmpty())
        ShowError(problem);
}

QString fLogin::connectionTextAt(int position) const {
    // A relative sqlite: path names a file beside the settings file that lists it.
    return connectionTextFor(
        DataSourceFromSettings(IdConexion->column(position, Server), runContext().SettingsFilePath));
}

// The chosen entry's server is logged into while the user types: over a WAN that log-in is most
// of the login's wait. Nothing is said here of a server that does not answer; the login says it.
void fLogin::prepararConexion() {
    const int position = IdConexion->currentIndex();
    if (m_filling || position < 0 || ToNumber(IdConexion->column(position, WebService)) != 0)
        return;
    ConnectionOptions login;
    login.connectionString = connectionTextAt(position);
    login.serverCursor = true;
    login.timeoutSeconds = LoginTimeoutSeconds;
    db().backendInUse().prepare(login);
}

// The login the command line asks for waits until this window is on screen, and runs from the
// event loop rather than inside the take-over that asked for it: what it may show (a refusal, the
// regional settings' notice) then opens over a login window the user already sees. Run at once, its
// box opened before the window system had shown or activated the login (no window manager, a slow
// start), without the login as its parent.
void fLogin::onActivated() {
    // Before the window's first paint the log-in ahead waits for it: it starts the database's
    // thread, which the window does not need to show.
    if (m_painted)
        prepararConexion();
    else
        m_logInAheadAfterPaint = true;
    if (!runContext().AutoLogin || m_autoLoginQueued)
        return;
    m_autoLoginQueued = true;
    WhenExposed(this, [this] {
        m_autoLoginQueued = false;
        // Gone from the screen, disabled by a child or logged in meanwhile: the next take-over asks again.
        if (isVisible() && isEnabled() && !m_loggedIn)
            ingresarComoPideLaLinea();
    });
}

bool fLogin::event(QEvent* event) {
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        if (std::exchange(m_logInAheadAfterPaint, false))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isVisible() && !m_loggedIn)
                        prepararConexion();
                },
                Qt::QueuedConnection);
    }
    return AppWindow::event(event);
}

void fLogin::ingresarComoPideLaLinea() {
    const RunContext& context = runContext();
    tUsuario->setText(context.CmdUser);
    tClave->setText(context.CmdPassword);
    // A position outside the list keeps the first entry.
    bool number = false;
    const int position = context.CmdConnection.toInt(&number);
    if (number && position >= 0 && position < IdConexion->count())
        IdConexion->setCurrentIndex(position);
    else if (IdConexion->count() > 0)
        IdConexion->setCurrentIndex(0);
    ingresar();
}

void fLogin::ingresar() {
    if (tUsuario->text().isEmpty()) {
        ShowError(QStringLiteral("Ingrese codigo de usuario"));
        tUsuario->setFocus();
        return;
    }
    if (tClave->text().isEmpty()) {
        ShowError(QStringLiteral("Ingrese su contraseña"));
        tUsuario->setFocus();
        return;
    }
    if (IdConexion->currentIndex() < 0) {
        ShowError(
            QStringLiteral("No hay ninguna empresa para ingresar. Agréguela con \"Administrar Empresas\"."));
        return;
    }
    if (ToNumber(IdConexion->column(IdConexion->currentIndex(), WebService)) != 0) {
        ShowError(QStringLiteral("No implementado"));
        return;
    }
    iniciarSesion();
}

bool fLogin::iniciarSesion() {
    RunContext& context = runContext();
    const int position = IdConexion->currentIndex();
    const QString user = tUsuario->text();
    const QString password = tClave->text();
    context.MainConnectionString = connectionTextAt(position);

    QString refusal;
    QString userName;
    bool reset = false;
    {
        DbScope scope(DbScope::Cursor::Busy, QStringLiteral("S"), LoginTimeoutSeconds);
        if (!scope)
            return false;
        RowSet rows = scope.query(UsuariosCalls::CheckLogin(user, password));
        if (!rows.ok())
            return false;
        if (rows.eof()) {
            // No answer at all is no permission to go in.
            refusal = QStringLiteral("La base de datos no respondió a la validación del usuario. "
                                     "Consulte con el administrador del sistema.");
        } else {
            refusal = rows.text(QStringLiteral("Error"));
            userName = rows.text(QStringLiteral("Usuario"));
            reset = ToNumber(rows.value(QStringLiteral("ResetPassword"))) == 1;
        }
    }
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return false;
    }

    context.UserName = userName;
    context.UserCode = user;
    context.ConnectionName = IdConexion->column(position, Nombre);
    context.ServerName = IdConexion->column(position, Server);
    if (reset)
        context.MustChangePassword = true;

    if (!LoadCompanySettings())
        return false;
    if (!VersionCheck(user, password, position))
        return false;

    frmMenu& menu = frmMenu::instance();
    menu.setStatusPanel(1, context.UserName);
    menu.setStatusPanel(2, context.ConnectionName);
    menu.setStatusPanel(3, context.ProgramVersion);
    // Where the login was, so that the user does not look for it, but whole on its screen.
    QPoint place = geometry().center() - menu.rect().center();
    if (const QScreen* display = screen()) {
        const QRect area = display->availableGeometry();
        place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - menu.width())));
        place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() - menu.height())));
    }
    menu.move(place);
    menu.show();
    m_loggedIn = true;
    tClave->clear();
    close();
    return true;
}

void fLogin::administrarEmpresas() {
    openChild(&frmCat_Conexiones::instance());
}

void fLogin::salir() {
    ui().endProgram();
}

bool fLogin::onClosing() {
    // Closed without a login, in whatever way: the program ends as with "Salir".
    if (!m_loggedIn)
        ui().endProgram();
    return true;
}

} // namespace despachos
