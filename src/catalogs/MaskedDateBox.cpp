/*
 * A line edit with two states. While editing, it holds the input mask with text such as
 * "__-__-____". Away from the focus, a valid date loses the mask and shows as "dd-MMM-yyyy".
 * m_typed keeps the masked text, so date() and a new focus can recover it from the formatted
 * display.
 */
#include "catalogs/MaskedDateBox.h"

#include "core/Format.h"

namespace despachos {

namespace {

const QString Mask = QStringLiteral("99-99-9999;_");
const QString Empty = QStringLiteral("__-__-____");

} // namespace

MaskedDateBox::MaskedDateBox(QWidget* parent, const QString& name) : QLineEdit(parent) {
    setObjectName(name);
    clearDate();
}

QDate MaskedDateBox::date() const {
    // Without a mask the box shows "dd-MMM-yyyy", which this parse would reject, so it reads the
    // saved masked text.
    const QString typed = inputMask().isEmpty() ? m_typed : displayText();
    return QDate::fromString(typed, QStringLiteral("dd-MM-yyyy"));
}

void MaskedDateBox::setDate(const QDate& date) {
    showMasked(date.isValid() ? date.toString(QStringLiteral("dd-MM-yyyy")) : Empty);
    // A date set while the box has the focus stays masked until the focus leaves.
    if (!hasFocus())
        showDisplay();
}

void MaskedDateBox::clearDate() {
    showMasked(Empty);
}

void MaskedDateBox::showMasked(const QString& typed) {
    setInputMask(Mask);
    setText(typed);
    m_typed = displayText();
}

void MaskedDateBox::showDisplay() {
    m_typed = displayText();
    const QDate typed = QDate::fromString(m_typed, QStringLiteral("dd-MM-yyyy"));
    // An invalid or incomplete date keeps its mask and its text as typed.
    if (!typed.isValid())
        return;
    setInputMask(QString());
    setText(Format(typed, QStringLiteral("dd-MMM-yyyy")));
}

void MaskedDateBox::focusInEvent(QFocusEvent* event) {
    if (inputMask().isEmpty())
        showMasked(m_typed);
    QLineEdit::focusInEvent(event);
    selectAll();
}

void MaskedDateBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    showDisplay();
}

} // namespace despachos
