#pragma once

// The seam of the desktop program: real message boxes, the standard save dialog, detached
// processes. main() installs one with setUi() before the first window is shown.

#include "core/UiSeam.h"

namespace despachos {

class WidgetUi final : public UiSeam {
public:
    // A message box over the active window, or over the program window last active or shown
    // (CurrentProgramWindow). The close box and Esc answer No (Yes/No), Cancel (with a Cancel
    // button) or Ok.
    MessageAnswer message(const QString& text, const QString& title, MessageIcon icon,
                          MessageButtons buttons) override;

    // AskSaveFileName: a dialog that never opens the files it lists, started outside the
    // embedded database's folder.
    QString saveFileName(const QString& title, const QString& suggestedName, const QString& filter) override;

    // `minimized` is not honoured: there is no portable way to ask a detached process to start
    // minimised, and the updater shows its own progress anyway.
    bool startProcess(const QString& program, const QStringList& arguments, bool minimized) override;

    // Marks the program as ending, closes every window without running its close rules (windows
    // check programEnding() in their close handlers) and leaves the event loop. Outside the
    // event loop (start-up) only the flag and the windows change: main() does not start the
    // loop when programEnding() is already set.
    void endProgram() override;

    // The desktop's own alert sound.
    void beep() override;
};

} // namespace despachos
