#pragma once

// The one seam through which the program talks to the user and the platform outside its own
// windows: message boxes and questions, the file-save dialog, starting a separate process and
// ending the program at once. The desktop program installs the widget implementation; tests
// install a scripted one that answers from a queue and records every call.

#include <QString>
#include <QStringList>

namespace despachos {

enum class MessageIcon { None, Information, Question, Warning, Critical };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class UiSeam {
public:
    virtual ~UiSeam() = default;

    // A message box; returns the button pressed.
    virtual MessageAnswer message(const QString& text, const QString& title, MessageIcon icon,
                                  MessageButtons buttons) = 0;

    // The standard file-save dialog; an empty result means the user cancelled.
    virtual QString saveFileName(const QString& title, const QString& suggestedName,
                                 const QString& filter) = 0;

    // Starts a separate process without waiting for it; false when it could not be started.
    virtual bool startProcess(const QString& program, const QStringList& arguments, bool minimized) = 0;

    // Ends the program at once: every window closes without further questions. The caller
    // returns right after; nothing else runs in the operation that asked for it.
    virtual void endProgram() = 0;

    // A short sound that tells the user something did not go through, where a message box would
    // be in the way (a scanned invoice that is not listed). Silent without a desktop.
    virtual void beep() {}
};

// The seam in use. Before the program installs one, a console implementation writes messages
// to standard error and answers every question with its first button.
UiSeam& ui();
// Installs a seam (not owned); nullptr goes back to the console implementation.
void setUi(UiSeam* seam);

// True once endProgram() has been asked for; windows closing afterwards skip their own rules.
bool programEnding();
void setProgramEnding(bool ending);

// Information box titled "Error" with a single OK button; serves every kind of notice.
void ShowError(const QString& text);

} // namespace despachos
