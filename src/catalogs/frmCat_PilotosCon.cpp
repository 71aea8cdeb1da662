#include "catalogs/frmCat_PilotosCon.h"

#include "catalogs/frmCat_PilotosData.h"
#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "core/Sql.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"

#include <QLineEdit>

namespace despachos {

frmCat_PilotosCon::frmCat_PilotosCon()
    : CatalogListConsole(QStringLiteral("frmCat_PilotosCon"), QStringLiteral("Pilotos"),
                         QStringLiteral("• Pilotos")) {
    tConsulta = new QLineEdit(this);
    tConsulta->setObjectName(QStringLiteral("tConsulta"));
    tConsulta->setMaxLength(100);
    installKeyRule(tConsulta, KeyRule::UpperCase);
    installSelectAllOnFocus(tConsulta);
    onKey(tConsulta, Qt::Key_Return, [this] { buscar(); });
    onKey(tConsulta, Qt::Key_Down, [this] {
        if (lvData->rowCount() > 0)
            lvData->setFocus(Qt::OtherFocusReason);
    });
    onKey(lvData, Qt::Key_Escape, [this] { tConsulta->setFocus(Qt::OtherFocusReason); });
    onKey(lvData, Qt::Key_Insert, [this] { nuevo(); });
    buildLayout(tConsulta, {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE")});
}

frmCat_PilotosCon& frmCat_PilotosCon::instance() {
    return uniqueWindow<frmCat_PilotosCon>();
}

void frmCat_PilotosCon::onOpening() {
    tConsulta->clear();
    tConsulta->setFocus(Qt::OtherFocusReason);
}

void frmCat_PilotosCon::buscar() {
    lvData->clearRows();
    DbScope scope;
    if (!scope)
        return;
    RowSet rows = scope.query(PilotosCalls::Drivers(tConsulta->text()));
    for (; rows.ok() && !rows.eof(); rows.moveNext())
        lvData->addRow({rows.text(QStringLiteral("IDPILOTO")), rows.text(QStringLiteral("NOMBRE"))},
                       IntegerValue(rows.value(QStringLiteral("IDPILOTO"))));
}

CatalogData& frmCat_PilotosCon::dataWindow() {
    return frmCat_PilotosData::instance();
}

void frmCat_PilotosCon::handOver(qint64 code) {
    frmCat_PilotosData::instance().setIdPiloto(code);
}

} // namespace despachos
