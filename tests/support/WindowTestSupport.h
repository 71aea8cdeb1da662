#pragma once

// The fixture of the window tests: a fresh demo database with its settings file, the scripted
// seam, the recording gateway in front of the demo database, and helpers to find controls by
// name, let queued work run, type and click. Every window of the program is deleted after each
// test, so each test starts with windows created anew.

#include "DemoDatabase.h"
#include "FileTestSupport.h"
#include "QtPrinters.h"
#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "widgets/AppWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QFile>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTreeWidget>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace despachos::test {

// Runs what the last steps queued: deferred calls, activations reported by the window system.
inline void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

inline bool waitActive(QWidget* window) {
    const bool active = QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    settle();
    return active;
}

// The user's close: the close box of the title bar, which reaches the window as a spontaneous
// close event. Returns whether the window agreed to close.
inline bool closeByUser(QWidget* window) {
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify() delivers the event as it is; sendEvent() would mark it as the program's own.
    qApp->notify(window, &event);
    settle();
    return event.isAccepted();
}

// The control named `name` inside `window`; a missing control fails the test.
template <class T> T* control(const QObject* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    if (!found)
        throw std::runtime_error("no control " + name.toStdString() + " in " +
                                 window->objectName().toStdString());
    return found;
}

// A caption's text as it shows: without the '&' that marks its Alt letter ("&&" shows one '&').
inline QString shownCaption(const QString& text) {
    QString shown;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'&' && at + 1 < text.size())
            ++at;
        shown.append(text[at]);
    }
    return shown;
}

// Each character as a key press carrying it as text, as a keyboard types it.
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// A key pressed where the focus is, as the keyboard sends it.
inline void pressKey(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        throw std::runtime_error("no control has the focus");
    QTest::keyClick(focus, key);
    settle();
}

// A mouse click on row `row` of a report-style list.
inline void clickRow(QTreeWidget* list, int row, Qt::MouseButton button = Qt::LeftButton) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (!item)
        throw std::runtime_error("no row " + std::to_string(row) + " in " + list->objectName().toStdString());
    QTest::mouseClick(list->viewport(), button, Qt::NoModifier, list->visualItemRect(item).center());
    settle();
}

// A right click at a point of `widget` as the window system delivers it: the press and the
// release, and the context menu request the window makes of them.
inline void rightClickAt(QWidget* widget, const QPoint& at) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, widget->mapTo(window, at));
    settle();
}

// The row of a list whose column `column` holds `text`, or -1.
inline int findRow(const QTreeWidget* list, int column, const QString& text) {
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->text(column) == text)
            return row;
    }
    return -1;
}

// Counts the events of one type a window receives.
class EventCounter : public QObject {
public:
    EventCounter(QObject* target, QEvent::Type type, int* count) : m_type(type), m_count(count) {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++*m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int* m_count;
};

// A theme over the whole application while it lives; the palette before it comes back when it
// goes.
class ThemeScope {
public:
    explicit ThemeScope(const QPalette& theme) : m_saved(QApplication::palette()) {
        QApplication::setPalette(theme);
    }
    ~ThemeScope() { QApplication::setPalette(m_saved); }
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;

private:
    QPalette m_saved;
};

// Dark backgrounds with light text, as a desktop's dark theme gives.
inline QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    return dark;
}

// Black backgrounds, white text and frames, a yellow selection: a desktop's high-contrast theme.
inline QPalette HighContrastPalette() {
    QPalette high;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase,
                                           QPalette::Button, QPalette::Dark, QPalette::Shadow})
        high.setColor(role, Qt::black);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                           QPalette::Light, QPalette::Midlight, QPalette::Mid})
        high.setColor(role, Qt::white);
    high.setColor(QPalette::Highlight, QColor(255, 255, 0));
    high.setColor(QPalette::HighlightedText, Qt::black);
    return high;
}

// The dark theme above over the whole application while it lives.
class DarkThemeScope : public ThemeScope {
public:
    DarkThemeScope() : ThemeScope(DarkPalette()) {}
};

// Every row of a report-style list, its columns joined with "|".
inline QStringList listRows(const QTreeWidget* list) {
    QStringList rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column)
            cells.append(list->topLevelItem(row)->text(column));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// Hides every window and deletes every window of the program, as the end of the program would:
// windows asked for afterwards are created anew.
inline void deleteWindows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
        if (qobject_cast<AppWindow*>(window))
            windows.append(window);
    }
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(demo.isValid()); }

    void TearDown() override { deleteWindows(); }

    // The texts sent on the main connection, in order.
    QStringList commands() const { return gateway.commandTexts(QStringLiteral("main")); }

    DemoDatabase demo;
    ScopedScriptedUi ui;
    ScopedRecordingGateway gateway{&defaultBackend()};
};

// The main menu as a console sees it: the window that opens it and hides while it is open.
class MenuStandIn : public AppWindow {
public:
    MenuStandIn() {
        setObjectName(QStringLiteral("frmMenu"));
        resize(300, 200);
    }
};

// The window fixture with the menu stand-in on screen and active before each test.
class MenuWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        menu = new MenuStandIn;
        menu->show();
        ASSERT_TRUE(waitActive(menu));
    }

    // A window opened from the menu, as the menu does, on screen and active.
    template <class Window> Window& openFromMenu() {
        Window& window = Window::instance();
        menu->openChild(&window, ChildMode::HideOpener);
        EXPECT_TRUE(waitActive(&window));
        return window;
    }

    MenuStandIn* menu = nullptr;
};

} // namespace despachos::test
