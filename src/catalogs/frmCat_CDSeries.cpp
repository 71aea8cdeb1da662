#include "catalogs/frmCat_CDSeries.h"

#include "catalogs/CatalogWindows.h"
#include "core/CatalogCalls.h"
#include "core/DbRoutines.h"
#include "lookups/zConsultas.h"
#include "widgets/Tag.h"
#include "widgets/WindowToolbar.h"

#include <QTableWidget>
#include <QVBoxLayout>

namespace despachos {

frmCat_CDSeries::frmCat_CDSeries() {
    setObjectName(QStringLiteral("frmCat_CDSeries"));
    setWindowTitle(QStringLiteral("Series: []"));
    Toolbar1 = WindowToolbar(this, QStringLiteral("Toolbar1"),
                             {{QStringLiteral("Nuevo"), QStringLiteral("N"), {}, [this] { nuevo(); }},
                              {QStringLiteral("Eliminar"), QStringLiteral("E"), {}, [this] { eliminar(); }},
                              {QStringLiteral("Salir"), QStringLiteral("S"), {}, [this] { close(); }}});
    vsData = RecordGrid(this, {QStringLiteral("Serie"), QStringLiteral("Descripción")});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(vsData, 1);
    setMinimumSize(420, 320);
}

frmCat_CDSeries& frmCat_CDSeries::instance() {
    return uniqueWindow<frmCat_CDSeries>();
}

void frmCat_CDSeries::setCentre(qint64 idCD, const QString& name) {
    m_idCD = idCD;
    SetTag(this, QString::number(idCD));
    setWindowTitle(QStringLiteral("Series: [") + name + u']');
}

void frmCat_CDSeries::getCDSeries() {
    if (!m_idCD) {
        vsData->setRowCount(0);
        return;
    }
    FillGrid(vsData, DespachosCDCalls::SeriesOfCentre(*m_idCD),
             {QStringLiteral("Serie"), QStringLiteral("Descripcion")});
}

void frmCat_CDSeries::nuevo() {
    zConsultas::Consultar({LookupCode::CentreSeries, QStringLiteral("32"), this, nullptr});
}

void frmCat_CDSeries::eliminar() {
    const QString serie = CurrentCellText(vsData, 0);
    if (serie.isEmpty())
        return;
    ExecCommand(DespachosCDCalls::RemoveSeries(serie));
    getCDSeries();
}

} // namespace despachos
