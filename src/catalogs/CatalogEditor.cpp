/*
 * A catalog editing window built from a list of CatalogField descriptions. The constructor makes
 * one control per field, and m_controls stays index-aligned with m_fields; every loop below pairs
 * m_fields.at(i) with m_controls.at(i). prepare fills the check boxes and drop-down lists,
 * clearForm empties the form and forgets the code, and setCode followed by loadRecord reads one
 * record through m_calls.record and shows it. validar checks minimum lengths and then dates.
 * saveCommand collects every non-code value by field name and hands it to m_calls.save.
 */
#include "catalogs/CatalogEditor.h"

#include "catalogs/MaskedDateBox.h"
#include "core/DbScope.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "widgets/ControlNames.h"
#include "widgets/DropDown.h"
#include "widgets/KeyFilters.h"
#include "widgets/Tag.h"
#include "widgets/WindowParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace despachos {

using Control = CatalogField::Control;

namespace {

// This is the stored text for a ticked box. A field's cleared value equal to it starts the box
// ticked.
const QString Checked = QStringLiteral("A");
const QString InvalidDate = QStringLiteral("Ingrese una fecha válida");

} // namespace

CatalogEditor::CatalogEditor(Window window, QList<CatalogField> fields, CatalogEditorCalls calls)
    : CatalogData(window.name, window.title, window.answer, window.anotherQuestion, window.questionIcon),
      m_window(std::move(window)), m_fields(std::move(fields)), m_calls(std::move(calls)) {
    auto* form = new QFormLayout;
    QList<QWidget*> tabOrder;
    for (const CatalogField& field : std::as_const(m_fields)) {
        QWidget* control = makeControl(field);
        m_controls.append(control);
        addRow(form, field, control);
        // Code fields are read-only labels, so they are left out of the tab chain.
        if (field.control != Control::Code)
            tabOrder.append(control);
    }
    buildLayout(m_window.banner, form, m_window.audit);
    tabOrder << btActualizar << btRegresar;
    // Consecutive pairs are chained. With fields f1 and f2, the order becomes f1, f2,
    // btActualizar, btRegresar.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
    if (m_window.formNavigation)
        installFormNavigation(this);
    setMinimumWidth(m_window.minimumWidth);
}

QLineEdit* CatalogEditor::makeTextBox(const CatalogField& field) {
    auto* box = new QLineEdit(this);
    box->setObjectName(field.name);
    // The box's maximum length comes from the field description.
    box->setMaxLength(field.length);
    if (field.keyRule)
        installKeyRule(box, *field.keyRule);
    if (m_window.selectOnFocus)
        installSelectAllOnFocus(box);
    return box;
}

QWidget* CatalogEditor::makeControl(const CatalogField& field) {
    switch (field.control) {
    case Control::Code:
        return ValueLabel(this, field.name);
    case Control::Text:
        return makeTextBox(field);
    case Control::Number: {
        QLineEdit* box = makeTextBox(field);
        box->setAlignment(Qt::AlignRight);
        return box;
    }
    case Control::Lines: {
        auto* box = new QPlainTextEdit(this);
        box->setObjectName(field.name);
        // Tab moves to the next control instead of typing a tab character into the text.
        box->setTabChangesFocus(true);
        return box;
    }
    case Control::Date: {
        auto* box = new MaskedDateBox(this, field.name);
        // Only dates marked checkedOnLeaving are watched by eventFilter. The others are checked
        // only by validar.
        if (field.checkedOnLeaving)
            box->installEventFilter(this);
        return box;
    }
    case Control::Check: {
        auto* check = new QCheckBox(this);
        check->setObjectName(field.name);
        return check;
    }
    case Control::Choice: {
        auto* list = new DropDown(this);
        list->setObjectName(field.name);
        connect(list, &QComboBox::currentIndexChanged, this,
                [list, ids = field.choices && field.choices->type == ListKey::Id] {
                    if (ids)
                        SetTagId(list, list->currentId());
                    else
                        SetTag(list, list->currentKey());
                });
        return list;
    }
    }
    // This is reached only for a control value the switch does not name.
    return nullptr;
}

