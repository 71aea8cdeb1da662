// What a distant centre pays on the wire for the day's first steps, counted by the protocol test
// server behind Qt's ODBC driver, unixODBC and FreeTDS: once the program has logged in, opening
// the console, the contents of a trip, the assignment window and adding ten invoices make no
// new log-in, and each command the windows send costs one request. And what the user is told
// when the link goes while invoices are being added, or while a trip's contents are read.

#include "LoginRoadSupport.h"
#include "core/DbWait.h"
#include "core/DbWorkerConnection.h"
#include "core/DespachosCalls.h"
#include "core/Format.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/WaitPanel.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace despachos::test {
namespace {

enum AssignmentColumn { ColSeleccionar = 1, ColSerie = 2, ColNumero = 3 };

constexpr qint64 OpenTrip = 262;

class RoundTripsTest : public ServerRoadTest {
protected:
    tds::SessionCounts totals() const { return m_server->totals(); }

    // A step begins: the counts so far, and the commands recorded from here.
    void beginStep() {
        m_before = totals();
        gateway.clearRecordings();
    }
    // The step made no log-in and sent one request per command; the number of commands.
    qsizetype endStep(const char* step) {
        const tds::SessionCounts after = totals();
        const qsizetype sent = gateway.commandTexts().size();
        EXPECT_EQ(after.logins - m_before.logins, 0) << step;
        EXPECT_EQ(after.requests - m_before.requests, sent)
            << step << ": " << gateway.commandTexts().join(u'|').toStdString();
        EXPECT_GT(sent, 0) << step;
        return sent;
    }

    // The assignment window over trip 262's contents, the first `count` invoices marked.
    frmMov_DespachosAdd& assignmentWithMarks(int count) {
        frmMov_DespachosData& contents = frmMov_DespachosData::instance();
        contents.setNumero(OpenTrip);
        frmMov_DespachosCon::instance().openChild(&contents);
        EXPECT_TRUE(waitActive(&contents));
        pressKey(Qt::Key_Insert);
        frmMov_DespachosAdd& assignment = frmMov_DespachosAdd::instance();
        EXPECT_TRUE(waitActive(&assignment));
        CheckGridModel& rows = *control<CheckGrid>(&assignment, "vsData")->gridModel();
        EXPECT_GE(rows.rowCount(), count);
        for (int row = 0; row < count && row < rows.rowCount(); ++row)
            rows.setChecked(row, ColSeleccionar, true);
        return assignment;
    }

    static QString invoiceOf(const CheckGridModel& rows, int row) {
        return rows.text(row, ColSerie) + u' ' + rows.text(row, ColNumero);
    }

    int onTrip(const CheckGridModel& rows, int row) const {
        return demo
            .sqlValue("SELECT COUNT(*) FROM DespachosDetalle WHERE Numero = ? AND Serie = ? AND NumeroF = ?",
                      {OpenTrip, rows.text(row, ColSerie), rows.text(row, ColNumero).toLongLong()})
            .toInt();
    }

