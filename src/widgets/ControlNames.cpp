#include "widgets/ControlNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QSet>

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

void giveLetter(QLabel* caption, QSet<QChar>& used) {
    const QString text = caption->text();
    if (text.contains(u'&'))
        return;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar letter = text[at].toLower();
        if (!text[at].isLetter() || used.contains(letter))
            continue;
        used.insert(letter);
        caption->setText(text.left(at) + u'&' + text.mid(at));
        return;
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
    QSet<QChar> used = lettersInUse(window);
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* field = label->buddy();
        // A value shown beside its caption is no field to move to; it is named by what it shows.
        if (!field || field->focusPolicy() == Qt::NoFocus)
            continue;
        giveLetter(label, used);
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
}

} // namespace despachos