void CatalogEditor::addRow(QFormLayout* form, const CatalogField& field, QWidget* control) {
    if (field.unit.isEmpty()) {
        form->addRow(field.caption, control);
        return;
    }
    // The caption names the box, not the row that holds the box and its unit.
    auto* row = new QHBoxLayout;
    row->addWidget(control);
    row->addWidget(new QLabel(field.unit, this));
    form->addRow(Caption(this, field.caption, control), row);
}

// The code is kept for loadRecord and saveCommand. It is also written into every Code label, since
// setCode's loop does not stop at the first one.
void CatalogEditor::setCode(qint64 code) {
    m_codeValue = code;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).control == Control::Code)
            static_cast<QLabel*>(m_controls.at(i))->setText(QString::number(code));
    }
}

// prepare sets check boxes to their cleared state and refills every list that has choices from its
// call. Each fill adds a blank entry that carries no key.
void CatalogEditor::prepare() {
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const CatalogField& field = m_fields.at(i);
        if (auto* check = qobject_cast<QCheckBox*>(m_controls.at(i)))
            check->setChecked(field.cleared == Checked);
        else if (auto* list = qobject_cast<DropDown*>(m_controls.at(i)); list && field.choices)
            FillList(list, {.call = field.choices->call(),
                            .shown = field.choices->shown,
                            .key = field.choices->key,
                            .keys = field.choices->type,
                            .blank = ListFill::Blank::NoKey});
    }
}

// clearField does not touch check boxes or lists; prepare resets those. A Code label gets the
// field's cleared text.
void CatalogEditor::clearField(const CatalogField& field, QWidget* control) {
    if (auto* date = qobject_cast<MaskedDateBox*>(control))
        date->clearDate();
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(field.cleared);
    else if (auto* box = qobject_cast<QLineEdit*>(control))
        box->setText(field.cleared);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(control))
        lines->clear();
}

void CatalogEditor::clearForm() {
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        clearField(m_fields.at(i), m_controls.at(i));
    // Without a code, loadRecord does nothing and saveCommand passes 0.
    m_codeValue.reset();
    clearAudit();
}

QWidget* CatalogEditor::firstField() {
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).control != Control::Code)
            return m_controls.at(i);
    }
    // When every field is a Code field, the focus goes to the Actualizar button.
    return btActualizar;
}

void CatalogEditor::showField(const CatalogField& field, QWidget* control, const RowSet& row) {
    const QString text = row.text(field.name);
    switch (field.control) {
    case Control::Code:
        break;
    case Control::Text:
        static_cast<QLineEdit*>(control)->setText(text);
        break;
    case Control::Number:
        // The stored value is converted to a number and shown in the field's own format.
        static_cast<QLineEdit*>(control)->setText(Format(ToNumber(row.value(field.name)), field.format));
        break;
    case Control::Lines:
        static_cast<QPlainTextEdit*>(control)->setPlainText(text);
        break;
    case Control::Date:
        static_cast<MaskedDateBox*>(control)->setDate(ParseDate(text));
        break;
    case Control::Check:
        // A record without the value shows it as a new record would.
        static_cast<QCheckBox*>(control)->setChecked(row.isNull(field.name) ? field.cleared == Checked
                                                                            : text == Checked);
        break;
    case Control::Choice: {
        auto* list = static_cast<DropDown*>(control);
        // A key the list no longer offers is still shown, and kept by a save that leaves it.
        const QString column = field.choices ? field.choices->recordShown : QString();
        list->showStored(text, column.isEmpty() ? QString() : row.text(column));
        SetTag(list, text);
        break;
    }
    }
}

// A missing code, a failed connection, a failed query or an empty result all leave the form as it
// was, with no message.
void CatalogEditor::loadRecord() {
    if (!m_codeValue)
        return;
    DbScope scope;
    if (!scope)
        return;
    RowSet row = scope.query(m_calls.record(*m_codeValue));
    if (!row.ok() || row.eof())
        return;
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        showField(m_fields.at(i), m_controls.at(i), row);
    if (m_window.audit)
        showAudit(row);
}

