/*
 * Holds the process-wide seam pointer and the ending flag behind ui(), setUi() and the ending
 * accessors, and falls back to a console seam while none is installed. The console seam prints
 * each message to standard error, gives an empty name for every save dialog, starts no process,
 * and on endProgram only sets the ending flag, so callers still see programEnding() turn true.
 */
#include "core/UiSeam.h"

#include <cstdio>

namespace despachos {

namespace {

// Used until the program installs its own seam (command-line tools, early start-up).
class ConsoleUi final : public UiSeam {
public:
    MessageAnswer message(const QString& text, const QString& title, MessageIcon,
                          MessageButtons buttons) override {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
        switch (buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel:
            return MessageAnswer::Yes;
        case MessageButtons::Ok:
        case MessageButtons::OkCancel:
            break;
        }
        return MessageAnswer::Ok;
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    bool startProcess(const QString&, const QStringList&, bool) override { return false; }
    void endProgram() override { setProgramEnding(true); }
};

ConsoleUi g_console;
UiSeam* g_seam = nullptr;
bool g_ending = false;

} // namespace

UiSeam& ui() {
    // The choice is made on each call, so a seam installed or removed later takes effect from the
    // next message on.
    return g_seam ? *g_seam : g_console;
}

void setUi(UiSeam* seam) {
    g_seam = seam;
}

bool programEnding() {
    return g_ending;
}

void setProgramEnding(bool ending) {
    g_ending = ending;
}

void ShowError(const QString& text) {
    ui().message(text, QStringLiteral("Error"), MessageIcon::Information, MessageButtons::Ok);
}

} // namespace despachos
