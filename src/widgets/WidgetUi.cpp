#include "widgets/WidgetUi.h"

#include "widgets/AppWindow.h"
#include "widgets/MinimizedStart.h"
#include "widgets/SaveFileDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QThread>

namespace despachos {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The user interface is in Spanish whatever translations the machine has installed.
void addButton(QMessageBox& box, QMessageBox::StandardButton which, const QString& text) {
    box.addButton(which)->setText(text);
}

} // namespace

MessageAnswer WidgetUi::message(const QString& text, const QString& title, MessageIcon icon,
                                MessageButtons buttons) {
    // Over the window the user works in, also where the window system has activated none yet (no
    // window manager, a window just shown): a box without a parent may open away from the program's
    // windows, or behind them.
    QWidget* over = QApplication::activeWindow();
    if (!over)
        over = CurrentProgramWindow();
    QMessageBox box(over);
    box.setWindowTitle(title);
    // Server messages are shown as they come, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(boxIcon(icon));

    switch (buttons) {
    case MessageButtons::Ok:
        addButton(box, QMessageBox::Ok, QStringLiteral("Aceptar"));
        break;
    case MessageButtons::OkCancel:
        addButton(box, QMessageBox::Ok, QStringLiteral("Aceptar"));
        addButton(box, QMessageBox::Cancel, QStringLiteral("Cancelar"));
        break;
    case MessageButtons::YesNo:
        addButton(box, QMessageBox::Yes, QStringLiteral("Sí"));
        addButton(box, QMessageBox::No, QStringLiteral("No"));
        break;
    case MessageButtons::YesNoCancel:
        addButton(box, QMessageBox::Yes, QStringLiteral("Sí"));
        addButton(box, QMessageBox::No, QStringLiteral("No"));
        addButton(box, QMessageBox::Cancel, QStringLiteral("Cancelar"));
        break;
    }
    box.setDefaultButton(buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel
                             ? QMessageBox::Yes
                             : QMessageBox::Ok);
    box.exec();

    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    default:
        break;
    }
    // Closed without a button (the program ending under it): the safe answer.
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
        break;
    }
    return MessageAnswer::Cancel;
}

QString WidgetUi::saveFileName(const QString& title, const QString& suggestedName, const QString& filter) {
    return AskSaveFileName(QApplication::activeWindow(), title, suggestedName, filter);
}

bool WidgetUi::startProcess(const QString& program, const QStringList& arguments, bool minimized) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (minimized)
        AskToStartMinimized(process);
    return process.startDetached();
}

void WidgetUi::endProgram() {
    setProgramEnding(true);
    // Closing one window may delete another.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows) {
        if (window && window->isVisible() && !window->close() && window)
            window->hide();
    }
    // exit() outside a running loop would make every later loop return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void WidgetUi::beep() {
    QApplication::beep();
}

} // namespace despachos
