#include "net/PlannerClient.h"

#include "core/BusyCursor.h"
#include "net/StopGroup.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <memory>

namespace despachos {

PlannerReply PostStopGroup(const PlannerSettings& settings, const QByteArray& body) {
    QNetworkRequest request(settings.stopGroupsUrl());
    request.setRawHeader("Authorization", settings.authorization.toLatin1());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(settings.timeoutSeconds * 1000);
    if (!settings.caFile.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(settings.caFile, QSsl::Pem);
        request.setSslConfiguration(tls);
    }

    BusyCursor busy;
    QNetworkAccessManager client;
    const std::unique_ptr<QNetworkReply> reply(client.post(request, body));
    QEventLoop waiting;
    QObject::connect(reply.get(), &QNetworkReply::finished, &waiting, &QEventLoop::quit);
    if (!reply->isFinished())
        waiting.exec(QEventLoop::ExcludeUserInputEvents);

    PlannerReply answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.answered = status.isValid();
    answer.status = status.toInt();
    if (answer.answered)
        answer.body = reply->readAll();
    return answer;
}

double PlannerIdOf(const PlannerReply& reply) {
    return reply.succeeded() ? PlannerIdOf(reply.body) : 0;
}

} // namespace despachos
