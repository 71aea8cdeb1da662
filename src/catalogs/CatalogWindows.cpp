#include "catalogs/CatalogWindows.h"

#include "core/DbScope.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "core/Sql.h"
#include "widgets/KeyFilters.h"
#include "widgets/WindowParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

using namespace Qt::StringLiterals;

bool NewRecord = false;

QString InactivateInsteadTip() {
    return QStringLiteral("Los registros no se eliminan: desmarque \"Activo\" para inactivarlos.");
}

namespace {

const QString AuditTime = QStringLiteral("dd-MMM-yyyy HH:MM:SS AMPM");

QString auditUser(const RowSet& row, const QString& column) {
    const QString user = row.text(column);
    return row.isNull(column) || user.isEmpty() ? QStringLiteral("N/A") : user;
}

QString auditTime(const RowSet& row, const QString& column) {
    return row.isNull(column) ? QString() : Format(row.value(column), AuditTime);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Data window

CatalogData::CatalogData(const QString& name, const QString& title, SaveAnswer answer,
                         const QString& anotherQuestion, MessageIcon questionIcon)
    : m_answer(answer), m_anotherQuestion(anotherQuestion), m_questionIcon(questionIcon) {
    setObjectName(name);
    setWindowTitle(title);
    btActualizar = CommandButton(this, QStringLiteral("btActualizar"), QStringLiteral("Grabar"));
    btRegresar = CommandButton(this, QStringLiteral("btRegresar"), QStringLiteral("Salir"));
    IdUsuarioCrea = ValueLabel(this, QStringLiteral("IdUsuarioCrea"));
    FechaCrea = ValueLabel(this, QStringLiteral("FechaCrea"));
    IdUsuarioModifica = ValueLabel(this, QStringLiteral("IdUsuarioModifica"));
    FechaModifica = ValueLabel(this, QStringLiteral("FechaModifica"));
    connect(btActualizar, &QPushButton::clicked, this, &CatalogData::grabar);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);
}

void CatalogData::buildLayout(const QString& banner, QLayout* fields, bool withAudit) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 14);
    layout->setSpacing(14);
    if (!banner.isEmpty())
        layout->addWidget(Banner(this, banner));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(18, banner.isEmpty() ? 14 : 0, 18, 0);
    body->setSpacing(14);
    body->addLayout(fields);
    if (withAudit) {
        auto* audit = new QGroupBox(QStringLiteral("Informacion de Auditoria"), this);
        audit->setObjectName(QStringLiteral("Auditoria"));
        auto* grid = new QGridLayout(audit);
        grid->addWidget(new QLabel(QStringLiteral("Generado Por:"), audit), 0, 0);
        grid->addWidget(IdUsuarioCrea, 0, 1);
        grid->addWidget(FechaCrea, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("Ultima Modificación:"), audit), 1, 0);
        grid->addWidget(IdUsuarioModifica, 1, 1);
        grid->addWidget(FechaModifica, 1, 2);
        body->addWidget(audit);
    } else {
        for (QLabel* label : {IdUsuarioCrea, FechaCrea, IdUsuarioModifica, FechaModifica})
            label->hide();
    }
    body->addLayout(ButtonRow({}, {btActualizar, btRegresar}));
    layout->addLayout(body);
}

QLineEdit* CatalogData::textField(const QString& name, int length, std::optional<KeyRule> rule) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setMaxLength(length);
    if (rule)
        installKeyRule(box, *rule);
    installSelectAllOnFocus(box);
    return box;
}

void CatalogData::chainTabOrder(const QList<QWidget*>& widgets) {
    for (qsizetype i = 1; i < widgets.size(); ++i)
        setTabOrder(widgets.at(i - 1), widgets.at(i));
}

bool CatalogData::checkTrimmedLength(QLineEdit* box, int minimum, const QString& message) {
    if (TrimSpaces(box->text()).size() > minimum)
        return true;
    ui().message(message, QStringLiteral("ERROR"), MessageIcon::Information, MessageButtons::Ok);
    box->setFocus(Qt::OtherFocusReason);
    return false;
}

