#pragma once

// A route planner for the tests, on 127.0.0.1: an HTTPS server with a certificate the tests make
// (openssl), or a plain TCP server for the cases where TLS does not matter. It reads each
// request whole, records it, and answers as told: an HTTP status with a body, raw bytes that are
// no HTTP at all, nothing (silent), a closed connection, a body that trickles or one that never
// ends. It runs on the thread of the test, so it answers while
// the client waits in its event loop.
//
//     TestCertificate& tls = TestCertificate::trusted();
//     TestPlanner planner(&tls);
//     planner.answerWith(201, R"({"id":88123456})");
//     qputenv("DESPACHOS_PLANNER_URL", planner.url().toUtf8());
//     qputenv("DESPACHOS_PLANNER_CAFILE", tls.certificatePath().toUtf8());

#include "HostTool.h"
#include "TestCertificate.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace despachos::test {

// Why a whole HTTPS exchange with the test planner cannot be had here, or nullptr: under wine Qt's
// Schannel road is wine's, over GnuTLS, which fails to decrypt what the planner of the same
// process sends.
inline const char* whyNoHttpsExchange() {
    return underWine() ? "wine's Schannel (GnuTLS) fails to decrypt the test planner's TLS records" : nullptr;
}

struct PlannerRequest {
    QByteArray method;
    QByteArray path;
    QByteArray version;
    // Header names in lower case; each header as often as it came.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QList<QByteArray> header(const QByteArray& name) const {
        QList<QByteArray> values;
        for (const auto& [key, value] : headers) {
            if (key == name.toLower())
                values.append(value);
        }
        return values;
    }
};

class TestPlanner : public QObject {
public:
    // HTTPS with `certificate`; nullptr: plain TCP.
    explicit TestPlanner(const TestCertificate* certificate = nullptr) {
        if (certificate) {
            auto* server = new QSslServer(this);
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(certificate->certificate());
            tls.setPrivateKey(certificate->key());
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
            server->setSslConfiguration(tls);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        m_tls = certificate != nullptr;
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &TestPlanner::accept);
        EXPECT_TRUE(m_server->listen(QHostAddress::LocalHost, 0));
    }

    // The API address as configured: the stop groups are posted below it.
    QString url() const {
        return QStringLiteral("%1://127.0.0.1:%2/api/external")
            .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(m_server->serverPort());
    }
    quint16 port() const { return m_server->serverPort(); }

    // An HTTP response with this status and a JSON body.
    void answerWith(int status, const QByteArray& body) {
        m_mode = Mode::Http;
        m_status = status;
        m_body = body;
    }
    // Bytes that are no HTTP response, then the connection closes.
    void answerRaw(const QByteArray& bytes) {
        m_mode = Mode::Raw;
        m_body = bytes;
    }
    // Reads the request and never answers.
    void stayQuiet() { m_mode = Mode::Silent; }
    // Reads the request and closes the connection without a byte of answer.
    void dropWithoutAnswer() { m_mode = Mode::Drop; }
    // A 200 answer whose body of `body` comes one byte every `interval` milliseconds.
    void trickle(const QByteArray& body, int interval) {
        m_mode = Mode::Trickle;
        m_body = body;
        m_interval = interval;
    }
    // A 200 answer with a chunked body that does not end: chunks of 64 KiB as fast as the client
    // reads them, until it goes away or `limit` bytes have gone (then the connection drops, so that
    // a client that reads on and on still ends).
    void answerEndlessly(qint64 limit) {
        m_mode = Mode::Endless;
        m_limit = limit;
    }
    // No longer listening: a new connection is refused.
    void shutDown() { m_server->close(); }

    const QList<PlannerRequest>& requests() const { return m_requests; }
    int connections() const { return m_connections; }

private:
    enum class Mode { Http, Raw, Silent, Drop, Trickle, Endless };

    void accept() {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            ++m_connections;
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (std::optional<PlannerRequest> request = parse(*buffer)) {
                    buffer->clear();
                    m_requests.append(*request);
                    reply(socket);
                }
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // The request, once its headers and its whole body (Content-Length) have come.
    static std::optional<PlannerRequest> parse(const QByteArray& bytes) {
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        const QList<QByteArray> lines = bytes.left(end).split('\n');
        PlannerRequest request;
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        if (first.size() != 3)
            return std::nullopt;
        request.method = first[0];
        request.path = first[1];
        request.version = first[2];
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name == "content-length")
                length = value.toLongLong();
        }
        if (bytes.size() < end + 4 + length)
            return std::nullopt;
        request.body = bytes.mid(end + 4, length);
        return request;
    }

    void reply(QTcpSocket* socket) {
        switch (m_mode) {
        case Mode::Silent:
            return;
        case Mode::Drop:
            break;
        case Mode::Trickle:
            trickleTo(socket);
            return;
        case Mode::Endless:
            streamTo(socket);
            return;
        case Mode::Raw:
            socket->write(m_body);
            break;
        case Mode::Http:
            socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " " + reason() +
                          "\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
            break;
        }
        socket->disconnectFromHost();
    }

    void trickleTo(QTcpSocket* socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n");
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
            if (*sent == m_body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(m_body.mid((*sent)++, 1));
        });
        timer->start(m_interval);
    }

    void streamTo(QTcpSocket* socket) {
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
        // Keeps a few chunks queued in the socket, no more, so that the planner's own memory stays
        // small.
        auto queued = [socket] {
            auto* tls = qobject_cast<QSslSocket*>(socket);
            return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
        };
        auto refill = [this, socket, chunk, queued] {
            while (socket->state() == QAbstractSocket::ConnectedState && queued() < 4 * chunk.size()) {
                if (m_sent >= m_limit) {
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(chunk);
                m_sent += chunk.size();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, refill);
        if (auto* tls = qobject_cast<QSslSocket*>(socket))
            connect(tls, &QSslSocket::encryptedBytesWritten, socket, refill);
        refill();
    }

    QByteArray reason() const {
        switch (m_status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 401:
            return "Unauthorized";
        case 422:
            return "Unprocessable Entity";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    QTcpServer* m_server = nullptr;
    bool m_tls = false;
    Mode m_mode = Mode::Http;
    int m_status = 201;
    QByteArray m_body = R"({"id":1})";
    int m_interval = 0;
    qint64 m_limit = 0;
    QList<PlannerRequest> m_requests;
    int m_connections = 0;
    // Bytes of the endless answer handed to the socket so far.
    qint64 m_sent = 0;
};

} // namespace despachos::test