    tds::SessionCounts m_before;
};

TEST_F(RoundTripsTest, AfterTheFirstLoginEveryStepIsOneRequestPerCommandAndNoLogin) {
    frmMenu& mainMenu = logIn();
    ASSERT_FALSE(HasFatalFailure());
    // The login window's connection, with its own time-out, is the one the menu goes on using.
    EXPECT_EQ(totals().logins, 1);

    beginStep();
    auto* folders = control<ReportList>(&mainMenu, "lvMenu");
    clickRow(folders, findRow(folders, 0, "DM"));
    auto* options = control<ReportList>(&mainMenu, "lvOpciones");
    clickRow(options, findRow(options, 1, "DM1"));
    frmMov_DespachosCon& console = frmMov_DespachosCon::instance();
    ASSERT_TRUE(waitActive(&console));
    endStep("opening the trips console");

    beginStep();
    frmMov_DespachosAdd& assignment = assignmentWithMarks(10);
    ASSERT_FALSE(HasFatalFailure());
    endStep("opening the contents and the assignment window");

    beginStep();
    const int before = demo.sqlValue("SELECT COUNT(*) FROM DespachosDetalle WHERE Numero = 262").toInt();
    control<CheckGrid>(&assignment, "vsData")->setFocus();
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join('|').toStdString();
    EXPECT_FALSE(assignment.isVisible());
    EXPECT_EQ(demo.sqlValue("SELECT COUNT(*) FROM DespachosDetalle WHERE Numero = 262").toInt(), before + 10);
    // Ten adds, and the contents read again when the window comes back.
    EXPECT_GE(endStep("adding ten invoices and the contents' refresh"), 12);
}

// The login window logs in to the server while the user types: "Ingresar" then sends the login's
// calls on that log-in, and makes none of its own.
TEST_F(RoundTripsTest, LoginWindowLogsInWhileTheUserTypes) {
    fLogin& login = fLogin::instance();
    login.show();
    ASSERT_TRUE(waitActive(&login));
    QElapsedTimer waited;
    waited.start();
    // The log-in and the session's two settings (the driver's and the program's).
    while ((totals().logins < 1 || totals().requests < 2) && waited.elapsed() < 20000)
        QTest::qWait(10);
    ASSERT_EQ(totals().logins, 1);
    ASSERT_EQ(totals().requests, 2);
    beginStep();
    logIn();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(endStep("the login after the log-in made ahead"), 5);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join('|').toStdString();
}

// The fifth add was done by the server but its answer was lost with the link: the user is told
// which invoices were added and which were not, the marks follow what the trip holds, and the
// add is not sent again.
TEST_F(RoundTripsTest, LostAnswerOfAnAddIsReadBackFromTheTrip) {
    logIn();
    ASSERT_FALSE(HasFatalFailure());
    frmMov_DespachosCon::instance().show();
    frmMov_DespachosAdd& assignment = assignmentWithMarks(8);
    ASSERT_FALSE(HasFatalFailure());
    CheckGridModel& rows = *control<CheckGrid>(&assignment, "vsData")->gridModel();
    const QString weightBefore = control<QLabel>(&assignment, "lPesoActual")->text();
    m_server->server().loseAnswerAfter(4);
    gateway.clearRecordings();
    control<CheckGrid>(&assignment, "vsData")->setFocus();
    pressKey(Qt::Key_Return);

    ASSERT_EQ(ui.messages().size(), 1) << ui.messageTexts().join('|').toStdString();
    const QString told = ui.messages().first().text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("Se perdió la conexión con el servidor")))
        << told.toStdString();
    QStringList added;
    for (int row = 0; row < 5; ++row)
        added.append(invoiceOf(rows, row));
    EXPECT_TRUE(told.contains(QStringLiteral("Agregadas al despacho:\n") + added.join(u", "_s)))
        << told.toStdString();
    QStringList missing;
    for (int row = 5; row < 8; ++row)
        missing.append(invoiceOf(rows, row));
    EXPECT_TRUE(told.contains(QStringLiteral("No se agregaron (siguen marcadas):\n") + missing.join(u", "_s)))
        << told.toStdString();
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(onTrip(rows, row), row < 5 ? 1 : 0) << row;
        EXPECT_EQ(rows.isChecked(row, ColSeleccionar), row >= 5) << row;
    }
    // Each add went out once: the fifth was never sent again.
    EXPECT_EQ(commands().filter(QStringLiteral("@OPCION='C'")).size(), 5);
    EXPECT_TRUE(assignment.isVisible());
    // The gauge shows the trip's weight as the database now holds it, the five adds included.
    const double weight =
        demo.sqlValue("SELECT ROUND(COALESCE(SUM(f.Peso), 0.0), 3) FROM DespachosDetalle l JOIN Facturas f "
                      "ON f.Serie = l.Serie AND f.Numero = l.NumeroF WHERE l.Numero = ? AND l.Estado <> 'R'",
                      {OpenTrip})
            .toDouble();
    EXPECT_EQ(control<QLabel>(&assignment, "lPesoActual")->text(),
              Format(QVariant(weight), u"##,##0.00"_s) + u" Kg"_s);
    EXPECT_NE(control<QLabel>(&assignment, "lPesoActual")->text(), weightBefore);
}

