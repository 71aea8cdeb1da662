/*
 * A line edit that never sets its own key. consultar sends the lookup dialog a "TAG" request that
 * names this box as its target, and the dialog writes the key into the Tag and the name into the
 * text, where key() reads it back.
 */
#include "lookups/LookupBox.h"

#include "lookups/zConsultas.h"
#include "widgets/Tag.h"

#include <QKeyEvent>
#include <QPalette>

namespace despachos {

namespace {
const QColor LookupBackground(255, 192, 128);
} // namespace

LookupBox::LookupBox(QWidget* parent, const QString& name, LookupCode code, Typing typing)
    : QLineEdit(parent), m_code(code), m_typing(typing) {
    setObjectName(name);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, LookupBackground);
    setPalette(colours);
    // Read-only blocks typing, pasting and deleting, but key events still arrive, so F1 can open
    // the dialog.
    setReadOnly(typing == PickOnly);
}

qint64 LookupBox::key() const {
    return TagId(this);
}

void LookupBox::clearChoice() {
    clear();
    // The Tag is emptied too, so key() stops returning the old choice.
    SetTag(this, QString());
}

void LookupBox::consultar() {
    // Only a top-level AppWindow can act as the caller; under any other window nothing opens.
    auto* caller = qobject_cast<AppWindow*>(window());
    if (!caller)
        return;
    zConsultas::Consultar({m_code, QStringLiteral("TAG"), caller, this});
}

void LookupBox::keyPressEvent(QKeyEvent* event) {
    if (m_typing == Typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Enter and Esc have been taken by the form before they get here; every key but F1 is
    // dropped.
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat())
        consultar();
    // Accepting the event keeps the dropped keys from reaching the parent widgets.
    event->accept();
}

void LookupBox::keyReleaseEvent(QKeyEvent* event) {
    if (m_typing == Typed && event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        consultar();
        event->accept();
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void LookupBox::mouseDoubleClickEvent(QMouseEvent* event) {
    consultar();
    event->accept();
}

} // namespace despachos
