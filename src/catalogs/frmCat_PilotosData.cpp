#include "catalogs/frmCat_PilotosData.h"

#include "catalogs/MaskedDateBox.h"
#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "core/Format.h"
#include "core/RunContext.h"
#include "widgets/DropDown.h"
#include "widgets/KeyFilters.h"
#include "widgets/Tag.h"
#include "widgets/WindowParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace despachos {

frmCat_PilotosData::frmCat_PilotosData()
    : CatalogData(QStringLiteral("frmCat_PilotosData"), QStringLiteral("Pilotos - Datos Generales"),
                  SaveAnswer::ErrorDesc,
                  QStringLiteral("REGISTRO INGRESADO EXITOSAMENTE, DESEA AGREGAR OTRO?")) {
    IdPiloto = ValueLabel(this, QStringLiteral("IdPiloto"));
    auto text = [this](const char* name, int length) {
        return textField(QLatin1String(name), length, KeyRule::UpperCase);
    };
    Nombre = text("Nombre", 100);
    Direccion = text("Direccion", 100);
    Telefonos = text("Telefonos", 100);
    Identificacion = text("Identificacion", 50);
    Nacimiento = new MaskedDateBox(this, QStringLiteral("Nacimiento"));
    Licencia = text("Licencia", 50);
    Vencimiento = new MaskedDateBox(this, QStringLiteral("Vencimiento"));
    Estado = new QCheckBox(this);
    Estado->setObjectName(QStringLiteral("Estado"));
    Cxc_Transaccion = new DropDown(this);
    Cxc_Transaccion->setObjectName(QStringLiteral("Cxc_Transaccion"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("CODIGO:"), IdPiloto);
    fields->addRow(QStringLiteral("NOMBRE:"), Nombre);
    fields->addRow(QStringLiteral("DIRECCION:"), Direccion);
    fields->addRow(QStringLiteral("TELEFONOS:"), Telefonos);
    fields->addRow(QStringLiteral("IDENTIDAD:"), Identificacion);
    fields->addRow(QStringLiteral("FECHA DE NACIMIENTO:"), Nacimiento);
    fields->addRow(QStringLiteral("LICENCIA:"), Licencia);
    fields->addRow(QStringLiteral("FECHA DE VENCIMIENTO:"), Vencimiento);
    fields->addRow(QStringLiteral("ACTIVO:"), Estado);
    fields->addRow(QStringLiteral("SERIE DE RECIBOS:"), Cxc_Transaccion);
    buildLayout(QStringLiteral("• Pilotos"), fields, true);

    chainTabOrder({Nombre, Direccion, Telefonos, Identificacion, Nacimiento, Licencia, Vencimiento, Estado,
                   Cxc_Transaccion, btActualizar, btRegresar});
    installFormNavigation(this);

    connect(Cxc_Transaccion, &QComboBox::currentIndexChanged, this,
            [this] { SetTag(Cxc_Transaccion, Cxc_Transaccion->currentKey()); });
    // Leaving the birth date for another field of the form checks it; leaving by "Salir" or
    // for another window does not.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old == Nacimiento && now && now != btRegresar && now != btActualizar && now->window() == this &&
            !checkDate(Nacimiento))
            QTimer::singleShot(0, Nacimiento, [this] { Nacimiento->setFocus(Qt::OtherFocusReason); });
    });
    setMinimumWidth(560);
}

frmCat_PilotosData& frmCat_PilotosData::instance() {
    return uniqueWindow<frmCat_PilotosData>();
}

void frmCat_PilotosData::setIdPiloto(qint64 code) {
    m_idPiloto = code;
    IdPiloto->setText(QString::number(code));
}

void frmCat_PilotosData::prepare() {
    Estado->setChecked(true);
    FillList(Cxc_Transaccion, QStringLiteral("Descripcion"), QStringLiteral("Codigo"),
             PilotosCalls::ReceiptSeries(), true, QString(), QString());
}

void frmCat_PilotosData::clearForm() {
    m_idPiloto.reset();
    IdPiloto->setText(QStringLiteral("Auto..."));
    for (QLineEdit* box : {Nombre, Direccion, Telefonos, Identificacion, Licencia})
        box->clear();
    Nacimiento->clearDate();
    Vencimiento->clearDate();
    clearAudit();
}

void frmCat_PilotosData::loadRecord() {
    if (!m_idPiloto)
        return;
    DbScope scope;
    if (!scope)
        return;
    RowSet row = scope.query(PilotosCalls::Driver(*m_idPiloto));
    if (!row.ok() || row.eof())
        return;
    Nombre->setText(row.text(QStringLiteral("Nombre")));
    Direccion->setText(row.text(QStringLiteral("Direccion")));
    Telefonos->setText(row.text(QStringLiteral("Telefonos")));
    Identificacion->setText(row.text(QStringLiteral("Identificacion")));
    Licencia->setText(row.text(QStringLiteral("Licencia")));
    Nacimiento->setDate(ParseDate(row.text(QStringLiteral("Nacimiento"))));
    Vencimiento->setDate(ParseDate(row.text(QStringLiteral("Vencimiento"))));
    Estado->setChecked(row.isNull(QStringLiteral("Estado")) ||
                       row.text(QStringLiteral("Estado")) == QLatin1String("A"));
    const QString series = row.text(QStringLiteral("Cxc_Transaccion"));
    if (!Cxc_Transaccion->setCurrentKey(series))
        Cxc_Transaccion->setCurrentIndex(-1);
    SetTag(Cxc_Transaccion, series);
    showAudit(row);
}

bool frmCat_PilotosData::checkDate(MaskedDateBox* box) {
    if (box->date().isValid())
        return true;
    ShowError(QStringLiteral("Ingrese una fecha válida"));
    box->setFocus(Qt::OtherFocusReason);
    return false;
}

bool frmCat_PilotosData::validar() {
    return checkTrimmedLength(Nombre, 5, QStringLiteral("INGRESE UN NOMBRE VALIDO")) &&
           checkTrimmedLength(Direccion, 5, QStringLiteral("INGRESE UNA DIRECCION VALIDA")) &&
           checkTrimmedLength(Identificacion, 5, QStringLiteral("INGRESE UNA IDENTIFICACION VALIDA")) &&
           checkTrimmedLength(Licencia, 5, QStringLiteral("INGRESE UNA LICENCIA VALIDA")) &&
           checkDate(Nacimiento) && checkDate(Vencimiento);
}

QString frmCat_PilotosData::saveCommand() {
    return PilotosCalls::SaveDriver(NewRecord, {.idPiloto = m_idPiloto.value_or(0),
                                                .nombre = Nombre->text(),
                                                .direccion = Direccion->text(),
                                                .telefonos = Telefonos->text(),
                                                .identificacion = Identificacion->text(),
                                                .nacimiento = Nacimiento->date(),
                                                .licencia = Licencia->text(),
                                                .vencimiento = Vencimiento->date(),
                                                .idUsuario = runContext().UserCode,
                                                .cxcTransaccion = Tag(Cxc_Transaccion),
                                                .activo = Estado->isChecked()});
}

} // namespace despachos

namespace despachos {

QWidget* frmCat_PilotosData::firstField() {
    return Nombre;
}

} // namespace despachos
