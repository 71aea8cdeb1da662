#pragma once

// A self-signed certificate for 127.0.0.1 and its key, made by the openssl tool: a test server's
// certificate and, at once, the authority a client trusts.

#include <QFile>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace despachos::test {

class TestCertificate {
public:
    // The certificate the tests trust through the configuration.
    static TestCertificate& trusted() {
        static TestCertificate certificate("trusted");
        return certificate;
    }
    // Another one, never configured: the client must refuse it.
    static TestCertificate& untrusted() {
        static TestCertificate certificate("untrusted");
        return certificate;
    }

    bool isValid() const { return !m_certificate.isNull() && !m_key.isNull(); }
    QString certificatePath() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    const QSslCertificate& certificate() const { return m_certificate; }
    QString keyPath() const { return m_dir.filePath(QStringLiteral("key.pem")); }
    const QSslKey& key() const { return m_key; }

    // A certificate of its own, with "Despachos `name`" in its subject; isValid() says whether
    // openssl made it.
    explicit TestCertificate(const QString& name) {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1/O=Despachos ") + name, QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyPath(),
                       QStringLiteral("-out"), certificatePath()});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            ADD_FAILURE() << "openssl could not make a certificate: " << openssl.readAll().toStdString();
            return;
        }
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificatePath());
        if (!certificates.isEmpty())
            m_certificate = certificates.first();
        QFile keyFile(keyPath());
        if (keyFile.open(QIODevice::ReadOnly))
            m_key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    }

    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

private:
    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

} // namespace despachos::test
