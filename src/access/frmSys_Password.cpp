/*
 * Password change form for the logged-in user. onOpening empties all three fields each time the
 * window opens. grabar checks that the new password differs from the current one and matches its
 * verification, asks the database to change it, and on success clears MustChangePassword and
 * closes. onClosing ends the program while MustChangePassword is still set.
 */
#include "access/frmSys_Password.h"

#include "core/DbGateway.h"
#include "core/DbScope.h"
#include "core/Routines.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/StartUp.h"
#include "core/SuiteCalls.h"
#include "core/UiSeam.h"
#include "widgets/KeyFilters.h"
#include "widgets/WindowParts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

namespace {

// A masked field limited to 20 characters that selects its text on focus.
QLineEdit* passwordBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    MakePasswordBox(box);
    box->setMaxLength(20);
    installSelectAllOnFocus(box);
    return box;
}

} // namespace

frmSys_Password::frmSys_Password(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmSys_Password"));
    setWindowTitle(QStringLiteral("Cambiar Clave"));

    cAnterior = passwordBox(this, QStringLiteral("cAnterior"));
    cActual = passwordBox(this, QStringLiteral("cActual"));
    cActual2 = passwordBox(this, QStringLiteral("cActual2"));
    btActualizar = CommandButton(this, QStringLiteral("btActualizar"), QStringLiteral("Grabar"));
    btRegresar = CommandButton(this, QStringLiteral("btRegresar"), QStringLiteral("Salir"));

    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->addRow(QStringLiteral("CLAVE ACTUAL:"), cAnterior);
    fields->addRow(QStringLiteral("NUEVA CLAVE:"), cActual);
    fields->addRow(QStringLiteral("VERIFICAR CLAVE:"), cActual2);

    QHBoxLayout* buttons = ButtonRow({}, {btActualizar, btRegresar});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(14);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    setTabOrder(cAnterior, cActual);
    setTabOrder(cActual, cActual2);
    setTabOrder(cActual2, btActualizar);
    setTabOrder(btActualizar, btRegresar);
    installFormNavigation(this);

    connect(btActualizar, &QPushButton::clicked, this, &frmSys_Password::grabar);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);

    setMinimumWidth(340);
    resize(360, sizeHint().height());
}

frmSys_Password& frmSys_Password::instance() {
    return uniqueWindow<frmSys_Password>();
}

void frmSys_Password::onOpening() {
    // Each opening starts empty: passwords typed the last time do not stay in a closed window.
    cAnterior->clear();
    cActual->clear();
    cActual2->clear();
    cAnterior->setFocus();
}

void frmSys_Password::grabar() {
    // Comparisons use trimmed texts, so "abc " and "abc" count as the same password.
    const QString current = TrimSpaces(cAnterior->text());
    const QString replacement = TrimSpaces(cActual->text());
    if (replacement == current) {
        ShowError(QStringLiteral("La clave no puede ser la misma que la actual"));
        return;
    }
    if (TrimSpaces(cActual2->text()) != replacement) {
        ui().message(QStringLiteral("LA NUEVA CLAVE NO CONCUERDA"), ProductTitle(), MessageIcon::None,
                     MessageButtons::Ok);
        return;
    }

    RunContext& context = runContext();
    bool changed = false;
    {
        DbScope scope;
        // A failed scope or query returns without any message, leaving the window open.
        if (!scope)
            return;
        RowSet rows =
            scope.query(UsuariosCalls::ChangePassword(context.UserCode, cAnterior->text(), replacement));
        if (!rows.ok())
            return;
        // No answer row counts as a refusal: nothing says the password was changed.
        changed = !rows.eof() && ToNumber(rows.value(QStringLiteral("ERROR"))) != 0;
    }
    if (!changed) {
        ShowError(QStringLiteral("CLAVE ACTUAL INVALIDA"));
        return;
    }
    // The flag must be cleared before close(), or onClosing would end the program.
    context.MustChangePassword = false;
    close();
}

bool frmSys_Password::onClosing() {
    // Both branches accept the close. The difference is that the program ends only while a forced
    // change is still pending.
    if (runContext().MustChangePassword) {
        ui().endProgram();
        return true;
    }
    return true;
}

} // namespace despachos
