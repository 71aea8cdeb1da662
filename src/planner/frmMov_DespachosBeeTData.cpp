/*
 * Shows the lines of one planner load in a grid. setCarga picks the load and clears the grid, and
 * each activation reads the lines again from the database. Key releases on the grid are caught
 * here: Insert opens the invoice assignment window in planner mode, and Delete removes the current
 * line. Each row carries its IdTabla both in the hidden Id column and as its row key, and the
 * removal uses that key. Until setCarga has given a load, listar and agregar do nothing.
 */
#include "planner/frmMov_DespachosBeeTData.h"

#include "core/DbRoutines.h"
#include "core/DbScope.h"
#include "core/DespachosBeeCalls.h"
#include "core/Format.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "widgets/RecordGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace despachos {

namespace {

// Both schedule columns share this pattern, so they read alike.
const QString TimePattern = QStringLiteral("HH:MM:SS");

} // namespace

frmMov_DespachosBeeTData::frmMov_DespachosBeeTData(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_DespachosBeeTData"));

    Label1 = new QLabel(
        QStringLiteral(
            "Para adicionar facturas presiones INSERT, para eliminar facturas presione DELETE, para "
            "modificar algun dato, seleccione la celda y presione F2, si es posible editarla se "
            "habilitara."),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    vsData = RecordGrid(this, {QStringLiteral("Id"), QStringLiteral("Factura"), QStringLiteral("Fecha"),
                               QStringLiteral("Cliente"), QStringLiteral("Direccion"),
                               QStringLiteral("Horario Desde"), QStringLiteral("Horario Hasta"),
                               QStringLiteral("Tiempo de Servicio"), QStringLiteral("Prioridad"),
                               QStringLiteral("Latitud"), QStringLiteral("Longitud")});
    // The IdTabla column stays in each row but is hidden from the user.
    vsData->setColumnHidden(ColIdTabla, true);
    vsData->setAccessibleName(QStringLiteral("Facturas de la carga"));
    // With the window filtering the grid's events, eventFilter sees the grid's key releases.
    vsData->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(vsData, 1);
    resize(980, 480);
}

frmMov_DespachosBeeTData& frmMov_DespachosBeeTData::instance() {
    return uniqueWindow<frmMov_DespachosBeeTData>();
}

void frmMov_DespachosBeeTData::setCarga(qint64 idCarga, const QString& descripcion) {
    m_idCarga = idCarga;
    setWindowTitle(descripcion);
    // Another load starts on its first line.
    vsData->setRowCount(0);
}

void frmMov_DespachosBeeTData::onActivated() {
    // Listing on every activation means that coming back from the assignment window shows the
    // invoices just added.
    listar();
    vsData->setFocus(Qt::OtherFocusReason);
}

void frmMov_DespachosBeeTData::listar() {
    // The current row is remembered before clearing so the cursor comes back near it: previous 7
    // with 5 rows left lands on row 4, and previous -1 lands on row 0.
    const int previous = vsData->currentRow();
    vsData->setRowCount(0);
    if (!m_idCarga)
        return;
    {
        DbScope scope;
        // When the scope cannot be opened, the grid stays empty.
        if (!scope)
            return;
        RowSet rows = scope.query(DespachosBeeCalls::LoadLines(*m_idCarga));
        // Rows are appended until the end or a failed read, so a failed query leaves fewer or no
        // rows.
        for (; rows.ok() && !rows.eof(); rows.moveNext()) {
            // The invoice shows as SERIE-NUMERO, and the row key is IdTabla as an integer, which
            // CurrentRowKey gives back when a line is removed.
            AppendGridRow(vsData,
                          {rows.text(QStringLiteral("IdTabla")),
                           rows.text(QStringLiteral("Serie")) + u'-' + rows.text(QStringLiteral("Numero")),
                           Format(rows.value(QStringLiteral("Fecha")), QStringLiteral("dd-MMM-yyyy")),
                           rows.text(QStringLiteral("tNombre")), rows.text(QStringLiteral("Direccion")),
                           Format(rows.value(QStringLiteral("Horario1")), TimePattern),
                           Format(rows.value(QStringLiteral("Horario2")), TimePattern),
                           rows.text(QStringLiteral("TiempoEntrega")), rows.text(QStringLiteral("Prioridad")),
                           rows.text(QStringLiteral("Lat")), rows.text(QStringLiteral("Lon"))},
                          IntegerValue(rows.value(QStringLiteral("IdTabla"))));
        }
    }
    if (vsData->rowCount() > 0)
        vsData->setCurrentCell(qBound(0, previous, vsData->rowCount() - 1), ColFactura);
    vsData->resizeColumnsToContents();
}

bool frmMov_DespachosBeeTData::eventFilter(QObject* watched, QEvent* event) {
    // Only releases without modifiers that are not auto-repeats act, so holding Insert or Delete
    // fires once and Shift+Delete passes through.
    if (watched == vsData && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Insert) {
                agregar();
                // Returning true keeps the grid from handling the key as well.
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                eliminar();
                return true;
            }
        }
    }
    // Every other event goes to AppWindow's own filtering.
    return AppWindow::eventFilter(watched, event);
}

void frmMov_DespachosBeeTData::agregar() {
    if (!m_idCarga)
        return;
    frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
    // Mode and load are set before the assignment window opens, so the invoices marked there are
    // added to this load.
    add.setMode(frmMov_DespachosAdd::Mode::PlannerLoad);
    add.setCarga(*m_idCarga);
    openChild(&add);
}

void frmMov_DespachosBeeTData::eliminar() {
    const std::optional<qint64> idTabla = CurrentRowKey(vsData);
    if (!idTabla)
        return;
    if (ui().message(QStringLiteral("Desea eliminar la factura seleccionada"), QStringLiteral("Eliminar"),
                     MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    // The grid is read again only when the removal succeeds; listar keeps the cursor near the
    // removed row.
    if (ExecRefusable(DespachosBeeCalls::RemoveLine(*idTabla), QStringLiteral("Error")))
        listar();
}

} // namespace despachos
