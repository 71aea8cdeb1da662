/*
 * Editor for a new trip: driver, vehicle, route, the centre where it is settled, a description and
 * notes. Each opening runs cargar, which empties the fields, fills the centres and stamps the
 * server's time. Grabar runs validar, shows any remarks the database has on the driver, then
 * guardar, which sends the create command and reads back the new number. With a number, grabar
 * hands it to the contents window, sets m_saved and closes, and onClosing uses m_saved to hand the
 * opener over to that window.
 */
#include "dispatch/frmMov_DespachosNew.h"

#include "core/BusyCursor.h"
#include "core/CatalogCalls.h"
#include "core/DbRoutines.h"
#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "dispatch/frmMov_DespachosData.h"
#include "lookups/LookupBox.h"
#include "widgets/CentreBox.h"
#include "widgets/KeyFilters.h"
#include "widgets/Tag.h"
#include "widgets/TextWidth.h"
#include "widgets/WindowParts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

namespace {

// The editor's values sit in sunken boxes, not bold.
QLabel* valueLabel(QWidget* parent, const QString& name) {
    QLabel* label = ValueLabel(parent, name);
    label->setFont(parent->font());
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(180);
    return label;
}

void showCheck(const QString& text, QWidget* focus) {
    // The message is followed by putting focus back on the field that failed, so the user lands
    // where the correction goes.
    ui().message(text, QStringLiteral("ERROR"), MessageIcon::Information, MessageButtons::Ok);
    focus->setFocus(Qt::OtherFocusReason);
}

} // namespace

frmMov_DespachosNew::frmMov_DespachosNew(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_DespachosNew"));
    setWindowTitle(QStringLiteral("Generacion de Despacho"));

    QLabel* banner = Banner(this, QStringLiteral(" Generación de Despacho"));

    Numero = valueLabel(this, QStringLiteral("Numero"));
    Fecha = valueLabel(this, QStringLiteral("Fecha"));
    // The driver and the vehicle come only from the lookup; the route's name can be typed over.
    Piloto = new LookupBox(this, QStringLiteral("Piloto"), LookupCode::Drivers, LookupBox::PickOnly);
    Piloto->setToolTip(QStringLiteral("Presione Doble Click o F1 para selecionar un piloto."));
    Vehiculo = new LookupBox(this, QStringLiteral("Vehiculo"), LookupCode::Vehicles, LookupBox::PickOnly);
    Vehiculo->setToolTip(QStringLiteral("Presione Doble Click o F1 para selecionar un vehiculo."));
    IdRuta = new LookupBox(this, QStringLiteral("IdRuta"), LookupCode::Routes, LookupBox::Typed);
    idCD = new CentreBox(this);
    Descripcion = new QLineEdit(this);
    Descripcion->setObjectName(QStringLiteral("Descripcion"));
    Descripcion->setMaxLength(100);
    Notas = new QPlainTextEdit(this);
    Notas->setObjectName(QStringLiteral("Notas"));
    Notas->setTabChangesFocus(true);
    KeepLinesFor(Notas, 4);
    btActualizar = CommandButton(this, QStringLiteral("btActualizar"), QStringLiteral("Grabar"));
    btRegresar = CommandButton(this, QStringLiteral("btRegresar"), QStringLiteral("Salir"));

    // Description and notes are typed in upper case.
    installKeyRule(Descripcion, KeyRule::UpperCase);
    installKeyRule(Notas, KeyRule::UpperCase);

    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->setVerticalSpacing(8);
    fields->addRow(QStringLiteral("Numero:"), Numero);
    fields->addRow(QStringLiteral("Fecha:"), Fecha);
    fields->addRow(QStringLiteral("Piloto:"), Piloto);
    fields->addRow(QStringLiteral("Vehiculo:"), Vehiculo);
    fields->addRow(QStringLiteral("Ruta:"), IdRuta);
    fields->addRow(QStringLiteral("Liquida en:"), idCD);
    fields->addRow(QStringLiteral("Descripcion:"), Descripcion);
    fields->addRow(QStringLiteral("Notas:"), Notas);

    QHBoxLayout* buttons = ButtonRow({}, {btActualizar, btRegresar});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 14);
    layout->setSpacing(14);
    layout->addWidget(banner);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(18, 0, 18, 0);
    body->setSpacing(14);
    body->addLayout(fields);
    body->addLayout(buttons);
    layout->addLayout(body);

    // The chain starts at Piloto; Numero and Fecha are labels and take no focus.
    setTabOrder(Piloto, Vehiculo);
    setTabOrder(Vehiculo, IdRuta);
    setTabOrder(IdRuta, idCD);
    setTabOrder(idCD, Descripcion);
    setTabOrder(Descripcion, Notas);
    setTabOrder(Notas, btActualizar);
    setTabOrder(btActualizar, btRegresar);
    installFormNavigation(this);

    connect(btActualizar, &QPushButton::clicked, this, &frmMov_DespachosNew::grabar);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);

    setMinimumWidth(520);
    // Height comes from the finished layout's size hint, so every row fits.
    resize(560, sizeHint().height());
}

