#include "dispatch/frmMov_DespachosNew.h"

#include "core/DbGateway.h"
#include "core/DbRoutines.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "dispatch/frmMov_DespachosData.h"
#include "dispatch/zConsultas.h"
#include "platform/BusyCursor.h"
#include "platform/DropDown.h"
#include "platform/KeyFilters.h"
#include "platform/LookupRequest.h"
#include "platform/Tag.h"
#include "platform/WindowParts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

namespace {

const QColor LookupBackground(255, 192, 128);

QLineEdit* lookupBox(QWidget* parent, const QString& name, const QString& toolTip) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setToolTip(toolTip);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, LookupBackground);
    box->setPalette(palette);
    return box;
}

QLabel* valueLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(180);
    return label;
}

void showCheck(const QString& text, QWidget* focus) {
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
    Piloto = lookupBox(this, QStringLiteral("Piloto"),
                       QStringLiteral("Presione Doble Click o F1 para selecionar un piloto."));
    Vehiculo = lookupBox(this, QStringLiteral("Vehiculo"),
                         QStringLiteral("Presione Doble Click o F1 para selecionar un vehiculo."));
    IdRuta = lookupBox(this, QStringLiteral("IdRuta"), QString());
    idCD = new DropDown(this);
    idCD->setObjectName(QStringLiteral("idCD"));
    Descripcion = new QLineEdit(this);
    Descripcion->setObjectName(QStringLiteral("Descripcion"));
    Descripcion->setMaxLength(100);
    Notas = new QPlainTextEdit(this);
    Notas->setObjectName(QStringLiteral("Notas"));
    Notas->setTabChangesFocus(true);
    Notas->setFixedHeight(80);
    btActualizar = CommandButton(this, QStringLiteral("btActualizar"), QStringLiteral("Grabar"));
    btRegresar = CommandButton(this, QStringLiteral("btRegresar"), QStringLiteral("Salir"));

    // The driver and the vehicle come only from the lookup: nothing typed, pasted or deleted
    // reaches them.
    Piloto->setReadOnly(true);
    Vehiculo->setReadOnly(true);
    for (QLineEdit* box : {Piloto, Vehiculo, IdRuta})
        box->installEventFilter(this);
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

    setTabOrder(Piloto, Vehiculo);
    setTabOrder(Vehiculo, IdRuta);
    setTabOrder(IdRuta, idCD);
    setTabOrder(idCD, Descripcion);
    setTabOrder(Descripcion, Notas);
    setTabOrder(Notas, btActualizar);
    setTabOrder(btActualizar, btRegresar);
    installFormNavigation(this);

    connect(idCD, &QComboBox::currentIndexChanged, this, [this] { SetTag(idCD, idCD->currentKey()); });
    connect(btActualizar, &QPushButton::clicked, this, &frmMov_DespachosNew::grabar);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);

    setMinimumWidth(520);
    resize(560, sizeHint().height());
}

frmMov_DespachosNew& frmMov_DespachosNew::instance() {
    return uniqueWindow<frmMov_DespachosNew>();
}

void frmMov_DespachosNew::onOpening() {
    cargar();
}

void frmMov_DespachosNew::cargar() {
    for (QLineEdit* box : {Piloto, Vehiculo, IdRuta}) {
        box->clear();
        SetTag(box, QString());
    }
    Descripcion->clear();
    Notas->clear();
    Numero->setText(QStringLiteral(" Auto..."));
    Fecha->clear();

    BusyCursor busy;
    FillList(idCD, QStringLiteral("CentroDespacho"), QStringLiteral("idCD"),
             QStringLiteral("nuvGetDespachosCD @Opcion='05'"), false, QString(), QString());
    m_saved = false;
    Fecha->setText(Format(ServerNow(), QStringLiteral("dd-MMM-yyyy HH:MM:SS AMPM")));
    Piloto->setFocus(Qt::OtherFocusReason);
}

bool frmMov_DespachosNew::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return AppWindow::eventFilter(watched, event);
    const qint16 code = box == Piloto ? 33 : box == Vehiculo ? 34 : 27;
    if (type == QEvent::MouseButtonDblClick) {
        consultar(code, box);
        return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (box == IdRuta) {
        // The route is looked up when F1 is let go; typed text only changes the name shown.
        if (type == QEvent::KeyRelease && key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            consultar(code, box);
            return true;
        }
        return false;
    }
    // Driver and vehicle: F1 opens the lookup, Tab still leaves the box, every other key is
    // dropped (Enter and Esc have been taken by the form before they get here).
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    if (type == QEvent::KeyPress && key->key() == Qt::Key_F1 && !key->isAutoRepeat())
        consultar(code, box);
    return true;
}

