#include "catalogs/frmCat_VehiculosData.h"

#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "core/RunContext.h"
#include "widgets/ControlNames.h"
#include "widgets/KeyFilters.h"
#include "widgets/WindowParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

namespace despachos {

namespace {

const QString NoQuantity = QStringLiteral("0.00000");
const QString QuantityShown = QStringLiteral("##,##0.00000");

} // namespace

frmCat_VehiculosData::frmCat_VehiculosData()
    : CatalogData(QStringLiteral("frmCat_VehiculosData"), QStringLiteral("Informacion General"),
                  SaveAnswer::ErrorDesc,
                  QStringLiteral("REGISTRO INGRESADO EXITOSAMENTE, DESEA INGRESAR OTRO?"),
                  MessageIcon::Question) {
    IdVehiculo = ValueLabel(this, QStringLiteral("IdVehiculo"));
    auto text = [this](const char* name, int length, std::optional<KeyRule> rule) {
        return textField(QLatin1String(name), length, rule);
    };
    Marca = text("Marca", 50, KeyRule::UpperCase);
    Modelo = text("Modelo", 4, KeyRule::Digits);
    Chasis = text("Chasis", 50, KeyRule::UpperCase);
    Motor = text("Motor", 50, KeyRule::UpperCase);
    Capacidad = text("Capacidad", 20, KeyRule::DigitsSinglePoint);
    Peso = text("Peso", 20, std::nullopt);
    Placa = text("Placa", 50, KeyRule::UpperCase);
    Propietario = text("Propietario", 100, KeyRule::UpperCase);
    Capacidad->setAlignment(Qt::AlignRight);
    Peso->setAlignment(Qt::AlignRight);
    Estado = new QCheckBox(this);
    Estado->setObjectName(QStringLiteral("Estado"));

    auto withUnit = [this](QLineEdit* box, const QString& unit) {
        auto* row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(new QLabel(unit, this));
        return row;
    };
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("CODIGO:"), IdVehiculo);
    fields->addRow(QStringLiteral("MARCA:"), Marca);
    fields->addRow(QStringLiteral("MODELO:"), Modelo);
    fields->addRow(QStringLiteral("No. CHASIS:"), Chasis);
    fields->addRow(QStringLiteral("No. MOTOR:"), Motor);
    fields->addRow(Caption(this, QStringLiteral("CAPACIDAD:"), Capacidad),
                   withUnit(Capacidad, QStringLiteral("Metros Cúbicos")));
    fields->addRow(Caption(this, QStringLiteral("PESO:"), Peso),
                   withUnit(Peso, QStringLiteral("Kilogramos")));
    fields->addRow(QStringLiteral("PLACA:"), Placa);
    fields->addRow(QStringLiteral("PROPIETARIO:"), Propietario);
    fields->addRow(QStringLiteral("ACTIVO:"), Estado);
    buildLayout(QStringLiteral("• Vehiculos"), fields, true);

    chainTabOrder({Marca, Modelo, Chasis, Motor, Capacidad, Peso, Placa, Propietario, Estado, btActualizar,
                   btRegresar});
    installFormNavigation(this);
    setMinimumWidth(560);
}

frmCat_VehiculosData& frmCat_VehiculosData::instance() {
    return uniqueWindow<frmCat_VehiculosData>();
}

void frmCat_VehiculosData::setIdVehiculo(qint64 code) {
    m_idVehiculo = code;
    IdVehiculo->setText(QString::number(code));
}

void frmCat_VehiculosData::prepare() {
    Estado->setChecked(true);
}

void frmCat_VehiculosData::clearForm() {
    m_idVehiculo.reset();
    IdVehiculo->clear();
    for (QLineEdit* box : {Marca, Modelo, Chasis, Motor, Placa, Propietario})
        box->clear();
    Capacidad->setText(NoQuantity);
    Peso->setText(NoQuantity);
    clearAudit();
}

void frmCat_VehiculosData::loadRecord() {
    if (!m_idVehiculo)
        return;
    DbScope scope;
    if (!scope)
        return;
    RowSet row = scope.query(VehiculosCalls::Vehicle(*m_idVehiculo));
    if (!row.ok() || row.eof())
        return;
    Marca->setText(row.text(QStringLiteral("Marca")));
    Modelo->setText(row.text(QStringLiteral("Modelo")));
    Chasis->setText(row.text(QStringLiteral("Chasis")));
    Motor->setText(row.text(QStringLiteral("Motor")));
    Capacidad->setText(Format(ToNumber(row.value(QStringLiteral("Capacidad"))), QuantityShown));
    Peso->setText(Format(ToNumber(row.value(QStringLiteral("Peso"))), QuantityShown));
    Placa->setText(row.text(QStringLiteral("Placa")));
    Propietario->setText(row.text(QStringLiteral("Propietario")));
    Estado->setChecked(row.isNull(QStringLiteral("Estado")) ||
                       row.text(QStringLiteral("Estado")) == QLatin1String("A"));
    showAudit(row);
}

bool frmCat_VehiculosData::validar() {
    return checkTrimmedLength(Marca, 3, QStringLiteral("INGRESE UNA MARCA VALIDA")) &&
           checkTrimmedLength(Placa, 5, QStringLiteral("INGRESE UNA PLACA VALIDA"));
}

QString frmCat_VehiculosData::saveCommand() {
    return VehiculosCalls::SaveVehicle(NewRecord, {.idVehiculo = m_idVehiculo.value_or(0),
                                                   .marca = Marca->text(),
                                                   .modelo = ToNumber(Modelo->text()),
                                                   .chasis = Chasis->text(),
                                                   .motor = Motor->text(),
                                                   .capacidad = ToNumber(Capacidad->text()),
                                                   .peso = ToNumber(Peso->text()),
                                                   .placa = Placa->text(),
                                                   .propietario = Propietario->text(),
                                                   .idUsuario = runContext().UserCode,
                                                   .activo = Estado->isChecked()});
}

} // namespace despachos

namespace despachos {

QWidget* frmCat_VehiculosData::firstField() {
    return Marca;
}

} // namespace despachos
