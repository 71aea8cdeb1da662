#include "widgets/ControlNames.h"

#include "widgets/KeyFilters.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace despachos {

namespace {

// The letter after a single '&' (a doubled "&&" is an ampersand shown as it is); a null
// character when the text has none.
QChar markedLetter(const QString& text) {
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != u'&')
            continue;
        if (text[at + 1] != u'&')
            return text[at + 1].toLower();
        ++at;
    }
    return {};
}

QString withoutMark(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'&' && at + 1 < text.size())
            ++at;
        plain.append(text[at]);
    }
    return plain;
}

// The captions' underlined letters and the buttons' mnemonics of the window.
QSet<QChar> lettersInUse(const QWidget* window) {
    QSet<QChar> used;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy())
            used.insert(markedLetter(label->text()));
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        used.insert(markedLetter(button->text()));
    used.remove(QChar());
    return used;
}

// `text` with an underline mark before the first of its letters no other control of the window
// uses yet; as it is when it has a mark (or a shown '&') already, or when every letter is taken.
// The text a person reads does not change: the mark only underlines a letter that is there.
QString withLetter(const QString& text, QSet<QChar>& used) {
    if (text.contains(u'&'))
        return text;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar letter = text[at].toLower();
        if (!text[at].isLetter() || used.contains(letter))
            continue;
        used.insert(letter);
        return text.left(at) + u'&' + text.mid(at);
    }
    return text;
}

// A button a person can press from the keyboard; a picture button without a caption has no
// letter to give.
bool takesLetter(const QPushButton* button) {
    return (button->focusPolicy() & Qt::TabFocus) && !button->text().isEmpty();
}

// The controls Qt puts inside others, which have no text of their own: the pop-up list of a
// drop-down (named by its box), the corner button of a grid with row headers, a control that
// hands the focus on to another and the clear button of a box.
void nameInnerControls(QWidget* window) {
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        if (box->view()->accessibleName().isEmpty())
            box->view()->setAccessibleName(
                QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name));
    }
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        for (QAbstractButton* corner : grid->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            if (corner->accessibleName().isEmpty())
                corner->setAccessibleName(u"Seleccionar todo"_s);
        }
    }
    // A control that hands the focus on to another (a tab widget to its tabs) is still told to be
    // in focus: named as that one.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const QWidget* proxy = control->focusProxy();
        if (proxy && control->accessibleName().isEmpty() && !proxy->accessibleName().isEmpty())
            control->setAccessibleName(proxy->accessibleName());
    }
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (!box->isClearButtonEnabled())
            continue;
        for (QToolButton* clear : box->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (clear->accessibleName().isEmpty())
                clear->setAccessibleName(u"Borrar el texto"_s);
        }
    }
}

} // namespace

QLabel* Caption(QWidget* parent, const QString& text, QWidget* field) {
    auto* caption = new QLabel(text, parent);
    caption->setBuddy(field);
    return caption;
}

QString CaptionOf(const QWidget* control) {
    if (!control)
        return {};
    for (const QLabel* label : control->window()->findChildren<QLabel*>()) {
        if (label->buddy() == control)
            return withoutMark(label->text()).trimmed();
    }
    return {};
}

void FinishControlNames(QWidget* window) {
    installButtonLetterFocus();
    QSet<QChar> used = lettersInUse(window);
    // Buttons choose first: the way out of a form ("Salir", "Salida") keeps its own first letter,
    // and a caption has more letters to choose from than a one-word button.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->window() == window && takesLetter(button))
            button->setText(withLetter(button->text(), used));
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* field = label->buddy();
        if (!field)
            continue;
        // A value shown beside its caption is no field to move to: its caption takes no letter
        // and the value keeps its own text as its name, which the caption describes.
        if (field->focusPolicy() == Qt::NoFocus) {
            if (field->accessibleDescription().isEmpty())
                field->setAccessibleDescription(withoutMark(label->text()).trimmed());
            continue;
        }
        label->setText(withLetter(label->text(), used));
        // A check box without a text of its own, or a field whose caption lies in another box,
        // would otherwise go unnamed.
        if (field->accessibleName().isEmpty())
            field->setAccessibleName(withoutMark(label->text()).trimmed());
    }
    for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>()) {
        // The pop-up lists of drop-downs and calendars are windows of their own, named by their box.
        if (list->accessibleName().isEmpty() && list->window() == window && CaptionOf(list).isEmpty())
            list->setAccessibleName(window->windowTitle());
    }
    nameInnerControls(window);
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
        if (qobject_cast<QPlainTextEdit*>(area) || qobject_cast<QTextEdit*>(area))
            OneFocusStop(area);
    }
}

void OneFocusStop(QAbstractScrollArea* area) {
    QWidget* viewport = area->viewport();
    viewport->setFocusProxy(nullptr);
    viewport->setFocusPolicy(Qt::NoFocus);
}

} // namespace despachos
