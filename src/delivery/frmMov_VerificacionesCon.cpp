#include "delivery/frmMov_VerificacionesCon.h"

#include "core/DbRoutines.h"
#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "core/Format.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "delivery/frmMov_VerificacionesData.h"
#include "documents/arRep_Despachos.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"
#include "widgets/ReportPreview.h"
#include "widgets/WindowParts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace despachos {

frmMov_VerificacionesCon::frmMov_VerificacionesCon(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_VerificacionesCon"));
    setWindowTitle(QStringLiteral("Verificacion de Vehiculos"));

    QLabel* banner = Banner(this, QStringLiteral(" Verificacion de Vehiculos"));
    lvData = new ReportList(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    lvData->setColumns({QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("Piloto"),
                        QStringLiteral("Vehiculo"), QStringLiteral("Descripcion")});
    lvData->header()->resizeSection(0, 70);
    lvData->header()->resizeSection(1, 95);
    lvData->header()->resizeSection(2, 220);
    lvData->header()->resizeSection(3, 200);

    cVerificar = CommandButton(this, QStringLiteral("cVerificar"), QStringLiteral("Verificar"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(banner);
    layout->addWidget(lvData, 1);
    layout->addLayout(ButtonRow({cVerificar}, {cSalida}));
    resize(860, 500);

    connect(cVerificar, &QPushButton::clicked, this, &frmMov_VerificacionesCon::verificar);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_VerificacionesCon& frmMov_VerificacionesCon::instance() {
    return uniqueWindow<frmMov_VerificacionesCon>();
}

void frmMov_VerificacionesCon::onActivated() {
    listar();
    lvData->setFocus(Qt::OtherFocusReason);
    if (const std::optional<qint64> trip = std::exchange(m_printWhenBack, std::nullopt))
        Imprimir(*trip);
}

void frmMov_VerificacionesCon::listar() {
    DbScope scope;
    if (!scope)
        return;
    RowSet rows = scope.query(DespachosCalls::TripsForChecklist());
    lvData->clearRows();
    for (; rows.ok() && !rows.eof(); rows.moveNext())
        lvData->addRow({rows.text(QStringLiteral("NUMERO")),
                        Format(rows.value(QStringLiteral("FECHA")), QStringLiteral("dd-MMM-yyyy")),
                        rows.text(QStringLiteral("PILOTO")), rows.text(QStringLiteral("VEHICULO")),
                        rows.text(QStringLiteral("DESCRIPCION"))},
                       IntegerValue(rows.value(QStringLiteral("NUMERO"))));
}

void frmMov_VerificacionesCon::verificar() {
    const int row = lvData->currentRow();
    const std::optional<qint64> trip =
        lvData->rowCount() == 0 || row < 0 ? std::nullopt : lvData->rowKey(row);
    if (!trip)
        return;
    frmMov_VerificacionesData& survey = frmMov_VerificacionesData::instance();
    survey.setNumero(*trip);
    openChild(&survey);
}

bool frmMov_VerificacionesCon::Imprimir(qint64 numero) {
    // A trip the database did not mark is not printed as if it were.
    if (!ExecCommand(DespachosCalls::MarkPrinted(runContext().UserCode, numero)))
        return false;
    ReportPreview::openFor(this, arRep_Despachos::Prepare(int(numero), false), [] {
        frmMov_VerificacionesCon& console = instance();
        console.setEnabled(true);
        if (console.isVisible())
            console.reactivate();
    });
    return true;
}

} // namespace despachos
