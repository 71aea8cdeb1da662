#include "net/PlannerClient.h"

#include "core/BusyCursor.h"
#include "net/StopGroup.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace despachos {

namespace {

// The request body, read once. Qt's HTTP stack sends a request again by itself when the server
// closes the connection without answering; it rewinds the body to do that, and a body that cannot
// be rewound makes it give up instead (ContentReSendError). A planner that stored the group before
// the connection dropped must not get it twice. Before a byte of it has gone out it may start
// again: nothing can have been stored then.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(const QByteArray& bytes) : m_bytes(bytes) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return m_sent == 0; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_sent; }
    bool atEnd() const override { return m_sent == m_bytes.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min<qint64>(maxSize, m_bytes.size() - m_sent);
        std::copy_n(m_bytes.constData() + m_sent, count, data);
        m_sent += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    qint64 m_sent = 0;
};

QNetworkRequest stopGroupRequest(const PlannerSettings& settings, qint64 bodySize) {
    QNetworkRequest request(settings.stopGroupsUrl());
    request.setRawHeader("Authorization", settings.authorization.toLatin1());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Known up front, so that the body is streamed as it is and not copied into a buffer the
    // stack could rewind.
    request.setHeader(QNetworkRequest::ContentLengthHeader, bodySize);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!settings.caFile.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(settings.caFile, QSsl::Pem);
        request.setSslConfiguration(tls);
    }
    return request;
}

} // namespace

PlannerReply PostStopGroup(const PlannerSettings& settings, const QByteArray& body) {
    BusyCursor busy;
    QNetworkAccessManager client;
    OneShotBody upload(body);
    const std::unique_ptr<QNetworkReply> reply(client.post(stopGroupRequest(settings, body.size()), &upload));
    // Qt's own buffer stays small; the body is gathered here, where its size is watched.
    reply->setReadBufferSize(qint64(64) * 1024);

    QByteArray received;
    bool tooLong = false;
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        if (reply->isOpen()) // an aborted reply is closed
            received += reply->read(MaxPlannerReplySize + 1 - received.size());
        if (received.size() > MaxPlannerReplySize) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A limit for the whole exchange, not for each silence: a planner that trickles its answer
    // byte by byte must not hold the window either.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&] {
        tooLong = true;
        reply->abort();
    });
    deadline.start(std::chrono::seconds(settings.timeoutSeconds));

    QEventLoop waiting;
    QObject::connect(reply.get(), &QNetworkReply::finished, &waiting, &QEventLoop::quit);
    if (!reply->isFinished())
        waiting.exec(QEventLoop::ExcludeUserInputEvents);

    PlannerReply answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.answered = status.isValid() && !tooLong;
    answer.status = status.toInt();
    if (reply->isOpen()) // an aborted reply is closed
        received += reply->read(MaxPlannerReplySize + 1 - received.size());
    if (answer.answered && !tooLarge && received.size() <= MaxPlannerReplySize)
        answer.body = received;
    return answer;
}

qint64 PlannerIdOf(const PlannerReply& reply) {
    return reply.succeeded() ? PlannerIdOf(reply.body) : 0;
}

} // namespace despachos
