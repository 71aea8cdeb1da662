/*
 * Builds the main menu window and drives it from database queries. The constructor lays out the
 * company header, the folder list, the option list with its search box and the five-panel status
 * bar, wires clicks and keys, starts a one-second clock and loads the folders. Choosing a folder
 * or running a search refills the option list through mostrarOpciones and records in
 * m_listedFolder what is shown. The favourites context menu depends on that record. An option
 * opens only after its permission check, hiding the menu. onActivated refreshes the logo and
 * company name, and closing ends the program.
 */
#include "access/frmMenu.h"

#include "access/MenuWindows.h"
#include "core/BusyCursor.h"
#include "core/DbRoutines.h"
#include "core/DbScope.h"
#include "core/Format.h"
#include "core/RunContext.h"
#include "core/SharedImageList.h"
#include "core/Sql.h"
#include "core/StartUp.h"
#include "core/SuiteCalls.h"
#include "core/UiSeam.h"
#include "widgets/ControlNames.h"
#include "widgets/DoubleClickGuard.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"
#include "widgets/WindowParts.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace despachos {

namespace {

// Code of the extra folder row appended after the database folders. It is also the value
// m_listedFolder holds while that folder's options are listed.
const QString Favourites = QStringLiteral("FV");
// Option code of the built-in password change row, which abrirOpcion lets through without
// CheckPermission.
const QString PasswordCode = QStringLiteral("ZZZ");

// Columns of lvMenu and lvOpciones.
enum FolderColumn { FolderCode, FolderName };
// Column indexes used with setColumnHidden, setColumnWidth and text(row, column).
enum OptionColumn { OptionId, OptionCode, OptionName };

// A label from Caption for the given list, made bold.
QLabel* caption(const QString& text, QWidget* parent, QWidget* list) {
    QLabel* label = Caption(parent, text, list);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

frmMenu::frmMenu(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(ProductTitle());

    pLogo = new QLabel(this);
    pLogo->setObjectName(QStringLiteral("pLogo"));
    pLogo->setFixedSize(64, 64);
    pLogo->setAlignment(Qt::AlignCenter);
    lEmpresa = new QLabel(this);
    lEmpresa->setObjectName(QStringLiteral("lEmpresa"));
    lEmpresa->setTextFormat(Qt::PlainText);
    QFont companyFont = lEmpresa->font();
    // The company name is set 1.6 times the default point size, bold, and wrapped when long.
    companyFont.setPointSizeF(companyFont.pointSizeF() * 1.6);
    companyFont.setBold(true);
    lEmpresa->setFont(companyFont);
    lEmpresa->setWordWrap(true);

    lvMenu = new ReportList(this);
    lvMenu->setObjectName(QStringLiteral("lvMenu"));
    lvMenu->setColumns({QStringLiteral("Codigo"), QStringLiteral("Nombre")});
    // The code column is hidden but still read back: rowText gives the folder passed to
    // abrirCarpeta and compared with Favourites for the icon.
    lvMenu->setColumnHidden(FolderCode, true);
    lvMenu->setHeaderHidden(true);
    lvMenu->setIconSize(QSize(20, 20));

    lvOpciones = new ReportList(this);
    lvOpciones->setObjectName(QStringLiteral("lvOpciones"));
    lvOpciones->setColumns({QStringLiteral("Id"), QStringLiteral("Codigo"), QStringLiteral("Nombre")});
    // The id column is hidden. mostrarOpciones also stores the id as the row's key, which the
    // favourite commands read through rowKey.
    lvOpciones->setColumnHidden(OptionId, true);
    lvOpciones->setHeaderHidden(true);
    lvOpciones->setColumnWidth(OptionCode, 56);

    Consulta = new QLineEdit(this);
    Consulta->setObjectName(QStringLiteral("Consulta"));
    Consulta->setToolTip(QStringLiteral("Ingrese su consulta y presione Enter"));
    Consulta->setPlaceholderText(QStringLiteral("Ingrese su consulta y presione Enter"));
    Consulta->setClearButtonEnabled(true);
    Consulta->setAccessibleName(QStringLiteral("Buscar opción"));
    installSelectAllOnFocus(Consulta);

    SBMain = new QStatusBar(this);
    SBMain->setObjectName(QStringLiteral("SBMain"));
    SBMain->setSizeGripEnabled(true);
    const QStringList initial{QStringLiteral("Usuario Conectado"), QStringLiteral("Base de Datos"),
                              QStringLiteral("Version del Modulo"), QString(), QString()};
    // Panel n is stored at m_panels index n-1. Panels 1 to 3 are ordinary widgets with stretch 2,
    // 1 and 1, so panel 1 takes half the shared width. Panels 4 and 5 are permanent widgets on the
    // right.
    for (int panel = 1; panel <= 5; ++panel) {
        auto* label = new QLabel(initial.at(panel - 1), SBMain);
        label->setObjectName(QStringLiteral("Panel%1").arg(panel));
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(6, 0, 6, 0);
        if (panel <= 3)
            SBMain->addWidget(label, panel == 1 ? 2 : 1);
        else
            SBMain->addPermanentWidget(label);
        m_panels.append(label);
    }

    mnMain = new QMenu(QStringLiteral("Opciones"), this);
    mnMain->setObjectName(QStringLiteral("mnMain"));
    mnFavAgregar = mnMain->addAction(QStringLiteral("Agregar a Favoritos"));
    mnFavAgregar->setObjectName(QStringLiteral("mnFav0"));
    mnFavEliminar = mnMain->addAction(QStringLiteral("Eliminar de Favoritos"));
    mnFavEliminar->setObjectName(QStringLiteral("mnFav1"));

    // Layout: the company on top, folders on the left, options and the search on the right.
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(pLogo);
    header->addWidget(lEmpresa, 1);

    auto* folders = new QVBoxLayout;
    folders->addWidget(caption(QStringLiteral("MENU"), this, lvMenu));
    folders->addWidget(lvMenu, 1);

    auto* optionsTop = new QHBoxLayout;
    optionsTop->addWidget(caption(QStringLiteral("OPCIONES"), this, lvOpciones));
    optionsTop->addStretch();
    optionsTop->addWidget(Consulta, 2);
    auto* options = new QVBoxLayout;
    options->addLayout(optionsTop);
    options->addWidget(lvOpciones, 1);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(12);
    lists->addLayout(folders, 2);
    lists->addLayout(options, 5);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 12, 14, 8);
    body->setSpacing(10);
    body->addLayout(header);
    body->addWidget(rule);
    body->addLayout(lists, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    layout->addWidget(SBMain);

    setTabOrder(lvMenu, Consulta);
    setTabOrder(Consulta, lvOpciones);

    connect(lvMenu, &ReportList::rowClicked, this, [this](int row) { abrirCarpeta(row); });
    onKey(lvMenu, Qt::Key_Return, [this] { abrirCarpeta(lvMenu->currentRow()); });
    connect(lvOpciones, &ReportList::rowClicked, this, &frmMenu::opcionClicked);
    onKey(lvOpciones, Qt::Key_Return, [this] { abrirOpcion(lvOpciones->currentRow()); });
    // The Menu key acts as a right-click at the centre of the current row, so the favourites menu
    // also works from the keyboard. With no current row, nothing happens.
    onKey(lvOpciones, Qt::Key_Menu, [this] {
        const int row = lvOpciones->currentRow();
        if (row >= 0)
            opcionClicked(row, Qt::RightButton,
                          lvOpciones->visualItemRect(lvOpciones->topLevelItem(row)).center());
    });
    onKey(Consulta, Qt::Key_Return, [this] { buscar(); });
    connect(mnFavAgregar, &QAction::triggered, this, &frmMenu::agregarFavorito);
    connect(mnFavEliminar, &QAction::triggered, this, &frmMenu::eliminarFavorito);

    // The status bar's own clock: panels 4 and 5 always show the workstation's date and time.
    m_clock = new QTimer(this);
    // Ticks every 1000 ms. The direct call at 430 fills panels 4 and 5 before the first tick.
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &frmMenu::actualizarReloj);
    m_clock->start();
    actualizarReloj();

    resize(880, 580);
    // Folders are read once, here, when the single instance is created.
    cargarMenu();
}

frmMenu& frmMenu::instance() {
    return uniqueWindow<frmMenu>();
}

// Panel numbers are 1-based. A number outside 1 to 5 is ignored, and statusPanel returns an empty
// string for it.
void frmMenu::setStatusPanel(int panel, const QString& text) {
    if (panel >= 1 && panel <= m_panels.size())
        m_panels.at(panel - 1)->setText(text);
}

QString frmMenu::statusPanel(int panel) const {
    return panel >= 1 && panel <= m_panels.size() ? m_panels.at(panel - 1)->text() : QString();
}

void frmMenu::actualizarReloj() {
    const QDateTime now = QDateTime::currentDateTime();
    setStatusPanel(4, Format(now.date(), QStringLiteral("dd-MMM-yyyy")));
    setStatusPanel(5, Format(now, QStringLiteral("h:nn AMPM")));
}

void frmMenu::cargarMenu() {
    // The query runs in its own DbScope block, so the scope ends before the icons are set. The
    // Favoritos row is always added last, even when the query returns no folders.
    lvMenu->clearRows();
    {
        DbScope scope;
        RowSet rows = scope.query(MenuCalls::Folders());
        for (; !rows.eof(); rows.moveNext())
            lvMenu->addRow({rows.text(QStringLiteral("IdMenu")), rows.text(QStringLiteral("Nombre"))});
    }
    lvMenu->addRow({Favourites, QStringLiteral("Favoritos")});
    // Folders keep no row selected until the user picks one.
    lvMenu->selectRow(-1);

    const QIcon folder(QPixmap::fromImage(sharedImageList().image(SharedImageList::Folder)));
    const QIcon favourite(QPixmap::fromImage(sharedImageList().image(SharedImageList::Favourite)));
    // Each row gets the folder icon, except the Favourites row, which gets the favourite icon.
    for (int row = 0; row < lvMenu->rowCount(); ++row)
        lvMenu->topLevelItem(row)->setIcon(FolderName,
                                           lvMenu->rowText(row) == Favourites ? favourite : folder);
}

// The list is cleared first, so an empty result leaves it empty. Each row is keyed by the integer
// value of IdTabla.
void frmMenu::mostrarOpciones(const QString& commandText) {
    lvOpciones->clearRows();
    DbScope scope;
    RowSet rows = scope.query(commandText);
    for (; !rows.eof(); rows.moveNext())
        lvOpciones->addRow({rows.text(QStringLiteral("IdTabla")), rows.text(QStringLiteral("IdMenu")),
                            rows.text(QStringLiteral("Nombre"))},
                           IntegerValue(rows.value(QStringLiteral("IdTabla"))));
}

// Returns early on an empty list or when there is no current row (-1). The options asked for
// depend on both the folder and the user code.
void frmMenu::abrirCarpeta(int row) {
    if (lvMenu->rowCount() == 0 || row < 0)
        return;
    const QString folder = lvMenu->rowText(row);
    const RunContext& context = runContext();
    mostrarOpciones(MenuCalls::FolderOptions(folder, context.UserCode));
    // The password change is the program's own, not an option of the database: it has no id to
    // be made a favourite with.
    if (folder == QLatin1String("DA"))
        lvOpciones->addRow({QStringLiteral("0"), PasswordCode, QStringLiteral("Cambiar Clave de Acceso")});
    m_listedFolder = folder;
}

void frmMenu::buscar() {
    // The search sends the typed text and the module id. It does not send the user code or the
    // selected folder.
    mostrarOpciones(MenuCalls::SearchOptions(Consulta->text(), runContext().ModuleId));
    // Search results are options, never favourites, whatever folder is selected.
    m_listedFolder.clear();
}

AppWindow* frmMenu::abrirOpcion(int row) {
    // Returns null when the row is out of range or the permission check fails. In that case the
    // menu stays as it is.
    if (lvOpciones->rowCount() == 0 || row < 0 || row >= lvOpciones->rowCount())
        return nullptr;
    const QString code = lvOpciones->text(row, OptionCode);
    if (code != PasswordCode && !CheckPermission(code, runContext().UserCode))
        return nullptr;
    AppWindow* window = menuWindow(code);
    if (!window) {
        // Nothing to open: the menu goes away and comes back at once.
        hide();
        reactivate();
        return nullptr;
    }
    // With HideOpener the menu is hidden while the child is open. The window is returned so
    // opcionClicked can guard its double-click.
    openChild(window, ChildMode::HideOpener);
    return window;
}

void frmMenu::opcionClicked(int row, Qt::MouseButton button, const QPoint& pressPosition) {
    if (lvOpciones->rowCount() == 0)
        return;
    if (button == Qt::LeftButton) {
        // The option opens on the first click of a double-click; its second click must not
        // reach the window that has just opened under the pointer.
        if (AppWindow* opened = abrirOpcion(row))
            SwallowRestOfDoubleClick(opened, lvOpciones->mapToGlobal(pressPosition));
        return;
    }
    // Buttons other than left and right are ignored.
    if (button != Qt::RightButton)
        return;
    // Decided by what the list shows, not by the folder selected: a removal sends a favourite's
    // own id, and an option's id sent in its place would remove some other favourite.
    const bool favourites = m_listedFolder == Favourites;
    mnFavAgregar->setEnabled(!favourites);
    mnFavEliminar->setEnabled(favourites);
    // A twip is 1/1440 inch, so at 96 dpi the menu appears about 67 px from the list's left edge
    // and 20 px below the press point.
    const QPoint at(TwipsToPixels(1000, logicalDpiX()),
                    pressPosition.y() + TwipsToPixels(300, logicalDpiY()));
    mnMain->popup(lvOpciones->mapToGlobal(at));
}

// Uses the current row, the one the context menu was opened on. A row without a key sends nothing.
// The list is not reloaded afterwards.
void frmMenu::agregarFavorito() {
    const int row = lvOpciones->currentRow();
    if (row < 0)
        return;
    if (const std::optional<qint64> id = lvOpciones->rowKey(row))
        ExecCommand(MenuCalls::AddFavourite(runContext().UserCode, *id));
}

void frmMenu::eliminarFavorito() {
    const int row = lvOpciones->currentRow();
    if (row < 0)
        return;
    // The row leaves the list before the command runs, even when it has no key and no command is
    // sent.
    const std::optional<qint64> id = lvOpciones->rowKey(row);
    lvOpciones->removeRow(row);
    if (id)
        ExecCommand(MenuCalls::RemoveFavourite(*id));
}

void frmMenu::onActivated() {
    const RunContext& context = runContext();
    // A null image clears the logo. Otherwise the image is scaled to the 64×64 label, keeping its
    // aspect ratio.
    const QImage logo = sharedImageList().image(context.LogoIndex);
    pLogo->setPixmap(logo.isNull() ? QPixmap()
                                   : QPixmap::fromImage(logo).scaled(pLogo->size(), Qt::KeepAspectRatio,
                                                                     Qt::SmoothTransformation));
    lEmpresa->setText(context.CompanyName);
}

// Always accepts the close after ending the program.
bool frmMenu::onClosing() {
    ui().endProgram();
    return true;
}

} // namespace despachos
