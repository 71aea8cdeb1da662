// What settling an invoice pays on the wire from a distant centre, counted by the protocol test
// server behind Qt's ODBC driver, unixODBC and FreeTDS: once the program is logged in, opening a
// trip's liquidation and confirming one invoice make no new log-in, and each command costs one
// request.

#include "DeliveryTestSupport.h"
#include "TdsTestServer.h"
#include "core/OdbcPool.h"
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
        OdbcPool::instance().clear();
        m_server = std::make_unique<TdsTestServer>(demo.databasePath());
        ASSERT_TRUE(m_server->isValid());
        m_server->useAsMainConnection();
    }
    void TearDown() override {
        DeliveryTest::TearDown();
        OdbcPool::instance().clear();
        m_server.reset();
    }

    tds::SessionCounts totals() const { return m_server->totals(); }

    std::unique_ptr<TdsTestServer> m_server;
};

TEST_F(SettlingRoundTripsTest, ConfirmingAnInvoiceIsOneRequestPerCommandAndNoLogin) {
    const QString trip = sqlText("SELECT Numero FROM Despachos d WHERE Impreso = 1 AND RecepcionCerrada = 0 "
                                 "AND EXISTS (SELECT 1 FROM DespachosDetalle l WHERE l.Numero = d.Numero "
                                 "AND l.Estado NOT IN ('E', 'R')) ORDER BY Numero LIMIT 1");
    ASSERT_FALSE(trip.isEmpty());
    auto& console = openFromMenu<frmMov_RecepcionesCon>();
    const tds::SessionCounts logged = totals();
    EXPECT_EQ(logged.logins, 1);

    // The trip's centre, the trip, Enter: the liquidation; Enter on its first open invoice.
    gateway.clearRecordings();
    auto* centre = control<DropDown>(&console, "idCD");
    centre->setCurrentIndex(
        centre->findKey(sqlText("SELECT IdCD FROM Despachos WHERE Numero = ?", {trip.toLongLong()})));
    emit centre->activated(centre->currentIndex());
    auto* trips = control<ReportList>(&console, "lvData");
    trips->selectRow(findRow(trips, 0, trip));
    trips->setFocus();
    pressKey(Qt::Key_Return);
    frmMov_RecepcionesData& liquidation = frmMov_RecepcionesData::instance();
    ASSERT_TRUE(waitActive(&liquidation));
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    int open = -1;
    for (int row = 0; row < invoices->rowCount() && open < 0; ++row)
        if (invoices->text(row, 4).isEmpty())
            open = row;
    ASSERT_GE(open, 0);
    invoices->selectRow(open);
    pressKey(Qt::Key_Return);
    frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
    ASSERT_TRUE(waitActive(&confirmation));
    typeText(control<QLineEdit>(&confirmation, "Recibe"), "juan");
    control<QPlainTextEdit>(&confirmation, "Notas")->setFocus();
    typeText(control<QPlainTextEdit>(&confirmation, "Notas"), "todo en orden");
    click(&confirmation, "btActualizar");
    expectInUse(&liquidation, invoices);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join('|').toStdString();

    const tds::SessionCounts after = totals();
    EXPECT_EQ(after.logins, logged.logins);
    EXPECT_EQ(after.requests - logged.requests, gateway.commandTexts().size())
        << gateway.commandTexts().join(u'|').toStdString();
    EXPECT_TRUE(gateway.commandTexts().join(u'|').contains(QStringLiteral("@OPCION='F'")));
}

} // namespace
} // namespace despachos::test