void CatalogData::showAudit(const RowSet& row) {
    IdUsuarioCrea->setText(auditUser(row, QStringLiteral("IdUsuarioCrea")));
    FechaCrea->setText(auditTime(row, QStringLiteral("FechaCrea")));
    IdUsuarioModifica->setText(auditUser(row, QStringLiteral("IdUsuarioModifica")));
    FechaModifica->setText(auditTime(row, QStringLiteral("FechaModifica")));
}

void CatalogData::clearAudit() {
    for (QLabel* label : {IdUsuarioCrea, FechaCrea, IdUsuarioModifica, FechaModifica})
        label->clear();
}

void CatalogData::onOpening() {
    prepare();
    clearAudit();
    if (NewRecord)
        clearForm();
    // A record opened for editing is typed into at once, as a new one is.
    firstField()->setFocus(Qt::OtherFocusReason);
}

void CatalogData::onActivated() {
    if (!NewRecord)
        loadRecord();
}

void CatalogData::grabar() {
    if (!validar())
        return;
    const QString command = saveCommand();
    QString failure;
    {
        DbScope scope;
        if (!scope)
            return;
        RowSet rows = scope.query(command);
        if (!rows.ok())
            return;
        switch (m_answer) {
        case SaveAnswer::ErrorText:
            failure = rows.eof() ? QString() : rows.text(QStringLiteral("Error"));
            break;
        case SaveAnswer::ErrorDesc:
        case SaveAnswer::ErrorMsg:
            if (!rows.eof() && ToNumber(rows.value(QStringLiteral("ERROR"))) != 0) {
                failure = rows.text(m_answer == SaveAnswer::ErrorDesc ? QStringLiteral("ERRDESC")
                                                                      : QStringLiteral("ERRMSG"));
                // A refusal must never read as a save, even without its text.
                if (failure.isEmpty())
                    failure = QStringLiteral("ERROR");
            }
            break;
        }
    }
    if (!failure.isEmpty()) {
        if (m_answer == SaveAnswer::ErrorText)
            ShowError(failure);
        else
            ui().message(failure, QStringLiteral("ERROR"), MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    afterSave();
    if (NewRecord && !m_anotherQuestion.isEmpty() &&
        ui().message(m_anotherQuestion, QStringLiteral("AGREGAR?"), m_questionIcon, MessageButtons::YesNo) ==
            MessageAnswer::Yes) {
        clearForm();
        firstField()->setFocus(Qt::OtherFocusReason);
        return;
    }
    close();
}

// ---------------------------------------------------------------------------------------------
// Editor as a table of fields

CatalogEditor::CatalogEditor(const QString& name, const QString& title, SaveAnswer answer,
                             QList<CatalogField> fields, CatalogEditorCalls calls)
    : CatalogData(name, title, answer), m_fields(std::move(fields)), m_calls(std::move(calls)) {
    auto* form = new QFormLayout;
    QList<QWidget*> tabOrder;
    for (const CatalogField& field : m_fields) {
        QWidget* control = nullptr;
        switch (field.control) {
        case CatalogField::Control::Code:
            m_code = ValueLabel(this, field.name);
            control = m_code;
            break;
        case CatalogField::Control::Text:
            control = textField(field.name, field.length, field.keyRule);
            tabOrder.append(control);
            break;
        case CatalogField::Control::Check:
            control = new QCheckBox(this);
            control->setObjectName(field.name);
            tabOrder.append(control);
            break;
        }
        m_controls.append(control);
        form->addRow(field.caption, control);
    }
    buildLayout(QString(), form, true);
    chainTabOrder(tabOrder + QList<QWidget*>{btActualizar, btRegresar});
    setMinimumWidth(460);
}

void CatalogEditor::setCode(qint64 code) {
    m_codeValue = code;
    m_code->setText(QString::number(code));
}

void CatalogEditor::clearForm() {
    for (QWidget* control : std::as_const(m_controls)) {
        if (auto* label = qobject_cast<QLabel*>(control))
            label->clear();
        else if (auto* box = qobject_cast<QLineEdit*>(control))
            box->clear();
        else if (auto* check = qobject_cast<QCheckBox*>(control))
            check->setChecked(false);
    }
    m_codeValue.reset();
    clearAudit();
}

QWidget* CatalogEditor::firstField() {
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).control != CatalogField::Control::Code)
            return m_controls.at(i);
    }
    return btActualizar;
}

