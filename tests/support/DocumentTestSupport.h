#pragma once

// Helpers for the tests of the printed documents (dispatch, delivery and report tests share it):
// a run context for a report run, the texts and shaded bands of laid-out pages, the preview
// windows on screen, and the text of a PDF as pdftotext reads it.

#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "printing/ReportDocument.h"
#include "widgets/ReportPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <vector>

namespace despachos::test {

inline const QString CompanyForTests = QStringLiteral("DISTRIBUIDORA DE PRUEBA, S.A.");

// The run context a document is prepared with; restored afterwards.
class ReportContextScope {
public:
    explicit ReportContextScope(const QString& user = QStringLiteral("demo"),
                                const QString& server = QStringLiteral("SRVPRUEBA"))
        : m_saved(runContext()) {
        RunContext& context = runContext();
        context.MainConnectionString = connectionTextFor(server);
        context.UserCode = user;
        context.CompanyName = CompanyForTests;
        context.LogoIndex = 1;
    }
    ~ReportContextScope() { runContext() = m_saved; }
    ReportContextScope(const ReportContextScope&) = delete;
    ReportContextScope& operator=(const ReportContextScope&) = delete;

private:
    RunContext m_saved;
};

// Texts made by the named control on a page, in drawing order.
inline QStringList textsOf(const ReportDocument& document, int page, const QString& name) {
    QStringList texts;
    for (const ReportDrawItem& item : document.itemsOf(page, name)) {
        if (item.kind == ReportDrawItem::Text)
            texts.append(document.text(item));
    }
    return texts;
}

// The same over every page.
inline QStringList textsOf(const ReportDocument& document, const QString& name) {
    QStringList texts;
    for (int page = 0; page < document.pageCount(); ++page)
        texts += textsOf(document, page, name);
    return texts;
}

// Every non-empty text of every page, in page and drawing order.
inline QStringList allTexts(const ReportDocument& document) {
    QStringList texts;
    for (int page = 0; page < document.pageCount(); ++page) {
        for (const QString& text : document.texts(page)) {
            if (!text.isEmpty())
                texts.append(text);
        }
    }
    return texts;
}

// Colours (RGB, without alpha) of the fills made by a control or section, over every page.
inline std::vector<QRgb> fillsOf(const ReportDocument& document, const QString& name) {
    std::vector<QRgb> colours;
    for (int page = 0; page < document.pageCount(); ++page) {
        for (const ReportDrawItem& item : document.itemsOf(page, name)) {
            if (item.kind == ReportDrawItem::Fill)
                colours.push_back(item.color & 0xFFFFFF);
        }
    }
    return colours;
}

// Lets events run until `done` or a minute passes.
template <typename Done> bool processUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// The report previews on screen.
inline QList<ReportPreview*> openPreviews() {
    QList<ReportPreview*> previews;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<ReportPreview*>(widget); preview && preview->isVisible())
            previews.append(preview);
    }
    return previews;
}

// Closes every preview and lets the closed ones go.
inline void closePreviews() {
    for (ReportPreview* preview : openPreviews())
        preview->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The text of a PDF file as pdftotext sees it (pages separated by form feeds).
inline QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return QStringLiteral("<pdftotext did not finish>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace despachos::test
