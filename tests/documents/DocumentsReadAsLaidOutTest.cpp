// Every printed document on the demo company, read from the embedded database as its layout
// reaches the rows (as despachos-report writes them), shows what the same document read whole
// shows (as the preview shows it).

#include "DemoDatabase.h"
#include "DocumentTestSupport.h"
#include "ScriptedUi.h"
#include "documents/arRep_Despachos.h"
#include "documents/arRep_FacturasRecogen.h"
#include "documents/arRep_FacturasRecogen2.h"
#include "documents/arRep_Recepciones.h"
#include "documents/arRep_TiemposEntrega.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace despachos {
namespace {

const QDate From(2000, 1, 1);
const QDate To(2099, 12, 31);

// The texts of every page; the time of day of the report's date, which is read when the run
// starts, is left out.
QStringList textsOfRun(Report& report, bool asLaidOut) {
    report.setReadAsLaidOut(asLaidOut);
    if (!report.run() || !report.isComplete())
        return {QStringLiteral("<the run failed>")};
    static const QRegularExpression TimeOfDay(QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d\\b"));
    QStringList texts;
    for (int page = 0; page < report.document().pageCount(); ++page) {
        for (QString text : report.document().texts(page))
            texts.append(text.replace(TimeOfDay, QStringLiteral("hh:mm:ss")));
    }
    return texts;
}

TEST(DocumentsReadAsLaidOut, ShowWhatTheDocumentReadWholeShows) {
    test::DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    test::ScopedScriptedUi ui;
    const int trip = demo.sqlValue("SELECT MAX(Numero) FROM DespachosDetalle").toInt();
    const QVariantList pickup =
        demo.sql("SELECT Serie, Numero FROM Facturas WHERE RequiereRuta = 0 ORDER BY Serie, Numero").value(0);
    ASSERT_EQ(pickup.size(), 2);

    struct Case {
        QString name;
        std::function<std::unique_ptr<Report>()> prepare;
    };
    std::vector<Case> cases = {
        {"despachos", [&] { return arRep_Despachos::Prepare(trip, false); }},
        {"recepciones", [&] { return arRep_Recepciones::Prepare(trip); }},
        {"recogen",
         [&] { return arRep_FacturasRecogen::Prepare(pickup[0].toString(), pickup[1].toLongLong()); }},
        {"tiempos", [] { return arRep_TiemposEntrega::Prepare(From, To); }},
        {"tiempos, hoja de Excel",
         [] {
             auto report = arRep_TiemposEntrega::Prepare(From, To);
             report->setExportForm();
             return report;
         }},
    };
    for (const QString& type : arRep_FacturasRecogen2::Types())
        cases.push_back(
            {"estado " + type, [type] { return arRep_FacturasRecogen2::Prepare(type, From, To); }});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::unique_ptr<Report> whole = c.prepare();
        const QStringList expected = textsOfRun(*whole, false);
        EXPECT_GT(whole->document().pageCount(), 0);
        const std::unique_ptr<Report> asLaidOut = c.prepare();
        EXPECT_EQ(textsOfRun(*asLaidOut, true), expected);
    }
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST(DocumentsReadAsLaidOut, ARunLeftHalfWayStopsItsReadingAndTheNextReadsAfresh) {
    test::DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    test::ScopedScriptedUi ui;
    auto report = arRep_TiemposEntrega::Prepare(From, To);
    report->setReadAsLaidOut(true);
    ASSERT_TRUE(report->start());
    ASSERT_TRUE(report->layoutNextPage()); // the demo's list is longer than a page
    report->cancel();
    EXPECT_FALSE(report->isComplete());

    const int delivered =
        demo.sqlValue("SELECT COUNT(*) FROM DespachosDetalle WHERE Estado = 'E' AND FechaEntrega IS NOT NULL")
            .toInt();
    ASSERT_TRUE(report->run());
    EXPECT_TRUE(report->isComplete());
    EXPECT_EQ(report->rowsDone(), delivered);
    EXPECT_EQ(test::textsOf(report->document(), "FACTURA").size(), delivered);
    EXPECT_TRUE(ui.messages().isEmpty());
}

} // namespace
} // namespace despachos