void frmMov_DespachosNew::consultar(qint16 code, QLineEdit* box) {
    if (!isEnabled())
        return;
    LookupRequest& request = lookupRequest();
    request.Code = code;
    request.ReturnMode = QStringLiteral("TAG");
    request.CallerForm = this;
    request.TargetBox = box;
    openChild(&zConsultas::instance());
}

bool frmMov_DespachosNew::validar() {
    if (Piloto->text().isEmpty()) {
        showCheck(QStringLiteral("SELECIONE UN PILOTO VALIDO"), Piloto);
        return false;
    }
    if (Vehiculo->text().isEmpty()) {
        showCheck(QStringLiteral("SELECCIONE UN VEHICULO VALIDO"), Vehiculo);
        return false;
    }
    if (TrimSpaces(Descripcion->text()).size() <= 5) {
        showCheck(QStringLiteral("INGRESE UNA DESCRIPCION VALIDA"), Descripcion);
        return false;
    }
    if (TagNumber(IdRuta) == 0) {
        ShowError(QStringLiteral("Debe seleccionar una ruta"));
        IdRuta->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (TagNumber(idCD) == 0) {
        ShowError(QStringLiteral("Debe seleccionar donde liquidara la ruta"));
        idCD->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void frmMov_DespachosNew::avisarPiloto() {
    QString warning;
    {
        BusyCursor busy;
        DbGateway& gateway = db();
        if (!gateway.OpenDb(QString(), 0))
            return;
        RowSet rows = gateway.RunQuery(QStringLiteral("Exec nuvGetPilotos @Opcion='C', @IdPiloto=") +
                                       SqlNumber(TagNumber(Piloto)));
        if (!rows.eof())
            warning = rows.text(QStringLiteral("Error"));
        rows.close();
        gateway.CloseDb();
    }
    if (!warning.isEmpty())
        ShowError(warning);
}

QString frmMov_DespachosNew::guardar() {
    const QString command =
        QStringLiteral("Exec nuvSetDespachos @OPCION='B', ") + QStringLiteral("@IDPILOTO=") +
        SqlNumber(TagNumber(Piloto)) + QStringLiteral(", ") + QStringLiteral("@IDVEHICULO=") +
        SqlNumber(TagNumber(Vehiculo)) + QStringLiteral(", ") + QStringLiteral("@DESCRIPCION='") +
        SqlText(Descripcion->text()) + QStringLiteral("', ") + QStringLiteral("@IdRuta=") +
        SqlNumber(TagNumber(IdRuta)) + QStringLiteral(",") + QStringLiteral("@NOTAS='") +
        SqlText(Notas->toPlainText()) + QStringLiteral("', ") + QStringLiteral("@USUARIO='") +
        SqlText(runContext().UserCode) + QStringLiteral("'") + QStringLiteral(",@IdCD=") +
        SqlNumber(TagNumber(idCD));

    bool answered = false;
    QString numero;
    {
        BusyCursor busy;
        DbGateway& gateway = db();
        if (!gateway.OpenDb(QString(), 0))
            return QString();
        RowSet rows = gateway.RunQuery(command);
        if (!rows.eof())
            numero = rows.text(QStringLiteral("NUMERO")).trimmed();
        answered = rows.ok();
        rows.close();
        gateway.CloseDb();
    }
    // A refusal of the database has been shown by the gateway; a save that answers no number
    // cannot be handed to the contents window and is not taken for a success.
    if (answered && numero.isEmpty())
        ShowError(QStringLiteral("El despacho no fue grabado: la base de datos no devolvio su numero."));
    return numero;
}

void frmMov_DespachosNew::grabar() {
    if (!validar())
        return;
    avisarPiloto();
    const QString numero = guardar();
    if (numero.isEmpty())
        return;
    frmMov_DespachosData::instance().setNumero(numero);
    m_saved = true;
    close();
}

bool frmMov_DespachosNew::onClosing() {
    // The contents window of the new trip takes over; the console waits for it.
    if (m_saved)
        passOpenerTo(&frmMov_DespachosData::instance());
    return true;
}

} // namespace despachos