// The link went with the fifth add's answer and did not come back: the four answered are told
// as added, the fifth as not known (the trip cannot be read either), the sixth as not added.
TEST_F(RoundTripsTest, LinkLostDuringTheAddsTellsWhatWasAddedAndWhatWasNot) {
    logIn();
    ASSERT_FALSE(HasFatalFailure());
    frmMov_DespachosCon::instance().show();
    frmMov_DespachosAdd& assignment = assignmentWithMarks(6);
    ASSERT_FALSE(HasFatalFailure());
    CheckGridModel& rows = *control<CheckGrid>(&assignment, "vsData")->gridModel();
    m_server->server().loseAnswerAfter(4);
    // No new log-in gets through afterwards.
    m_server->server().setLoginPassword("otra");
    control<CheckGrid>(&assignment, "vsData")->setFocus();
    pressKey(Qt::Key_Return);
    ASSERT_FALSE(ui.messages().isEmpty());
    const QString told = ui.messages().last().text;
    QStringList added;
    for (int row = 0; row < 4; ++row)
        added.append(invoiceOf(rows, row));
    EXPECT_TRUE(told.contains(QStringLiteral("Agregadas al despacho:\n") + added.join(u", "_s)))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("No se agregaron (siguen marcadas):\n") + invoiceOf(rows, 5)))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Sin confirmar")) && told.endsWith(invoiceOf(rows, 4)))
        << told.toStdString();
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(rows.isChecked(row, ColSeleccionar), row >= 4) << row;
}

// The link went while a trip's contents were read: the window says so and offers to read again
// instead of a list under an empty header; read again, it shows the trip whole.
TEST_F(RoundTripsTest, ContentsThatCouldNotBeReadWholeAreReadAgainOnRequest) {
    logIn();
    ASSERT_FALSE(HasFatalFailure());
    frmMov_DespachosCon& console = frmMov_DespachosCon::instance();
    console.show();
    // The invoices' answer is lost, after the header's (a read lost as the first command on a kept
    // connection is read again on a new log-in, as after a server's restart); "Yes" reads again.
    m_server->server().loseAnswerAfter(1);
    ui.setNextAnswer(MessageAnswer::Ok);
    ui.setNextAnswer(MessageAnswer::Yes);
    frmMov_DespachosData& contents = frmMov_DespachosData::instance();
    contents.setNumero(OpenTrip);
    console.openChild(&contents);
    ASSERT_TRUE(waitActive(&contents));
    ASSERT_GE(ui.messages().size(), 2) << ui.messageTexts().join('|').toStdString();
    // A read: the data could not be read, nothing is in doubt.
    EXPECT_TRUE(
        ui.messages().front().text.startsWith(u"No se pudieron leer los datos: se perdió la conexión"_s))
        << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(ui.messages().at(1).buttons, MessageButtons::YesNo);
    EXPECT_FALSE(control<QLabel>(&contents, "Piloto")->text().isEmpty());
    EXPECT_GT(control<ReportList>(&contents, "lvData")->rowCount(), 0);

    // Lost again, and "No": the window closes rather than stand as an empty trip, and the console
    // is back.
    ui.clear();
    m_server->server().loseAnswerAfter(1);
    ui.setNextAnswer(MessageAnswer::Ok);
    ui.setNextAnswer(MessageAnswer::No);
    contents.refrescar();
    ASSERT_EQ(ui.messages().size(), 2) << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(ui.messages().at(1).buttons, MessageButtons::YesNo);
    EXPECT_TRUE(control<QLabel>(&contents, "Piloto")->text().isEmpty());
    EXPECT_EQ(control<ReportList>(&contents, "lvData")->rowCount(), 0);
    EXPECT_FALSE(contents.isVisible());
    EXPECT_TRUE(waitActive(&console));
}

