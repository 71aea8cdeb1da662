#include "catalogs/frmCat_RutasData.h"

#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "core/Routines.h"
#include "core/RunContext.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace despachos {

frmCat_RutasData::frmCat_RutasData()
    : CatalogData(QStringLiteral("frmCat_RutasData"), QStringLiteral("Informacion General"),
                  SaveAnswer::ErrorMsg) {
    Ruta = new QLineEdit(this);
    Ruta->setObjectName(QStringLiteral("Ruta"));
    Ruta->setMaxLength(50);
    Detalle = new QPlainTextEdit(this);
    Detalle->setObjectName(QStringLiteral("Detalle"));
    Detalle->setTabChangesFocus(true);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Nombre:"), Ruta);
    fields->addRow(QStringLiteral("Ruta:"), Detalle);
    buildLayout(QString(), fields, false);
    setTabOrder(Ruta, Detalle);
    setTabOrder(Detalle, btActualizar);
    setTabOrder(btActualizar, btRegresar);
    setMinimumWidth(480);
}

frmCat_RutasData& frmCat_RutasData::instance() {
    return uniqueWindow<frmCat_RutasData>();
}

void frmCat_RutasData::clearForm() {
    Ruta->clear();
    Detalle->clear();
}

QWidget* frmCat_RutasData::firstField() {
    return Ruta;
}

void frmCat_RutasData::loadRecord() {
    if (!m_idRuta)
        return;
    DbScope scope;
    if (!scope)
        return;
    RowSet row = scope.query(RutasCalls::Route(*m_idRuta));
    if (!row.ok() || row.eof())
        return;
    Ruta->setText(row.text(QStringLiteral("RUTA")));
    Detalle->setPlainText(row.text(QStringLiteral("DETALLE")));
}

bool frmCat_RutasData::validar() {
    if (TrimSpaces(Ruta->text()).size() >= 3)
        return true;
    ShowError(QStringLiteral("Debe ingresar un nombre de ruta"));
    return false;
}

QString frmCat_RutasData::saveCommand() {
    return RutasCalls::SaveRoute(NewRecord, m_idRuta.value_or(0), Ruta->text(), Detalle->toPlainText(),
                                 runContext().UserCode);
}

} // namespace despachos
