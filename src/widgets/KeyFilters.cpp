#include "widgets/KeyFilters.h"

#include "core/KeyRules.h"

#include <QApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

namespace despachos {

namespace {

constexpr const char* NavigationProperty = "despachosFormNavigation";
constexpr const char* ExemptProperty = "despachosNavigationExempt";
constexpr const char* CommandButtonProperty = "despachosCommandButton";
constexpr const char* KeyActionsProperty = "despachosKeyActions";

enum ExemptKeys { ExemptEnter = 1, ExemptEscape = 2 };

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The keys a control handles itself (onKey); a child of the control, gone with it.
class KeyActions : public QObject {
public:
    using QObject::QObject;
    QHash<int, std::function<void()>> actions;        // on the press
    QHash<int, std::function<void()>> releaseActions; // on the release
};

KeyActions* keyActionsOf(const QWidget* widget) {
    return dynamic_cast<KeyActions*>(widget->property(KeyActionsProperty).value<QObject*>());
}

int exemptKeysOf(const QWidget* widget) {
    return widget->property(ExemptProperty).toInt();
}

// Where a key really comes from. A key a control ignores travels up to its parents; seen at a
// parent it still belongs to the focused control, so exemptions and handlers are looked up there.
QWidget* originOf(QWidget* receiver) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != receiver && receiver->isAncestorOf(focus))
        return focus;
    return receiver;
}

// The walk QWidget::focusNextPrevChild makes, without needing access to it.
QWidget* neighbourInTabOrder(QWidget* window, QWidget* from, bool forward) {
    QWidget* w = from;
    for (int guard = 0; guard < 100000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            w->isEnabled() && w->isVisibleTo(window))
            return w;
    }
    return nullptr;
}

// One filter on the application sees every key before any control does: the only way a window
// gets keys ahead of its controls without touching each of them.
class KeyDispatcher : public QObject {
public:
    using QObject::QObject;

    static void ensureInstalled() {
        static QPointer<KeyDispatcher> instance;
        if (!instance && qApp) {
            instance = new KeyDispatcher(qApp);
            qApp->installEventFilter(instance);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Shortcut) {
            focusPressedButton(watched, static_cast<QShortcutEvent*>(event));
            return false;
        }
        const bool release = event->type() == QEvent::KeyRelease;
        if ((event->type() != QEvent::KeyPress && !release) || !watched->isWidgetType())
            return false;
        auto* receiver = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* origin = originOf(receiver);
        if (release)
            return !key->isAutoRepeat() && runKeyAction(origin, key, true);
        return runKeyAction(origin, key, false) || pressCommandButton(origin, key) || navigate(origin, key);
    }

private:
    static bool runKeyAction(QWidget* origin, QKeyEvent* event, bool release) {
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const int key = event->key() == Qt::Key_Enter ? int(Qt::Key_Return) : event->key();
        for (QWidget* w = origin; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            KeyActions* actions = keyActionsOf(w);
            if (!actions)
                continue;
            const QHash<int, std::function<void()>>& table =
                release ? actions->releaseActions : actions->actions;
            const auto found = table.constFind(key);
            if (found != table.constEnd()) {
                // The action may close or delete the window: run a copy.
                const std::function<void()> action = found.value();
                action();
                return true;
            }
        }
        return false;
    }

