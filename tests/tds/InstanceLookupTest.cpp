// A connection entry that names a server as "host\instance": FreeTDS asks the host's SQL Server
// Browser (UDP 1434) for the instance's port, then logs in there. A small browser stand-in on
// the loopback address answers for the test server.

#include "DemoDatabase.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace despachos::test {
namespace {

constexpr std::uint16_t BrowserPort = 1434;

// Answers "which port has instance X" (a request byte 0x04 and the name) with the test
// server's port, for one instance name; ignores everything else.
class BrowserStandIn {
public:
    BrowserStandIn(QByteArray instance, std::uint16_t tcpPort)
        : m_instance(std::move(instance)), m_tcpPort(tcpPort) {
        std::promise<bool> bound;
        std::future<bool> listening = bound.get_future();
        m_thread = std::thread([this, &bound] { serve(bound); });
        m_listening = listening.get();
        if (!m_listening)
            m_thread.join();
    }
    ~BrowserStandIn() {
        if (!m_listening)
            return;
        m_stop = true;
        // A datagram of its own wakes the receive up.
        QUdpSocket waker;
        waker.writeDatagram(QByteArray(1, '\0'), QHostAddress(QHostAddress::LocalHost), BrowserPort);
        m_thread.join();
    }
    bool isListening() const { return m_listening; }
    int requests() const { return m_requests; }

private:
    // On a thread of its own, which owns the socket; `bound` says whether the port could be had.
    void serve(std::promise<bool>& bound) {
        QUdpSocket socket;
        const bool listening = socket.bind(QHostAddress(QHostAddress::LocalHost), BrowserPort,
                                           QAbstractSocket::DontShareAddress);
        bound.set_value(listening);
        while (listening && socket.waitForReadyRead(-1)) {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram request = socket.receiveDatagram(512);
                if (m_stop)
                    return;
                answer(socket, request);
            }
        }
    }

    void answer(QUdpSocket& socket, const QNetworkDatagram& request) {
        const QByteArray data = request.data();
        if (data.size() < 2 || data[0] != 0x04)
            return;
        QByteArray asked = data.mid(1);
        if (const qsizetype end = asked.indexOf('\0'); end >= 0)
            asked.truncate(end);
        if (asked.compare(m_instance, Qt::CaseInsensitive) != 0)
            return;
        ++m_requests;
        const std::string text = "ServerName;DESPACHOS-TDS;InstanceName;" + m_instance.toStdString() +
                                 ";IsClustered;No;Version;16.0.4096.0;tcp;" + std::to_string(m_tcpPort) +
                                 ";;";
        QByteArray answer;
        answer.append(char(0x05)).append(char(text.size() & 0xFF)).append(char(text.size() >> 8));
        answer.append(text.data(), qsizetype(text.size()));
        socket.writeDatagram(answer, request.senderAddress(), quint16(request.senderPort()));
    }

    QByteArray m_instance;
    std::uint16_t m_tcpPort;
    bool m_listening = false;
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
