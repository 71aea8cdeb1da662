#include "catalogs/frmCat_CDData.h"

#include "catalogs/frmCat_CDCon.h"
#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "widgets/WindowParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace despachos {

frmCat_CDData::frmCat_CDData()
    : CatalogData(QStringLiteral("frmCat_CDData"), QStringLiteral("Centro de Despacho"),
                  SaveAnswer::ErrorText) {
    idCD = ValueLabel(this, QStringLiteral("idCD"));
    CentroDespacho = new QLineEdit(this);
    CentroDespacho->setObjectName(QStringLiteral("CentroDespacho"));
    CentroDespacho->setMaxLength(100);
    Estado = new QCheckBox(this);
    Estado->setObjectName(QStringLiteral("Estado"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Codigo:"), idCD);
    fields->addRow(QStringLiteral("Nombre:"), CentroDespacho);
    fields->addRow(QStringLiteral("Activo:"), Estado);
    buildLayout(QString(), fields, true);
    setTabOrder(CentroDespacho, Estado);
    setTabOrder(Estado, btActualizar);
    setTabOrder(btActualizar, btRegresar);
    setMinimumWidth(460);
}

frmCat_CDData& frmCat_CDData::instance() {
    return uniqueWindow<frmCat_CDData>();
}

void frmCat_CDData::setIdCD(const QString& code) {
    idCD->setText(code);
}

void frmCat_CDData::clearForm() {
    idCD->clear();
    CentroDespacho->clear();
    Estado->setChecked(false);
    clearAudit();
}

QWidget* frmCat_CDData::firstField() {
    return CentroDespacho;
}

void frmCat_CDData::loadRecord() {
    const std::optional<qint64> id = WholeNumber(idCD->text());
    if (!id)
        return;
    DbScope scope;
    if (!scope)
        return;
    RowSet row = scope.query(DespachosCDCalls::Centre(*id));
    if (!row.ok() || row.eof())
        return;
    CentroDespacho->setText(row.text(QStringLiteral("CentroDespacho")));
    Estado->setChecked(row.text(QStringLiteral("Estado")) == QLatin1String("A"));
    showAudit(row);
}

bool frmCat_CDData::validar() {
    if (CentroDespacho->text().size() > 3)
        return true;
    ShowError(QStringLiteral("El Nombre es Obligatorio"));
    return false;
}

QString frmCat_CDData::saveCommand() {
    return DespachosCDCalls::SaveCentre(NewRecord, WholeNumber(idCD->text()).value_or(0),
                                        CentroDespacho->text(), Estado->isChecked(), runContext().UserCode);
}

void frmCat_CDData::afterSave() {
    frmCat_CDCon::instance().getCDData();
}

} // namespace despachos
