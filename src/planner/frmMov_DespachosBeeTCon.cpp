#include "planner/frmMov_DespachosBeeTCon.h"

#include "core/DbRoutines.h"
#include "core/DbScope.h"
#include "core/DespachosBeeCalls.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "planner/PlannerUpload.h"
#include "planner/frmMov_DespachosBeeTData.h"
#include "planner/frmMov_DespachosBeeTNew.h"
#include "widgets/KeptSelection.h"
#include "widgets/KeyFilters.h"
#include "widgets/RecordGrid.h"
#include "widgets/WindowToolbar.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>
#include <utility>

namespace despachos {

namespace {

// Whether the planner id column, when the procedure gives it, holds an id.
bool plannerHasIt(const RowSet& rows) {
    return ToNumber(rows.value(QStringLiteral("IdBee"))) != 0;
}

} // namespace

frmMov_DespachosBeeTCon::frmMov_DespachosBeeTCon(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_DespachosBeeTCon"));
    setWindowTitle(QStringLiteral("Traslado de Rutas a BeeTrack"));

    // "Filtro" has nothing to filter yet.
    Toolbar1 = WindowToolbar(
        this, QStringLiteral("Toolbar1"),
        {{QStringLiteral("Filtro"), QStringLiteral("F"), QStringLiteral("Filtrar Resultados"), {}},
         {QStringLiteral("Nuevo"), QStringLiteral("N"), QStringLiteral("Adicionar Carga"),
          [this] { nuevo(); }},
         {QStringLiteral("Modificar"), QStringLiteral("M"), QStringLiteral("Modificar Carga"),
          [this] { modificar(); }},
         {QStringLiteral("Eliminar"), QStringLiteral("E"), QStringLiteral("Eliminar Carga"),
          [this] { eliminar(); }},
         {QStringLiteral("Cargar"), QStringLiteral("C"), QStringLiteral("Efectuar Carga"),
          [this] { cargar(); }},
         {QStringLiteral("Salida"), QStringLiteral("S"), QStringLiteral("Menu Principal"),
          [this] { close(); }}});

    vsData =
        RecordGrid(this, {QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("Descripcion"),
                          QStringLiteral("CD"), QStringLiteral("Clientes"), QStringLiteral("Facturas"),
                          QStringLiteral("Items"), QStringLiteral("Estado")});
    tSql = new QLabel(this);
    tSql->setObjectName(QStringLiteral("tSql"));
    tSql->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(vsData, 1);
    resize(820, 480);

    connect(vsData, &QTableWidget::cellDoubleClicked, this, &frmMov_DespachosBeeTCon::modificar);
    onKey(vsData, Qt::Key_Return, [this] { modificar(); });
}

frmMov_DespachosBeeTCon& frmMov_DespachosBeeTCon::instance() {
    return uniqueWindow<frmMov_DespachosBeeTCon>();
}

void frmMov_DespachosBeeTCon::onActivated() {
    listar();
    vsData->setFocus(Qt::OtherFocusReason);
}

bool frmMov_DespachosBeeTCon::onClosing() {
    return !m_uploading;
}

void frmMov_DespachosBeeTCon::listar() {
    tSql->setText(DespachosBeeCalls::Loads());
    const QString selected = m_loadToSelect.isEmpty() ? selectedLoad() : std::exchange(m_loadToSelect, {});
    vsData->setRowCount(0);
    {
        DbScope scope;
        if (!scope)
            return;
        RowSet rows = scope.query(tSql->text());
        for (; rows.ok() && !rows.eof(); rows.moveNext()) {
            AppendGridRow(vsData,
                          {rows.text(QStringLiteral("IdCarga")),
                           Format(rows.value(QStringLiteral("Fecha")), QStringLiteral("dd-MMM-yyyy")),
                           rows.text(QStringLiteral("Descripcion")),
                           rows.text(QStringLiteral("CentroDespacho")), QString(), QString(), QString(),
                           plannerHasIt(rows) ? QStringLiteral("Enviada") : QString()},
                          IntegerValue(rows.value(QStringLiteral("IdCarga"))));
        }
    }
    SelectKeptRow(
        vsData->rowCount(), selected, [this](int row) { return vsData->item(row, ColNumero)->text(); },
        [this](int row) { vsData->setCurrentCell(row, ColNumero); });
    if (vsData->currentRow() < 0 && vsData->rowCount() > 0)
        vsData->setCurrentCell(0, ColNumero);
    vsData->resizeColumnsToContents();
}

void frmMov_DespachosBeeTCon::selectLoad(qint64 idCarga) {
    m_loadToSelect = QString::number(idCarga);
}

QString frmMov_DespachosBeeTCon::selectedLoad() const {
    return CurrentCellText(vsData, ColNumero);
}

void frmMov_DespachosBeeTCon::nuevo() {
    openChild(&frmMov_DespachosBeeTNew::instance());
}

void frmMov_DespachosBeeTCon::modificar() {
    const std::optional<qint64> idCarga = CurrentRowKey(vsData);
    if (!idCarga)
        return;
    frmMov_DespachosBeeTData& contents = frmMov_DespachosBeeTData::instance();
    contents.setCarga(*idCarga, CurrentCellText(vsData, ColDescripcion));
    openChild(&contents);
}

void frmMov_DespachosBeeTCon::eliminar() {
    const std::optional<qint64> idCarga = CurrentRowKey(vsData);
    if (!idCarga)
        return;
    if (ui().message(QStringLiteral("Desea eliminar la carga seleccionada"), QStringLiteral("Eliminar"),
                     MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    if (ExecRefusable(DespachosBeeCalls::DeleteLoad(*idCarga), QStringLiteral("Error")))
        listar();
}

void frmMov_DespachosBeeTCon::cargar() {
    const std::optional<qint64> idCarga = CurrentRowKey(vsData);
    if (!idCarga || m_uploading)
        return;
    const LoadToUpload load{.idCarga = *idCarga,
                            .descripcion = CurrentCellText(vsData, ColDescripcion),
                            .centro = CurrentCellText(vsData, ColCD),
                            .sent = !CurrentCellText(vsData, ColEstado).isEmpty()};
    m_uploading = true;
    const bool accepted = UploadLoad(load);
    m_uploading = false;
    if (accepted)
        listar();
}

} // namespace despachos