// Counts the key presses and the paintings that reach a window.
class WindowEvents final : public QObject {
public:
    int keys = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            ++keys;
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The server takes the contents' first read and never answers. The program goes on: its timers
// run and the window repaints, while the user's keys reach no window (Insert would open the
// assignment window). After half a second the wait shows what it waits for, with "Cancelar";
// "Cancelar" ends the wait at once, the read is told as not read, the connection in doubt is
// dropped, and "No" to reading again closes the contents.
TEST_F(RoundTripsTest, AStalledReadKeepsTheWindowAliveAndCancelarEndsIt) {
    logIn();
    ASSERT_FALSE(HasFatalFailure());
    frmMov_DespachosCon& console = frmMov_DespachosCon::instance();
    console.show();
    ASSERT_TRUE(waitActive(&console));
    frmMov_DespachosData& contents = frmMov_DespachosData::instance();
    contents.setNumero(OpenTrip);
    WindowEvents seen;
    contents.installEventFilter(&seen);
    ui.clear();
    ui.setNextAnswer(MessageAnswer::Ok);
    ui.setNextAnswer(MessageAnswer::No);
    m_server->server().setStallBatches(true);

    int ticksWaiting = 0;
    int paintsWaiting = -1;
    QString shown;
    bool clicked = false;
    bool stillWaitingAfterClick = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!DbWait::active())
            return;
        if (clicked) {
            // The console's list after the contents closed logs in anew (the command given up on
            // still holds its own thread), and the stalled server answers that no more: the
            // server's end ends both.
            if (ui.messages().size() >= 2) {
                m_server->stop();
                ticker.stop();
            }
            return;
        }
        ++ticksWaiting;
        if (paintsWaiting < 0)
            paintsWaiting = seen.paints;
        contents.update();
        QTest::keyClick(&contents, Qt::Key_Insert);
        QFrame* panel = WaitPanel::current();
        if (!panel || seen.paints == paintsWaiting)
            return;
        shown = control<QLabel>(panel, "lblEspera")->text();
        QTest::mouseClick(control<QPushButton>(panel, "cmdCancelarEspera"), Qt::LeftButton);
        clicked = true;
        // The click only asks: the wait ends as soon as the event loop is back in it.
        stillWaitingAfterClick = DbWait::active();
    });
    ticker.start(20);
    console.openChild(&contents);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return clicked && !DbWait::active() && ui.messages().size() >= 2; }, 20000));
    ticker.stop();
    settle();

    EXPECT_GT(ticksWaiting, 1);
    EXPECT_GT(seen.paints, paintsWaiting);
    EXPECT_EQ(seen.keys, 0);
    EXPECT_FALSE(frmMov_DespachosAdd::instance().isVisible());
    EXPECT_TRUE(
        shown.startsWith(QStringLiteral("Esperando la respuesta del servidor ") + m_server->dataSource()))
        << shown.toStdString();
    EXPECT_TRUE(stillWaitingAfterClick);
    EXPECT_EQ(WaitPanel::current(), nullptr);
    // Told as not read, then asked; "No" closes the window.
    ASSERT_GE(ui.messages().size(), 2) << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(ui.messages().at(0).text, CancelledCommandMessage());
    EXPECT_EQ(ui.messages().at(1).buttons, MessageButtons::YesNo);
    EXPECT_FALSE(contents.isVisible());
    EXPECT_TRUE(waitActive(&console));
    // The header's read went out once, and not again on the connection in doubt.
    EXPECT_EQ(commands().count(DespachosCalls::TripHeader(OpenTrip)), 1)
        << commands().join(u'|').toStdString();
}

} // namespace
} // namespace despachos::test
