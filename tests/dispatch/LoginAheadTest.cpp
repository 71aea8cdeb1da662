// The login window logs in to the chosen server while the user types, once: over many starts of
// the program (the window opened afresh, nothing kept from before), the server counts exactly one
// log-in made ahead for each.

#include "LoginRoadSupport.h"
#include "core/OdbcPool.h"

#include <QElapsedTimer>

namespace despachos::test {
namespace {

using LoginAheadTest = ServerRoadTest;

TEST_F(LoginAheadTest, EachOpeningOfTheLoginWindowLogsInAheadExactlyOnce) {
    for (int opening = 0; opening < 50; ++opening) {
        // As the program starts: nothing kept.
        TdsTestServer::clearKeptConnections();
        const int loginsBefore = m_server->totals().logins;
        const int startedBefore = OdbcPool::instance().aheadStarted();
        fLogin& login = fLogin::instance();
        login.show();
        ASSERT_TRUE(waitActive(&login)) << opening;
        QElapsedTimer waited;
        waited.start();
        while ((m_server->totals().logins == loginsBefore || OdbcPool::instance().preparing()) &&
               waited.elapsed() < 20000)
            QTest::qWait(5);
        settle();
        EXPECT_EQ(OdbcPool::instance().aheadStarted() - startedBefore, 1) << opening;
        EXPECT_EQ(m_server->totals().logins - loginsBefore, 1) << opening;
        login.close();
        settle();
    }
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join('|').toStdString();
}

} // namespace
} // namespace despachos::test
