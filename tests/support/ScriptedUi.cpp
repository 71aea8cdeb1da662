/*
 * Stands in for the program's message boxes, save dialogs, process starts and program end. It
 * records each call and answers from queues filled by the header's setters, falling back to fixed
 * defaults when a queue is empty. ScopedScriptedUi installs itself as the UI and resets the
 * program-ending flag on both sides of a test.
 */
#include "ScriptedUi.h"

namespace despachos::test {

QStringList ScriptedUi::messageTexts() const {
    QStringList texts;
    for (const RecordedMessage& m : m_messages)
        texts << m.text;
    return texts;
}

// Puts every setting back to its construction default, so processes start again.
void ScriptedUi::clear() {
    m_answers.clear();
    m_fileNames.clear();
    m_messages.clear();
    m_processes.clear();
    m_processStarts = true;
    m_ended = false;
    m_beeps = 0;
}

MessageAnswer ScriptedUi::message(const QString& text, const QString& title, MessageIcon icon,
                                  MessageButtons buttons) {
    m_messages.append({text, title, icon, buttons});
    // A queued answer is returned whatever the buttons are, even if it is not one of them.
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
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

QString ScriptedUi::saveFileName(const QString&, const QString&, const QString&) {
    // An empty queue yields a null QString, which callers read as a cancelled dialog.
    return m_fileNames.isEmpty() ? QString() : m_fileNames.dequeue();
}

bool ScriptedUi::startProcess(const QString& program, const QStringList& arguments, bool minimized) {
    m_processes.append({program, arguments, minimized});
    return m_processStarts;
}

void ScriptedUi::endProgram() {
    m_ended = true;
    setProgramEnding(true);
}

ScopedScriptedUi::ScopedScriptedUi() {
    setUi(this);
    // Cleared here and again on destruction, so an endProgram() in one test does not carry into
    // the next.
    setProgramEnding(false);
}

ScopedScriptedUi::~ScopedScriptedUi() {
    setUi(nullptr);
    setProgramEnding(false);
}

} // namespace despachos::test
