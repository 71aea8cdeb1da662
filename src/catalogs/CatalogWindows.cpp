/*
 * Implements the data window and the console that every catalogue shares, with the flag NewRecord
 * linking them. A console sets NewRecord and, for a change, hands the code over before it opens
 * its data window. On opening, the window runs prepare, empties the audit labels and clears the
 * form for a new record; on activation it loads the handed-over record. "Grabar" runs the
 * subclass's checks and command, reads the database's answer by SaveAnswer, and then either stays
 * open on a failure, clears the form for another record, or closes.
 */
#include "catalogs/CatalogWindows.h"

#include "core/DbScope.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "widgets/WindowParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

using namespace Qt::StringLiterals;

// Read by onOpening, onActivated and grabar, so it must be set before the console's openChild.
bool NewRecord = false;

QString InactivateInsteadTip() {
    return QStringLiteral("Los registros no se eliminan: desmarque \"Activo\" para inactivarlos.");
}

namespace {

const QString AuditTime = QStringLiteral("dd-MMM-yyyy HH:MM:SS AMPM");

QString auditUser(const RowSet& row, const QString& column) {
    const QString user = row.text(column);
    // A null user or an empty one both show as "N/A".
    return row.isNull(column) || user.isEmpty() ? QStringLiteral("N/A") : user;
}

QString auditTime(const RowSet& row, const QString& column) {
    // A null time shows nothing rather than a formatted empty value.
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
    // Both buttons are wired here, so a subclass only lays them out through buildLayout.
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
    // The body has a 14-pixel top margin only when there is no banner; otherwise it sits directly
    // under the banner.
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
        // These labels were created as children of the window in the constructor; with no audit
        // panel they sit in no layout and are hidden.
        for (QLabel* label : {IdUsuarioCrea, FechaCrea, IdUsuarioModifica, FechaModifica})
            label->hide();
    }
    body->addLayout(ButtonRow({}, {btActualizar, btRegresar}));
    layout->addLayout(body);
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
    // prepare comes first so that drop-down lists are filled before clearForm sets them. The audit
    // labels are then emptied so no earlier record's audit shows.
    prepare();
    clearAudit();
    if (NewRecord)
        clearForm();
    // A record opened for editing is typed into at once, as a new one is.
    firstField()->setFocus(Qt::OtherFocusReason);
}

void CatalogData::onActivated() {
    // A record being changed is read here; a new one was cleared in onOpening instead.
    if (!NewRecord)
        loadRecord();
}

void CatalogData::grabar() {
    if (!validar())
        return;
    const QString command = saveCommand();
    QString failure;
    {
        // If the connection or the query fails, grabar returns with nothing more done: no message
        // of its own, no afterSave, and the window stays open.
        DbScope scope;
        if (!scope)
            return;
        RowSet rows = scope.query(command);
        if (!rows.ok())
            return;
        switch (m_answer) {
        case SaveAnswer::ErrorText:
            // With ErrorText, no row at all or an empty Error column both mean the save was done.
            failure = rows.eof() ? QString() : rows.text(QStringLiteral("Error"));
            break;
        case SaveAnswer::ErrorDesc:
        case SaveAnswer::ErrorMsg:
            // With ErrorDesc or ErrorMsg, for example ERROR 3 with an empty ERRDESC, the failure
            // becomes "ERROR" and is shown.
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
    // On a failure the window stays open with the form as typed, so the user can correct it.
    if (!failure.isEmpty()) {
        if (m_answer == SaveAnswer::ErrorText)
            ShowError(failure);
        else
            ui().message(failure, QStringLiteral("ERROR"), MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    afterSave();
    // The question is asked only for a new record and only when one was given; "Yes" clears the
    // form and focuses its first field, anything else closes the window.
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
// Console

CatalogConsole::CatalogConsole(const QString& name, const QString& title, Body body, Listing listing,
                               QList<ConsoleColumn> columns, std::function<QString()> rowsCall,
                               CatalogRecord record)
    : Console(name, title, body, listing, std::move(columns), std::move(rowsCall)),
      m_record(std::move(record)) {
    // Enter and a double click on a row act as "Modificar".
    openRowsWith([this] { modificar(); });
    if (body == Body::List)
        setMinimumSize(520, 420);
    else
        setMinimumSize(480, 380);
}

void CatalogConsole::addRecordButtons(const QList<ConsoleButton>& extra) {
    QList<ConsoleButton> leading{
        {.caption = u"Nuevo"_s, .name = u"cNuevo"_s, .action = [this] { nuevo(); }},
        {.caption = u"Modificar"_s, .name = u"cModificar"_s, .action = [this] { modificar(); }},
        {.caption = u"Eliminar"_s, .name = u"cEliminar"_s, .tip = InactivateInsteadTip()}};
    // "Eliminar" has only its tooltip and no action; the console's own buttons follow it, and the
    // exit button comes last.
    addButtons(leading + extra, {exitButton()});
}

void CatalogConsole::addRecordToolbar(const QList<ToolbarTool>& extra) {
    QList<ToolbarTool> tools{{u"Nuevo"_s, u"N"_s, {}, [this] { nuevo(); }},
                             {u"Modificar"_s, u"M"_s, {}, [this] { modificar(); }},
                             {u"Eliminar"_s, u"E"_s, InactivateInsteadTip(), {}}};
    // "Salir" is appended after the console's own tools, so it is always last on the toolbar.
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
    // The code is handed over before the window opens, so loadRecord on activation reads this
    // record.
    m_record.handOver(*code);
    NewRecord = false;
    openChild(&m_record.window());
}

} // namespace despachos