    // Qt presses a button by its Alt letter without moving the focus; moved first, as a click
    // moves it, the box being left sees where the focus goes, and a box that checks its content
    // on leaving lets it go to a button that asks for no check. An ambiguous letter only moves
    // the focus, as Qt does anyway.
    static void focusPressedButton(QObject* watched, const QShortcutEvent* event) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || event->isAmbiguous() || !(button->focusPolicy() & Qt::TabFocus) || button->hasFocus())
            return;
        if (QKeySequence::mnemonic(button->text()) == event->key())
            button->setFocus(Qt::ShortcutFocusReason);
    }

    // Enter on a focused command button presses it, in a window without form navigation; with
    // it, Enter moves the focus on like everywhere else in the form, and Space presses.
    static bool pressCommandButton(QWidget* origin, QKeyEvent* event) {
        if (!isEnter(event->key()) || (event->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(origin);
        if (!button || !button->property(CommandButtonProperty).toBool() ||
            origin->window()->property(NavigationProperty).toBool())
            return false;
        button->click();
        return true;
    }

    static bool navigate(QWidget* origin, QKeyEvent* event) {
        QWidget* window = origin->window();
        if (!window->property(NavigationProperty).toBool())
            return false;
        const bool enter = isEnter(event->key());
        if (!enter && event->key() != Qt::Key_Escape)
            return false;
        if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
            return false;
        const int exemptBit = enter ? ExemptEnter : ExemptEscape;
        for (QWidget* w = origin; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (exemptKeysOf(w) & exemptBit)
                return false;
        }
        if (QWidget* next = neighbourInTabOrder(window, origin, enter))
            next->setFocus(enter ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
};

// The text typed characters will join: a selection is replaced by them.
QString textWithoutSelection(const QWidget* box) {
    if (const auto* line = qobject_cast<const QLineEdit*>(box)) {
        QString current = line->text();
        if (line->hasSelectedText())
            current.remove(line->selectionStart(), line->selectionLength());
        return current;
    }
    if (const auto* lines = qobject_cast<const QPlainTextEdit*>(box)) {
        QTextCursor cursor = lines->textCursor();
        QString current = lines->toPlainText();
        if (cursor.hasSelection())
            current.remove(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
        return current;
    }
    return QString();
}

class KeyRuleFilter : public QObject {
public:
    KeyRuleFilter(QWidget* box, KeyRule rule) : QObject(box), m_rule(rule) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_resending || !watched->isWidgetType())
            return false;
        auto* box = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyPress)
            return filterKey(box, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::InputMethod)
            return filterInputMethod(box, static_cast<QInputMethodEvent*>(event));
        return false;
    }

private:
    // The typed text after the rule: characters changed or dropped. Control characters (editing
    // keys, shortcuts such as Ctrl+V) are left alone.
    QString apply(const QWidget* box, const QString& typed) const {
        const QString current = textWithoutSelection(box);
        QString result;
        for (QChar c : typed) {
            if (!c.isPrint()) {
                result += c;
                continue;
            }
            switch (m_rule) {
            case KeyRule::UpperCase:
                result += UpperCaseKey(c);
                break;
            case KeyRule::LowerCase:
                result += LowerCaseKey(c);
                break;
            case KeyRule::Digits:
                if (DigitsKey(c))
                    result += c;
                break;
            case KeyRule::DigitsSinglePoint:
                if (DigitsKey(c) && SinglePointKey(current + result, c))
                    result += c;
                break;
            }
        }
        return result;
    }

    bool filterKey(QWidget* box, QKeyEvent* event) {
        const QString typed = event->text();
        if (typed.isEmpty())
            return false;
        // Shortcuts (Ctrl+V, and Cmd+V, which carries a plain "v") are not typing. AltGr arrives
        // as Ctrl+Alt on some systems and does type.
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        if ((modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !(modifiers & Qt::AltModifier))
            return false;
        const QString result = apply(box, typed);
        if (result == typed)
            return false;
        if (!result.isEmpty()) {
            QKeyEvent changed(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                              event->nativeVirtualKey(), event->nativeModifiers(), result,
                              event->isAutoRepeat(), ushort(event->count()));
            resend(box, &changed);
        }
        event->accept();
        return true;
    }

    bool filterInputMethod(QWidget* box, QInputMethodEvent* event) {
        const QString typed = event->commitString();
        if (typed.isEmpty())
            return false;
        const QString result = apply(box, typed);
        if (result == typed)
            return false;
        QInputMethodEvent changed(event->preeditString(), event->attributes());
        changed.setCommitString(result, event->replacementStart(), event->replacementLength());
        resend(box, &changed);
        event->accept();
        return true;
    }

    void resend(QWidget* box, QEvent* event) {
        m_resending = true;
        QCoreApplication::sendEvent(box, event);
        m_resending = false;
    }

    KeyRule m_rule;
    bool m_resending = false;
};

class SelectAllFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            if (auto* box = qobject_cast<QLineEdit*>(watched)) {
                // Queued: a mouse click gives the focus first and then places the caret, which
                // would undo a selection made now.
                QTimer::singleShot(0, box, [box] {
                    const int length = int(box->text().size());
                    box->setSelection(length, -length);
                });
            }
        }
        return false;
    }
};

} // namespace

void installFormNavigation(QWidget* window) {
    if (!window)
        return;
    KeyDispatcher::ensureInstalled();
    window->window()->setProperty(NavigationProperty, true);
}

void installButtonLetterFocus() {
    KeyDispatcher::ensureInstalled();
}

void setPressedByEnter(QAbstractButton* button) {
    KeyDispatcher::ensureInstalled();
    button->setProperty(CommandButtonProperty, true);
}

void setFormNavigationExempt(QWidget* control, bool exempt) {
    if (control)
        control->setProperty(ExemptProperty, exempt ? ExemptEnter | ExemptEscape : 0);
}

void installKeyRule(QLineEdit* box, KeyRule rule) {
    if (box)
        box->installEventFilter(new KeyRuleFilter(box, rule));
}

void installKeyRule(QPlainTextEdit* box, KeyRule rule) {
    if (box)
        box->installEventFilter(new KeyRuleFilter(box, rule));
}

void installSelectAllOnFocus(QLineEdit* box) {
    if (box)
        box->installEventFilter(new SelectAllFilter(box));
}

namespace {

KeyActions* ensureKeyActions(QWidget* control) {
    KeyDispatcher::ensureInstalled();
    KeyActions* actions = keyActionsOf(control);
    if (!actions) {
        actions = new KeyActions(control);
        control->setProperty(KeyActionsProperty, QVariant::fromValue<QObject*>(actions));
    }
    return actions;
}

} // namespace

void onKeyRelease(QWidget* control, int key, const std::function<void()>& action) {
    if (control)
        ensureKeyActions(control)->releaseActions.insert(key, action);
}

void onKey(QWidget* control, int key, const std::function<void()>& action) {
    if (!control)
        return;
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    ensureKeyActions(control)->actions.insert(key, action);
    if (key == Qt::Key_Return)
        control->setProperty(ExemptProperty, exemptKeysOf(control) | ExemptEnter);
    else if (key == Qt::Key_Escape)
        control->setProperty(ExemptProperty, exemptKeysOf(control) | ExemptEscape);
}

} // namespace despachos