frmMov_DespachosNew& frmMov_DespachosNew::instance() {
    return uniqueWindow<frmMov_DespachosNew>();
}

void frmMov_DespachosNew::onOpening() {
    cargar();
}

void frmMov_DespachosNew::cargar() {
    for (LookupBox* box : {Piloto, Vehiculo, IdRuta})
        box->clearChoice();
    Descripcion->clear();
    Notas->clear();
    // A placeholder until the database assigns the number on saving.
    Numero->setText(QStringLiteral(" Auto..."));
    Fecha->clear();

    BusyCursor busy;
    idCD->fill();
    // Reset on each opening, so closing without a save hands nothing to the contents window.
    m_saved = false;
    // The server's time, not the workstation's.
    Fecha->setText(Format(ServerNow(), QStringLiteral("dd-MMM-yyyy HH:MM:SS AMPM")));
    Piloto->setFocus(Qt::OtherFocusReason);
}

bool frmMov_DespachosNew::validar() {
    // Checks run in order and stop at the first failure, which shows its message and focuses its
    // field.
    if (Piloto->text().isEmpty()) {
        showCheck(QStringLiteral("SELECIONE UN PILOTO VALIDO"), Piloto);
        return false;
    }
    if (Vehiculo->text().isEmpty()) {
        showCheck(QStringLiteral("SELECCIONE UN VEHICULO VALIDO"), Vehiculo);
        return false;
    }
    // The trimmed description must be longer than five characters: "RUTA" (4) is refused, "RUTA 1"
    // (6) passes.
    if (TrimSpaces(Descripcion->text()).size() <= 5) {
        showCheck(QStringLiteral("INGRESE UNA DESCRIPCION VALIDA"), Descripcion);
        return false;
    }
    // A route key of 0 is refused.
    if (IdRuta->key() == 0) {
        ShowError(QStringLiteral("Debe seleccionar una ruta"));
        IdRuta->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A centre of 0 is refused.
    if (idCD->centre() == 0) {
        ShowError(QStringLiteral("Debe seleccionar donde liquidara la ruta"));
        idCD->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void frmMov_DespachosNew::avisarPiloto() {
    // An empty answer shows nothing; any text is shown, and the save goes on regardless, since
    // grabar does not look at it.
    const QString warning =
        DbScope().firstText(PilotosCalls::DriverRemarks(Piloto->key()), QStringLiteral("Error"));
    if (!warning.isEmpty())
        ShowError(warning);
}

std::optional<qint64> frmMov_DespachosNew::guardar() {
    // The user code comes from the run context, the rest from the editor's fields.
    const QString command = DespachosCalls::CreateTrip({.idPiloto = Piloto->key(),
                                                        .idVehiculo = Vehiculo->key(),
                                                        .descripcion = Descripcion->text(),
                                                        .idRuta = IdRuta->key(),
                                                        .notas = Notas->toPlainText(),
                                                        .usuario = runContext().UserCode,
                                                        .idCD = idCD->centre()});
    bool answered = false;
    std::optional<qint64> numero;
    {
        DbScope scope;
        // Without a scope no command is sent and none is returned, with no message here.
        if (!scope)
            return std::nullopt;
        RowSet rows = scope.query(command);
        // The number is read only when a row came back; IntegerValue gives none when the value is
        // not a whole number.
        if (!rows.eof())
            numero = IntegerValue(rows.value(QStringLiteral("NUMERO")));
        answered = rows.ok();
    }
    // A refusal of the database has been shown by the gateway; a save that answers no whole
    // number cannot be handed to the contents window and is not taken for a success.
    if (answered && !numero)
        ShowError(QStringLiteral("El despacho no fue grabado: la base de datos no devolvio su numero."));
    return numero;
}

void frmMov_DespachosNew::grabar() {
    if (!validar())
        return;
    avisarPiloto();
    const std::optional<qint64> numero = guardar();
    // Without a number the editor stays open with its inputs, so the save can be tried again.
    if (!numero)
        return;
    // The number is handed over before closing so the contents window has its trip, and m_saved is
    // set before close so onClosing sees it.
    frmMov_DespachosData::instance().setNumero(*numero);
    m_saved = true;
    close();
}

bool frmMov_DespachosNew::onClosing() {
    // The contents window of the new trip takes over; the console waits for it.
    if (m_saved)
        passOpenerTo(&frmMov_DespachosData::instance());
    // Closing is never refused.
    return true;
}

} // namespace despachos