void CatalogEditor::loadRecord() {
    if (!m_codeValue)
        return;
    DbScope scope;
    if (!scope)
        return;
    RowSet row = scope.query(m_calls.record(*m_codeValue));
    if (!row.ok() || row.eof())
        return;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const QString& column = m_fields.at(i).name;
        if (auto* box = qobject_cast<QLineEdit*>(m_controls.at(i)))
            box->setText(row.text(column));
        else if (auto* check = qobject_cast<QCheckBox*>(m_controls.at(i)))
            check->setChecked(row.text(column) == QLatin1String("A"));
    }
    showAudit(row);
}

bool CatalogEditor::validar() {
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const CatalogField& field = m_fields.at(i);
        auto* box = qobject_cast<QLineEdit*>(m_controls.at(i));
        if (box && !field.required.isEmpty() && box->text().size() <= 3) {
            ShowError(field.required);
            return false;
        }
    }
    return true;
}

QString CatalogEditor::saveCommand() {
    QVariantHash values;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (auto* box = qobject_cast<QLineEdit*>(m_controls.at(i)))
            values.insert(m_fields.at(i).name, box->text());
        else if (auto* check = qobject_cast<QCheckBox*>(m_controls.at(i)))
            values.insert(m_fields.at(i).name, check->isChecked());
    }
    return m_calls.save(NewRecord, m_codeValue.value_or(0), values);
}

// ---------------------------------------------------------------------------------------------
// Console

CatalogConsole::CatalogConsole(const QString& name, const QString& title, Body body, Listing listing,
                               QList<ConsoleColumn> columns, std::function<QString()> rowsCall,
                               CatalogRecord record)
    : Console(name, title, body, listing, std::move(columns), std::move(rowsCall)),
      m_record(std::move(record)) {
    openRowsWith([this] { modificar(); });
    if (body == Body::List)
        setMinimumSize(520, 420);
    else
        setMinimumSize(480, 380);
}

void CatalogConsole::addRecordButtons(const QList<ConsoleButton>& extra) {
    QList<ConsoleButton> leading{{u"Nuevo"_s, u"cNuevo"_s, [this] { nuevo(); }},
                                 {u"Modificar"_s, u"cModificar"_s, [this] { modificar(); }},
                                 {u"Eliminar"_s, u"cEliminar"_s, {}, InactivateInsteadTip()}};
    addButtons(leading + extra, {exitButton()});
}

void CatalogConsole::addRecordToolbar(const QList<ToolbarTool>& extra) {
    QList<ToolbarTool> tools{{u"Nuevo"_s, u"N"_s, {}, [this] { nuevo(); }},
                             {u"Modificar"_s, u"M"_s, {}, [this] { modificar(); }},
                             {u"Eliminar"_s, u"E"_s, InactivateInsteadTip(), {}}};
    addToolbar(u"Toolbar1"_s,
               tools + extra + QList<ToolbarTool>{{u"Salir"_s, u"S"_s, {}, [this] { close(); }}});
}

void CatalogConsole::nuevo() {
    NewRecord = true;
    openChild(&m_record.window());
}

void CatalogConsole::modificar() {
    // A row listed without a whole-number code has no record to change.
    const std::optional<qint64> code = selectedId();
    if (!code)
        return;
    m_record.handOver(*code);
    NewRecord = false;
    openChild(&m_record.window());
}

} // namespace despachos
