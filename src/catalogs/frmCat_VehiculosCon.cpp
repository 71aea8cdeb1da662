#include "catalogs/frmCat_VehiculosCon.h"

#include "catalogs/frmCat_VehiculosData.h"
#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "core/Sql.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"

namespace despachos {

frmCat_VehiculosCon::frmCat_VehiculosCon()
    : CatalogListConsole(QStringLiteral("frmCat_VehiculosCon"), QStringLiteral("Vehiculos"),
                         QStringLiteral("• Vehiculos")) {
    onKey(lvData, Qt::Key_Insert, [this] { nuevo(); });
    buildLayout(nullptr, {QStringLiteral("CODIGO"), QStringLiteral("MARCA"), QStringLiteral("MODELO"),
                          QStringLiteral("PLACA")});
}

frmCat_VehiculosCon& frmCat_VehiculosCon::instance() {
    return uniqueWindow<frmCat_VehiculosCon>();
}

void frmCat_VehiculosCon::listar() {
    const int row = lvData->currentRow();
    lvData->clearRows();
    {
        DbScope scope;
        if (!scope)
            return;
        RowSet rows = scope.query(VehiculosCalls::Vehicles());
        for (; rows.ok() && !rows.eof(); rows.moveNext())
            lvData->addRow({rows.text(QStringLiteral("IDVEHICULO")), rows.text(QStringLiteral("MARCA")),
                            rows.text(QStringLiteral("MODELO")), rows.text(QStringLiteral("PLACA"))},
                           IntegerValue(rows.value(QStringLiteral("IDVEHICULO"))));
    }
    if (row >= 0 && row < lvData->rowCount())
        lvData->selectRow(row);
}

CatalogData& frmCat_VehiculosCon::dataWindow() {
    return frmCat_VehiculosData::instance();
}

void frmCat_VehiculosCon::handOver(qint64 code) {
    frmCat_VehiculosData::instance().setIdVehiculo(code);
}

} // namespace despachos
