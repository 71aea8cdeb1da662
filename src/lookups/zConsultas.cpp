/*
 * Runs the program's single lookup dialog. Consultar stores the request and opens the shared
 * instance as the caller's child. On opening, abrir resets the dialog, takes columns and title
 * from the code's list entry and searches at once. Enter searches again, and activating a row
 * calls elegir, which returns the choice by the request's mode and closes. onClosing gives back a
 * caller that disabled itself. m_request, m_returnMode and m_givesBackCaller carry one opening
 * from abrir through to onClosing.
 */
#include "lookups/zConsultas.h"

#include "core/CatalogCalls.h"
#include "core/DbRoutines.h"
#include "core/DbScope.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"
#include "widgets/Tag.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace despachos {

namespace {

const QString DialogTitle = QStringLiteral("Consulta");

// How each lookup lists its catalogue.
struct LookupList {
    LookupCode code;
    QString title; // empty: the dialog's own title
    QStringList headers;
    // When true, column 0 (the key) is hidden from the list but is still read by elegir.
    bool keyHidden;
    // Result columns of the key, column 2 and (when there is one) column 3.
    QStringList resultColumns;
};

// The list is static and built once, so the returned pointer stays valid. A code outside the four
// entries gives nullptr, which abrir and buscar treat as a lookup with nothing to list.
const LookupList* findLookupList(LookupCode code) {
    static const QList<LookupList> lists{
        {LookupCode::Routes,
         QStringLiteral("Rutas"),
         {QStringLiteral("Codigo"), QStringLiteral("Rutas"), QStringLiteral("Descripcion")},
         true,
         {QStringLiteral("IdRuta"), QStringLiteral("Ruta"), QStringLiteral("Detalle")}},
        {LookupCode::CentreSeries,
         QString(),
         {QStringLiteral("Serie"), QStringLiteral("Descripcion")},
         false,
         {QStringLiteral("Serie"), QStringLiteral("Descripcion")}},
        {LookupCode::Drivers,
         QStringLiteral("Consulta de Pilotos"),
         {QStringLiteral("Codigo"), QStringLiteral("Piloto")},
         true,
         {QStringLiteral("IdPiloto"), QStringLiteral("Nombre")}},
        {LookupCode::Vehicles,
         QStringLiteral("Consulta de Vehiculos"),
         {QStringLiteral("Codigo"), QStringLiteral("Vehiculo")},
         true,
         {QStringLiteral("IdVehiculo"), QStringLiteral("Vehiculo")}},
    };
    for (const LookupList& entry : lists) {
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
    Consulta->setAccessibleName(QStringLiteral("Buscar"));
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
    // Down moves to the list only when it has rows, so focus never lands on an empty list.
    onKeyRelease(Consulta, Qt::Key_Down, [this] {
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

void zConsultas::Consultar(const LookupRequest& request) {
    // A destroyed caller leaves the QPointer null, so nothing opens for it.
    if (!request.CallerForm || !request.CallerForm->isEnabled())
        return;
    zConsultas& dialog = instance();
    // The request is stored before opening because abrir, which runs on opening, reads it.
    dialog.setRequest(request);
    request.CallerForm->openChild(&dialog);
}

void zConsultas::onOpening() {
    abrir();
}

void zConsultas::abrir() {
    // Upper-casing lets "tag" and "TAG" both match in elegir.
    m_returnMode = m_request.ReturnMode.toUpper();
    // A caller that showed the dialog by itself, not as its child, waits disabled all the same
    // and is given back on closing.
    m_givesBackCaller = m_request.CallerForm && !opener();
    if (m_givesBackCaller)
        m_request.CallerForm->waitFor(this);

    setWindowTitle(DialogTitle);
    Consulta->clear();
    lvData->clearRows();
    const LookupList* code = findLookupList(m_request.Code);
    lvData->setColumns(code ? code->headers : DefaultHeaders);
    // For an unknown code the key column stays visible, the title stays "Consulta" and no search
    // runs.
    lvData->setColumnHidden(0, code && code->keyHidden);
    if (code && !code->title.isEmpty())
        setWindowTitle(code->title);
    m_searchOnOpen = code != nullptr;

    if (m_searchOnOpen)
        buscar();
    Consulta->setFocus(Qt::OtherFocusReason);
}

qint64 zConsultas::callerIdCD() const {
    // An empty Tag is centre 0.
    return TagId(m_request.CallerForm);
}

QString zConsultas::searchCommand() const {
    const QString typed = Consulta->text();
    switch (m_request.Code) {
    case LookupCode::Routes:
        // Routes get the same command whatever is typed; the other lookups pass the typed text.
        return RutasCalls::Routes();
    case LookupCode::CentreSeries:
        return DespachosCDCalls::SearchSeries(typed, callerIdCD());
    case LookupCode::Drivers:
        return PilotosCalls::SearchDrivers(typed);
    case LookupCode::Vehicles:
        return VehiculosCalls::SearchVehicles(typed);
    }
    // Reached only for a code outside the four cases; the empty command makes buscar list nothing.
    return QString();
}

void zConsultas::buscar() {
    // Cleared first, so a search that finds nothing or cannot run leaves no rows from the last
    // one.
    lvData->clearRows();
    const LookupList* code = findLookupList(m_request.Code);
    const QString command = searchCommand();
    if (!code || command.isEmpty())
        return;

    DbScope scope;
    RowSet rows = scope.query(command);
    // Reading stops when the row set is not ok or reaches its end. Cells follow resultColumns in
    // order, so for Drivers column 0 holds IdPiloto and column 1 holds the Nombre that elegir
    // copies into the box.
    for (; rows.ok() && !rows.eof(); rows.moveNext()) {
        QStringList texts;
        for (const QString& column : code->resultColumns)
            texts.append(rows.text(column));
        lvData->addRow(texts);
    }
}

void zConsultas::elegir() {
    const int row = lvData->currentRow();
    if (lvData->rowCount() == 0 || row < 0)
        return;
    const QString key = lvData->text(row, 0);

    if (m_returnMode == QStringLiteral("TAG")) {
        // If the target box has been destroyed, the choice is dropped but the dialog still closes.
        if (QLineEdit* target = m_request.TargetBox) {
            SetTag(target, key);
            target->setText(lvData->text(row, 1));
        }
    } else if (m_returnMode == QStringLiteral("32")) {
        // A refusal has been shown by the gateway; the dialog stays so that the user sees where.
        if (!ExecCommand(DespachosCDCalls::AddSeries(callerIdCD(), key)))
            return;
    }
    close();
}

bool zConsultas::onClosing() {
    // The opener of a child is given back by the window itself; a caller that only disabled
    // itself is given back here.
    if (m_givesBackCaller && m_request.CallerForm)
        m_request.CallerForm->reactivate();
    // Resetting the flag lets the next opening decide again; returning true lets the close go
    // ahead.
    m_givesBackCaller = false;
    return true;
}

} // namespace despachos
