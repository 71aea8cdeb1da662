// A connection entry that names a server as "host\instance": FreeTDS asks the host's SQL Server
// Browser (UDP 1434) for the instance's port, then logs in there. A small browser stand-in on
// the loopback address answers for the test server.

#include "DemoDatabase.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace despachos::test {
namespace {

constexpr std::uint16_t BrowserPort = 1434;

// Answers "which port has instance X" (a request byte 0x04 and the name) with the test
// server's port, for one instance name; ignores everything else.
class BrowserStandIn {
public:
    BrowserStandIn(std::string instance, std::uint16_t tcpPort)
        : m_instance(std::move(instance)), m_tcpPort(tcpPort) {
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(BrowserPort);
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&where), sizeof where) < 0) {
            if (m_socket >= 0)
                ::close(m_socket);
            m_socket = -1;
            return;
        }
        m_thread = std::thread([this] { serve(); });
    }
    ~BrowserStandIn() {
        if (m_socket < 0)
            return;
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        // A datagram to itself wakes the receive up where shutdown does not.
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(BrowserPort);
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int waker = ::socket(AF_INET, SOCK_DGRAM, 0);
        ::sendto(waker, "", 1, 0, reinterpret_cast<sockaddr*>(&where), sizeof where);
        ::close(waker);
        m_thread.join();
        ::close(m_socket);
    }
    bool isListening() const { return m_socket >= 0; }
    int requests() const { return m_requests; }

private:
    void serve() {
        for (;;) {
            char request[512];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got =
                ::recvfrom(m_socket, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (m_stop || got < 0)
                return;
            if (got < 2 || request[0] != 0x04)
                continue;
            const std::string asked(request + 1, ::strnlen(request + 1, std::size_t(got - 1)));
            if (strcasecmp(asked.c_str(), m_instance.c_str()) != 0)
                continue;
            ++m_requests;
            const std::string data = "ServerName;DESPACHOS-TDS;InstanceName;" + m_instance +
                                     ";IsClustered;No;Version;16.0.4096.0;tcp;" + std::to_string(m_tcpPort) +
                                     ";;";
            std::string answer = {char(0x05), char(data.size() & 0xFF), char(data.size() >> 8)};
            answer += data;
            ::sendto(m_socket, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }

    std::string m_instance;
    std::uint16_t m_tcpPort;
    int m_socket = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
};

TEST(InstanceLookup, HostBackslashInstanceReachesTheInstancesPort) {
    DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    TdsTestServer server(demo.databasePath());
    ASSERT_TRUE(server.isValid());
    BrowserStandIn browser("PRUEBAS", server.server().port());
    if (!browser.isListening())
        GTEST_SKIP() << "UDP port 1434 of the loopback address is taken on this machine";
    ScopedScriptedUi ui;
    runContext().MainConnectionString = connectionTextFor(QStringLiteral("127.0.0.1\\PRUEBAS"));
    ASSERT_TRUE(db().OpenDb(QStringLiteral("S"), 10)) << ui.messageTexts().join(u'|').toStdString();
    RowSet rows = db().RunQuery(QStringLiteral("SELECT IDVER FROM SYSDATA"));
    EXPECT_EQ(rows.text(QStringLiteral("IDVER")), QStringLiteral("1.0.0.250"));
    rows.close();
    db().CloseDb();
    EXPECT_EQ(browser.requests(), 1);
}

} // namespace
} // namespace despachos::test