// Only line boxes (Text and Number) are checked. For example, with shortest 3, "ab" is refused and
// "abc" passes. When trimmed is set, the text is passed through TrimSpaces before its length is
// counted.
bool CatalogEditor::checkMinimum(const CatalogField& field, QWidget* control) {
    const auto* box = qobject_cast<QLineEdit*>(control);
    if (!field.minimum || !box)
        return true;
    const QString text = field.minimum->trimmed ? TrimSpaces(box->text()) : box->text();
    if (text.size() >= field.minimum->shortest)
        return true;
    // In Error mode, the error is shown and the focus stays where it is. Otherwise, a message
    // titled ERROR is shown and the box gets the focus.
    if (m_window.refusal == Refusal::Error) {
        ShowError(field.minimum->refusal);
        return false;
    }
    ui().message(field.minimum->refusal, QStringLiteral("ERROR"), MessageIcon::Information,
                 MessageButtons::Ok);
    control->setFocus(Qt::OtherFocusReason);
    return false;
}

bool CatalogEditor::checkDate(MaskedDateBox* box) {
    if (box->date().isValid())
        return true;
    ShowError(InvalidDate);
    box->setFocus(Qt::OtherFocusReason);
    return false;
}

// Every minimum-length check runs before any date check. A short text is therefore reported before
// a bad date, even if the date field comes first in the form.
bool CatalogEditor::validar() {
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (!checkMinimum(m_fields.at(i), m_controls.at(i)))
            return false;
    }
    for (QWidget* control : std::as_const(m_controls)) {
        auto* date = qobject_cast<MaskedDateBox*>(control);
        if (date && !checkDate(date))
            return false;
    }
    return true;
}

QVariant CatalogEditor::valueOf(const CatalogField& field, const QWidget* control) {
    switch (field.control) {
    case Control::Code:
        return {};
    case Control::Text:
    case Control::Number:
        return static_cast<const QLineEdit*>(control)->text();
    case Control::Lines:
        return static_cast<const QPlainTextEdit*>(control)->toPlainText();
    case Control::Date:
        return static_cast<const MaskedDateBox*>(control)->date();
    case Control::Check:
        // A check box is saved as a bool, not as the stored "A" text.
        return static_cast<const QCheckBox*>(control)->isChecked();
    case Control::Choice:
        if (field.choices && field.choices->type == ListKey::Id)
            return TagId(control);
        return Tag(control);
    }
    return {};
}

// Code fields are not sent. A form with no loaded record passes code 0, together with the
// NewRecord flag.
QString CatalogEditor::saveCommand() {
    QVariantHash values;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).control != Control::Code)
            values.insert(m_fields.at(i).name, valueOf(m_fields.at(i), m_controls.at(i)));
    }
    return m_calls.save(NewRecord, m_codeValue.value_or(0), values);
}

// A null focus, either button, or a widget in another window does not count. Leaving a date for
// one of these raises no complaint, so the window can still be left.
bool CatalogEditor::goesToAField(const QWidget* focus) const {
    return focus && focus != btRegresar && focus != btActualizar && focus->window() == this;
}

bool CatalogEditor::eventFilter(QObject* watched, QEvent* event) {
    // By the time a box hears that it lost the focus, the application already names where it went.
    auto* date = qobject_cast<MaskedDateBox*>(watched);
    if (date && event->type() == QEvent::FocusOut && goesToAField(QApplication::focusWidget()) &&
        !date->date().isValid()) {
        ShowError(InvalidDate);
        // The focus is given back on the next pass of the event loop, once the focus change now
        // under way has finished. The event is still passed on to the base filter.
        QTimer::singleShot(0, date, [date] { date->setFocus(Qt::OtherFocusReason); });
    }
    return CatalogData::eventFilter(watched, event);
}

} // namespace despachos
