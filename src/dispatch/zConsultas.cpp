#include "dispatch/zConsultas.h"

#include "core/DbGateway.h"
#include "core/DbRoutines.h"
#include "core/Sql.h"
#include "platform/BusyCursor.h"
#include "platform/KeyFilters.h"
#include "platform/LookupRequest.h"
#include "platform/ReportList.h"
#include "platform/Tag.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace despachos {

namespace {

const QString DialogTitle = QStringLiteral("Consulta");

// The lookups this program opens. The suite's other codes (1 to 38) serve other modules and are
// not built here; an unknown code opens an empty dialog that finds nothing.
struct LookupCode {
    qint16 code;
    QString title; // empty: the dialog's own title
    QStringList headers;
    bool keyHidden;
    // Result columns of the key, column 2 and (when there is one) column 3.
    QStringList resultColumns;
};

const LookupCode* findLookupCode(qint16 code) {
    static const QList<LookupCode> codes{
        {27,
         QStringLiteral("Rutas"),
         {QStringLiteral("Codigo"), QStringLiteral("Rutas"), QStringLiteral("Descripcion")},
         true,
         {QStringLiteral("IdRuta"), QStringLiteral("Ruta"), QStringLiteral("Detalle")}},
        {32,
         QString(),
         {QStringLiteral("Serie"), QStringLiteral("Descripcion")},
         false,
         {QStringLiteral("Serie"), QStringLiteral("Descripcion")}},
        {33,
         QStringLiteral("Consulta de Pilotos"),
         {QStringLiteral("Codigo"), QStringLiteral("Piloto")},
         true,
         {QStringLiteral("IdPiloto"), QStringLiteral("Nombre")}},
        {34,
         QStringLiteral("Consulta de Vehiculos"),
         {QStringLiteral("Codigo"), QStringLiteral("Vehiculo")},
         true,
         {QStringLiteral("IdVehiculo"), QStringLiteral("Vehiculo")}},
    };
    for (const LookupCode& entry : codes) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

const QStringList DefaultHeaders{QStringLiteral("Codigo"), QStringLiteral("Descripcion")};

} // namespace

zConsultas::zConsultas(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("zConsultas"));
    setWindowTitle(DialogTitle);

    Consulta = new QLineEdit(this);
    Consulta->setObjectName(QStringLiteral("Consulta"));
    lvData = new ReportList(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    lvData->setFont(QFont(QStringLiteral("Tahoma"), 8));
    lvData->setColumns(DefaultHeaders);
    Param1 = new QLabel(this);
    Param1->setObjectName(QStringLiteral("Param1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(Consulta);
    layout->addWidget(lvData, 1);
    layout->addWidget(Param1);

    installKeyRule(Consulta, KeyRule::UpperCase);
    installSelectAllOnFocus(Consulta);
    onKey(Consulta, Qt::Key_Return, [this] { buscar(); });
    onKey(Consulta, Qt::Key_Escape, [this] { close(); });
    onKey(Consulta, Qt::Key_Down, [this] {
        if (lvData->rowCount() > 0)
            lvData->setFocus(Qt::OtherFocusReason);
    });
    onKey(lvData, Qt::Key_Escape, [this] { Consulta->setFocus(Qt::OtherFocusReason); });
    connect(lvData, &ReportList::rowActivated, this, [this] { elegir(); });

    resize(460, 380);
}

zConsultas& zConsultas::instance() {
    return uniqueWindow<zConsultas>();
}

void zConsultas::onOpening() {
    abrir();
}

void zConsultas::abrir() {
    const LookupRequest& request = lookupRequest();
    m_code = request.Code;
    m_returnMode = request.ReturnMode.toUpper();
    m_caller = request.CallerForm;
    m_target = request.TargetBox;
    // A caller that showed the dialog by itself, not as its child, waits disabled all the same
    // and is given back on closing.
    m_givesBackCaller = m_caller && !opener();
    if (m_givesBackCaller)
        m_caller->setEnabled(false);

    setWindowTitle(DialogTitle);
    Consulta->clear();
    lvData->clearRows();
    const LookupCode* code = findLookupCode(m_code);
    lvData->setColumns(code ? code->headers : DefaultHeaders);
    lvData->setColumnHidden(0, code && code->keyHidden);
    if (code && !code->title.isEmpty())
        setWindowTitle(code->title);
    m_searchOnOpen = code != nullptr;

    if (m_searchOnOpen)
        buscar();
    Consulta->setFocus(Qt::OtherFocusReason);
}

QString zConsultas::callerIdCD() const {
    // The centre's id, written as a number: an empty Tag is centre 0 and cannot break the text.
    return SqlNumber(m_caller ? TagNumber(m_caller) : 0);
}

QString zConsultas::searchCommand() const {
    const QString typed = SqlText(Consulta->text());
    switch (m_code) {
    case 27:
        return QStringLiteral("Exec nuvGetRutas @Opcion='C'");
    case 32:
        return QStringLiteral("Exec nuvGetDespachosCD @Opcion='04', @Consulta='") + typed +
               QStringLiteral("', @IdCD=") + callerIdCD();
    case 33:
        return QStringLiteral("Exec nuvGetPilotos @Opcion='D', @Consulta='") + typed + QStringLiteral("'");
    case 34:
        return QStringLiteral("Exec nuvGetVehiculos @Opcion='C', @Consulta='") + typed + QStringLiteral("'");
    default:
        return QString();
    }
}

void zConsultas::buscar() {
    lvData->clearRows();
    const LookupCode* code = findLookupCode(m_code);
    const QString command = searchCommand();
    if (!code || command.isEmpty())
        return;

    BusyCursor busy;
    DbGateway& gateway = db();
    if (!gateway.OpenDb(QString(), 0))
        return;
    RowSet rows = gateway.RunQuery(command);
    while (rows.ok() && !rows.eof()) {
        QStringList texts;
        for (const QString& column : code->resultColumns)
            texts.append(rows.text(column));
        lvData->addRow(texts);
        rows.moveNext();
    }
    rows.close();
    gateway.CloseDb();
}

void zConsultas::elegir() {
    const int row = lvData->currentRow();
    if (lvData->rowCount() == 0 || row < 0)
        return;
    const QString key = lvData->text(row, 0);

    if (m_returnMode == QStringLiteral("TAG")) {
        if (m_target) {
            SetTag(m_target, key);
            m_target->setText(lvData->text(row, 1));
        }
    } else if (m_returnMode == QStringLiteral("32")) {
        BusyCursor busy;
        // A refusal has been shown by the gateway; the dialog stays so that the user sees where.
        if (!ExecCommand(QStringLiteral("Exec nuvSetDespachosCD @Opcion='03', @IdCD=") + callerIdCD() +
                         QStringLiteral(", @Serie='") + SqlText(key) + QStringLiteral("'")))
            return;
    }
    close();
}

bool zConsultas::onClosing() {
    // The opener of a child is given back by the window itself; a caller that only disabled
    // itself is given back here.
    if (m_givesBackCaller && m_caller)
        m_caller->reactivate();
    m_givesBackCaller = false;
    return true;
}

} // namespace despachos
