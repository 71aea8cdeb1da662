#pragma once

// The test seam: answers message boxes, questions and file dialogs from queues, records every
// call, and never shows a window. Install it for the length of a test with ScopedScriptedUi.

#include "core/UiSeam.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace despachos::test {

struct RecordedMessage {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

struct RecordedProcess {
    QString program;
    QStringList arguments;
    bool minimized = false;
};

class ScriptedUi : public UiSeam {
public:
    // Answers for the next questions, in order; a question without a queued answer gets its
    // first button (Ok or Yes).
    void setNextAnswer(MessageAnswer answer) { m_answers.enqueue(answer); }
    // File names for the next save dialogs, in order; none queued reads as a cancelled dialog.
    void setNextFileName(const QString& name) { m_fileNames.enqueue(name); }
    // Whether starting a process succeeds.
    void setProcessStarts(bool starts) { m_processStarts = starts; }

    const QList<RecordedMessage>& messages() const { return m_messages; }
    QStringList messageTexts() const;
    const QList<RecordedProcess>& processes() const { return m_processes; }
    bool programEnded() const { return m_ended; }
    int beeps() const { return m_beeps; }
    void clear();

    MessageAnswer message(const QString& text, const QString& title, MessageIcon icon,
                          MessageButtons buttons) override;
    QString saveFileName(const QString& title, const QString& suggestedName, const QString& filter) override;
    bool startProcess(const QString& program, const QStringList& arguments, bool minimized) override;
    void endProgram() override;
    void beep() override { ++m_beeps; }

private:
    QQueue<MessageAnswer> m_answers;
    QQueue<QString> m_fileNames;
    QList<RecordedMessage> m_messages;
    QList<RecordedProcess> m_processes;
    bool m_processStarts = true;
    bool m_ended = false;
    int m_beeps = 0;
};

// Installs a ScriptedUi for its lifetime and restores the previous state afterwards.
class ScopedScriptedUi : public ScriptedUi {
public:
    ScopedScriptedUi();
    ~ScopedScriptedUi() override;
    ScopedScriptedUi(const ScopedScriptedUi&) = delete;
    ScopedScriptedUi& operator=(const ScopedScriptedUi&) = delete;
};

} // namespace despachos::test
