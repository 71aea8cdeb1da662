/*
 * Marks one invoice of a trip as returned. setInvoice keeps the trip and invoice number for the
 * call. Each opening reloads the active return reasons and clears the remarks. grabar needs a
 * chosen reason and the user's Yes. It then sends ReturnInvoice through Settle, reading a lost
 * answer back through ReturnRecorded. After that it refreshes the liquidation's invoice list and
 * closes.
 */
#include "delivery/frmMov_RecepcionesRet.h"

#include "core/DespachosCalls.h"
#include "core/MotivosRetornoCalls.h"
#include "core/RunContext.h"
#include "core/UiSeam.h"
#include "delivery/Settlement.h"
#include "delivery/frmMov_RecepcionesData.h"
#include "widgets/DropDown.h"
#include "widgets/Tag.h"
#include "widgets/WindowParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace despachos {

namespace {
constexpr int MaxRemarks = 500;
}

frmMov_RecepcionesRet::frmMov_RecepcionesRet(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_RecepcionesRet"));
    setWindowTitle(QStringLiteral("Retorno de Despacho"));

    const InvoiceFormHead head = InvoiceHead(this);
    Serie = head.Serie;
    Numero = head.Numero;
    Cliente = head.Cliente;
    idMotivoRetorno = new DropDown(this);
    idMotivoRetorno->setObjectName(QStringLiteral("idMotivoRetorno"));
    Observaciones = NotesBox(this, QStringLiteral("Observaciones"), false);
    AddFormRow(head.fields, QStringLiteral("Motivo:"), idMotivoRetorno);
    AddFormRow(head.fields, QStringLiteral("Observaciones:"), Observaciones);

    btActualizar = CommandButton(this, QStringLiteral("btActualizar"), QStringLiteral("Grabar"));
    btRegresar = CommandButton(this, QStringLiteral("btRegresar"), QStringLiteral("Salir"));
    FormLayout(this, nullptr, head.fields, ButtonRow({btActualizar}, {btRegresar}));
    resize(560, 320);

    // The chosen reason's id is stored as the dropdown's tag, and grabar reads the reason back
    // through TagId.
    connect(idMotivoRetorno, &QComboBox::activated, this,
            [this] { SetTagId(idMotivoRetorno, idMotivoRetorno->currentId()); });
    // At most 500 characters, typed or pasted.
    connect(Observaciones, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = Observaciones->toPlainText();
        // For example, a paste that makes 520 characters keeps the first 500. setPlainText raises
        // textChanged again, but 500 passes this test, so the handler stops there.
        if (text.size() <= MaxRemarks)
            return;
        Observaciones->setPlainText(text.left(MaxRemarks));
        // setPlainText leaves the cursor at the start; moving it to the end lets typing continue
        // after the text.
        Observaciones->moveCursor(QTextCursor::End);
    });
    connect(btActualizar, &QPushButton::clicked, this, &frmMov_RecepcionesRet::grabar);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_RecepcionesRet& frmMov_RecepcionesRet::instance() {
    return uniqueWindow<frmMov_RecepcionesRet>();
}

void frmMov_RecepcionesRet::setInvoice(qint64 trip, const QString& serie, qint64 numero,
                                       const QString& cliente) {
    m_trip = trip;
    m_numero = numero;
    Serie->setText(serie);
    Numero->setText(QString::number(numero));
    Cliente->setText(cliente);
}

void frmMov_RecepcionesRet::onOpening() {
    // The reasons are reread on each opening, so reasons that have become inactive drop out; the
    // invoice from setInvoice stays.
    FillList(idMotivoRetorno, {.call = MotivosRetornoCalls::ActiveReasons(),
                               .shown = QStringLiteral("MotivoRetorno"),
                               .key = QStringLiteral("IdMotivoRetorno"),
                               .keys = ListKey::Id});
    Observaciones->clear();
    idMotivoRetorno->setFocus(Qt::OtherFocusReason);
}

void frmMov_RecepcionesRet::grabar() {
    const qint64 motivo = TagId(idMotivoRetorno);
    // A zero tag means no reason has been chosen.
    if (motivo == 0) {
        ShowError(QStringLiteral("Debe seleccionar un motivo de retorno"));
        return;
    }
    // Any answer other than Yes records nothing and leaves the window as it is.
    if (ui().message(
            QStringLiteral("Desea marcar la factura como no entregada, este proceso no tiene reversion"),
            QStringLiteral("Retornar?"), MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    // A return the database refused leaves the window open with what was chosen and typed; one
    // whose answer was lost is read back from the trip's liquidation.
    const QString serie = Serie->text();
    // Copied so the read-back checks the same trip and invoice that the command sent.
    const qint64 trip = m_trip;
    const qint64 numero = m_numero;
    if (!Settle(DespachosCalls::ReturnInvoice(serie, trip, numero, runContext().UserCode, motivo,
                                              Observaciones->toPlainText()),
                [&] { return ReturnRecorded(trip, serie, numero); }))
        return;
    // The liquidation window's list is reloaded so the returned invoice shows its new state before
    // this window closes.
    frmMov_RecepcionesData::instance().getDespachosDet();
    close();
}

} // namespace despachos
