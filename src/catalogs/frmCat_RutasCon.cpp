#include "catalogs/frmCat_RutasCon.h"

#include "catalogs/frmCat_RutasData.h"
#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "core/Format.h"
#include "core/Sql.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"
#include "widgets/WindowParts.h"

#include <QLineEdit>
#include <QPushButton>

namespace despachos {

frmCat_RutasCon::frmCat_RutasCon()
    : CatalogListConsole(QStringLiteral("frmCat_RutasCon"), QStringLiteral("Catalogo de Rutas"),
                         QStringLiteral("• Rutas")) {
    Consulta = new QLineEdit(this);
    Consulta->setObjectName(QStringLiteral("Consulta"));
    Consulta->setMaxLength(100);
    onKey(Consulta, Qt::Key_Return, [this] { listar(); });
    // The customers of a route are kept elsewhere.
    cDirecciones = CommandButton(this, QStringLiteral("cDirecciones"), QStringLiteral("Clientes"));
    cDirecciones->setEnabled(false);
    buildLayout(Consulta,
                {QStringLiteral("IdRuta"), QStringLiteral("Ruta"), QStringLiteral("Creada Por"),
                 QStringLiteral("Fecha"), QStringLiteral("Modificada Por"), QStringLiteral("Fecha")},
                {cDirecciones});
}

frmCat_RutasCon& frmCat_RutasCon::instance() {
    return uniqueWindow<frmCat_RutasCon>();
}

void frmCat_RutasCon::listar() {
    const QString time = QStringLiteral("dd-MMM-yyyy HH:MM:SS AMPM");
    lvData->clearRows();
    DbScope scope;
    if (!scope)
        return;
    RowSet rows = scope.query(RutasCalls::SearchRoutes(Consulta->text()));
    for (; rows.ok() && !rows.eof(); rows.moveNext())
        lvData->addRow({rows.text(QStringLiteral("IDRUTA")), rows.text(QStringLiteral("RUTA")),
                        rows.text(QStringLiteral("IDUSUARIOCREA")),
                        Format(rows.value(QStringLiteral("FECHACREA")), time),
                        rows.text(QStringLiteral("IDUSUARIOMODIFICA")),
                        Format(rows.value(QStringLiteral("FECHAMODIFICA")), time)},
                       IntegerValue(rows.value(QStringLiteral("IDRUTA"))));
}

CatalogData& frmCat_RutasCon::dataWindow() {
    return frmCat_RutasData::instance();
}

void frmCat_RutasCon::handOver(qint64 code) {
    frmCat_RutasData::instance().setIdRuta(code);
}

} // namespace despachos
