#include "catalogs/frmCat_MotivosRetornoData.h"

#include "catalogs/frmCat_MotivosRetornoCon.h"
#include "core/DbScope.h"
#include "core/MotivosRetornoCalls.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "widgets/WindowParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace despachos {

frmCat_MotivosRetornoData::frmCat_MotivosRetornoData()
    : CatalogData(QStringLiteral("frmCat_MotivosRetornoData"), QStringLiteral("Motivos de Retorno"),
                  SaveAnswer::ErrorText) {
    idMotivoRetorno = ValueLabel(this, QStringLiteral("idMotivoRetorno"));
    MotivoRetorno = new QLineEdit(this);
    MotivoRetorno->setObjectName(QStringLiteral("MotivoRetorno"));
    MotivoRetorno->setMaxLength(100);
    Estado = new QCheckBox(this);
    Estado->setObjectName(QStringLiteral("Estado"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Codigo:"), idMotivoRetorno);
    fields->addRow(QStringLiteral("Motivo:"), MotivoRetorno);
    fields->addRow(QStringLiteral("Activo:"), Estado);
    buildLayout(QString(), fields, true);
    setTabOrder(MotivoRetorno, Estado);
    setTabOrder(Estado, btActualizar);
    setTabOrder(btActualizar, btRegresar);
    setMinimumWidth(460);
}

frmCat_MotivosRetornoData& frmCat_MotivosRetornoData::instance() {
    return uniqueWindow<frmCat_MotivosRetornoData>();
}

void frmCat_MotivosRetornoData::setIdMotivoRetorno(const QString& code) {
    idMotivoRetorno->setText(code);
}

void frmCat_MotivosRetornoData::clearForm() {
    idMotivoRetorno->clear();
    MotivoRetorno->clear();
    Estado->setChecked(false);
    clearAudit();
}

void frmCat_MotivosRetornoData::loadRecord() {
    const std::optional<qint64> id = WholeNumber(idMotivoRetorno->text());
    if (!id)
        return;
    DbScope scope;
    if (!scope)
        return;
    RowSet row = scope.query(MotivosRetornoCalls::Reason(*id));
    if (!row.ok() || row.eof())
        return;
    MotivoRetorno->setText(row.text(QStringLiteral("MotivoRetorno")));
    Estado->setChecked(row.text(QStringLiteral("Estado")) == QLatin1String("A"));
    showAudit(row);
}

bool frmCat_MotivosRetornoData::validar() {
    if (MotivoRetorno->text().size() > 3)
        return true;
    ShowError(QStringLiteral("El motivo es Obligatorio"));
    return false;
}

QString frmCat_MotivosRetornoData::saveCommand() {
    return MotivosRetornoCalls::SaveReason(NewRecord, WholeNumber(idMotivoRetorno->text()).value_or(0),
                                           MotivoRetorno->text(), Estado->isChecked(), runContext().UserCode);
}

void frmCat_MotivosRetornoData::afterSave() {
    frmCat_MotivosRetornoCon::instance().getMotivosRData();
}

QWidget* frmCat_MotivosRetornoData::firstField() {
    return MotivoRetorno;
}

} // namespace despachos
