// What settling an invoice pays on the wire from a distant centre, counted by the protocol test
// server behind Qt's ODBC driver, unixODBC and FreeTDS: once the program is logged in, opening a
// trip's liquidation and confirming one invoice make no new log-in, and each command costs one
// request.

#include "DeliveryTestSupport.h"
#include "TdsTestServer.h"
#include "delivery/Settlement.h"
#include "delivery/frmMov_RecepcionesCon.h"
#include "delivery/frmMov_RecepcionesData.h"
#include "delivery/frmMov_RecepcionesRec.h"
#include "widgets/DropDown.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace despachos::test {
namespace {

class SettlingRoundTripsTest : public DeliveryTest {
protected:
    void SetUp() override {
        DeliveryTest::SetUp();
        TdsTestServer::clearKeptConnections();
        m_server = std::make_unique<TdsTestServer>(demo.databasePath());
        ASSERT_TRUE(m_server->isValid());
        m_server->useAsMainConnection();
    }
    void TearDown() override {
        DeliveryTest::TearDown();
        m_server->stop();
        TdsTestServer::clearKeptConnections();
        m_server.reset();
    }

    tds::SessionCounts totals() const { return m_server->totals(); }

    // A trip on the road with an invoice not settled yet.
    QString tripToSettle() const {
        return sqlText("SELECT Numero FROM Despachos d WHERE Impreso = 1 AND RecepcionCerrada = 0 "
                       "AND EXISTS (SELECT 1 FROM DespachosDetalle l WHERE l.Numero = d.Numero "
                       "AND l.Estado NOT IN ('E', 'R')) ORDER BY Numero LIMIT 1");
    }

    // The trip's liquidation from its console, with the row of its first invoice not settled yet.
    frmMov_RecepcionesData& openLiquidation(frmMov_RecepcionesCon& console, const QString& trip, int* open) {
        auto* centre = control<DropDown>(&console, "idCD");
        centre->setCurrentIndex(
            centre->findKey(sqlText("SELECT IdCD FROM Despachos WHERE Numero = ?", {trip.toLongLong()})));
        emit centre->activated(centre->currentIndex());
        auto* trips = control<ReportList>(&console, "lvData");
        trips->selectRow(findRow(trips, 0, trip));
        trips->setFocus();
        pressKey(Qt::Key_Return);
        frmMov_RecepcionesData& liquidation = frmMov_RecepcionesData::instance();
        EXPECT_TRUE(waitActive(&liquidation));
        auto* invoices = control<ReportList>(&liquidation, "lvData");
        *open = -1;
        for (int row = 0; row < invoices->rowCount() && *open < 0; ++row)
            if (invoices->text(row, 4).isEmpty())
                *open = row;
        return liquidation;
    }

    // The confirmation of the invoice on `row`, opened with Enter and filled in.
    static frmMov_RecepcionesRec& fillConfirmation(ReportList* invoices, int row) {
        invoices->selectRow(row);
        pressKey(Qt::Key_Return);
        frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
        EXPECT_TRUE(waitActive(&confirmation));
        typeText(control<QLineEdit>(&confirmation, "Recibe"), "juan");
        control<QPlainTextEdit>(&confirmation, "Notas")->setFocus();
        typeText(control<QPlainTextEdit>(&confirmation, "Notas"), "todo en orden");
        return confirmation;
    }

    std::unique_ptr<TdsTestServer> m_server;
};

TEST_F(SettlingRoundTripsTest, ConfirmingAnInvoiceIsOneRequestPerCommandAndNoLogin) {
    const QString trip = tripToSettle();
    ASSERT_FALSE(trip.isEmpty());
    auto& console = openFromMenu<frmMov_RecepcionesCon>();
    const tds::SessionCounts logged = totals();
    EXPECT_EQ(logged.logins, 1);

    // The trip's centre, the trip, Enter: the liquidation; Enter on its first open invoice.
    gateway.clearRecordings();
    int open = -1;
    frmMov_RecepcionesData& liquidation = openLiquidation(console, trip, &open);
    ASSERT_FALSE(HasFatalFailure());
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    ASSERT_GE(open, 0);
    frmMov_RecepcionesRec& confirmation = fillConfirmation(invoices, open);
    ASSERT_FALSE(HasFatalFailure());
    click(&confirmation, "btActualizar");
    expectInUse(&liquidation, invoices);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join('|').toStdString();

    const tds::SessionCounts after = totals();
    EXPECT_EQ(after.logins, logged.logins);
    EXPECT_EQ(after.requests - logged.requests, gateway.commandTexts().size())
        << gateway.commandTexts().join(u'|').toStdString();
    EXPECT_TRUE(gateway.commandTexts().join(u'|').contains(QStringLiteral("@OPCION='F'")));
}

// The server recorded the delivery but its answer was lost with the link: the invoice is read
// back from the trip's liquidation and the user is told it was saved, once, and the confirmation
// closes as after a saved one. The confirmation was sent once.
TEST_F(SettlingRoundTripsTest, AConfirmationWhoseAnswerWasLostIsReadBackAndToldAsSaved) {
    const QString trip = tripToSettle();
    ASSERT_FALSE(trip.isEmpty());
    int open = -1;
    frmMov_RecepcionesData& liquidation = openLiquidation(openFromMenu<frmMov_RecepcionesCon>(), trip, &open);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(open, 0);
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    const QString serie = invoices->text(open, 0);
    const qint64 numero = invoices->text(open, 1).toLongLong();
    frmMov_RecepcionesRec& confirmation = fillConfirmation(invoices, open);
    ASSERT_FALSE(HasFatalFailure());
    ui.clear();
    gateway.clearRecordings();
    // The next request, the confirmation, is done and its answer lost.
    m_server->server().loseAnswerAfter(0);
    click(&confirmation, "btActualizar");

    ASSERT_EQ(ui.messages().size(), 1) << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(ui.messages().first().text, SavedAnswerLostMessage());
    EXPECT_FALSE(confirmation.isVisible());
    EXPECT_EQ(
        sqlText("SELECT Estado || '|' || Recibe FROM DespachosDetalle WHERE Numero = ? AND Serie = ? AND "
                "NumeroF = ?",
                {trip.toLongLong(), serie, numero}),
        QStringLiteral("E|JUAN"));
    EXPECT_EQ(gateway.commandTexts().filter(QStringLiteral("@OPCION='F'")).size(), 1)
        << gateway.commandTexts().join(u'|').toStdString();
}

} // namespace
} // namespace despachos::test
