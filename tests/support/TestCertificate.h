#pragma once

// A self-signed certificate for 127.0.0.1 and its key: a test server's certificate and, at once,
// the authority a client trusts, as "openssl req -x509" makes one. A certificate of another shape
// (an authority, one it signs, one for another host, one out of its dates) is made to that shape.
// All are made with the OpenSSL library, in the test's own process on every system.

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace despachos::test {

// What a made certificate is: an authority or a server's, the names it is for, the days (from
// now, negative in the past) it is valid between.
struct CertificateShape {
    bool authority = false;
    // An authority that is also a server's own certificate (for its alternative names), as
    // "openssl req -x509" makes one.
    bool serverToo = false;
    QString commonName = QStringLiteral("127.0.0.1");
    QStringList alternativeNames = {QStringLiteral("IP:127.0.0.1")};
    int validFromDays = -1;
    int validToDays = 2;
};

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

    // A certificate of its own, with "Despachos `name`" in its subject; isValid() says whether it
    // was made.
    explicit TestCertificate(const QString& name)
        : TestCertificate(name, CertificateShape{.authority = true, .serverToo = true}) {}

    // A certificate of `shape`, signed by `issuer` (an authority made the same way) or, without
    // one, by itself; "Despachos `name`" in its subject.
    TestCertificate(const QString& name, const CertificateShape& shape,
                    const TestCertificate* issuer = nullptr) {
        if (!make(name, shape, issuer))
            ADD_FAILURE() << "the OpenSSL library could not make the certificate " << name.toStdString();
    }

    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

private:
    bool make(const QString& name, const CertificateShape& shape, const TestCertificate* issuer) {
        const std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        const std::unique_ptr<X509, void (*)(X509*)> certificate(X509_new(), X509_free);
        if (!key || !certificate)
            return false;
        X509* made = certificate.get();
        X509_set_version(made, 2);
        ASN1_INTEGER_set_int64(X509_get_serialNumber(made),
                               qint64(QRandomGenerator::global()->generate()) + 1);
        X509_gmtime_adj(X509_getm_notBefore(made), long(shape.validFromDays) * 86400);
        X509_gmtime_adj(X509_getm_notAfter(made), long(shape.validToDays) * 86400);
        X509_set_pubkey(made, key.get());
        X509_NAME* subject = X509_get_subject_name(made);
        const QByteArray commonName = shape.commonName.toUtf8();
        const QByteArray organisation = (QStringLiteral("Despachos ") + name).toUtf8();
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.constData()), -1, -1, 0);
        X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(organisation.constData()), -1, -1,
                                   0);
        std::unique_ptr<X509, void (*)(X509*)> issuerCertificate(nullptr, X509_free);
        std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> issuerKey(nullptr, EVP_PKEY_free);
        if (issuer != nullptr) {
            issuerCertificate.reset(readPem<X509>(issuer->certificatePath(), PEM_read_bio_X509));
            issuerKey.reset(readPem<EVP_PKEY>(issuer->keyPath(), PEM_read_bio_PrivateKey));
            if (!issuerCertificate || !issuerKey)
                return false;
        }
        X509* signer = issuer != nullptr ? issuerCertificate.get() : made;
        X509_set_issuer_name(made, X509_get_subject_name(signer));
        X509V3_CTX context;
        X509V3_set_ctx(&context, signer, made, nullptr, nullptr, 0);
        using Extension = std::pair<int, QByteArray>;
        QList<Extension> extensions = {{NID_subject_key_identifier, "hash"},
                                       {NID_authority_key_identifier, "keyid:always"}};
        if (shape.authority) {
            extensions.append(Extension{NID_basic_constraints, "critical,CA:TRUE"});
            if (!shape.serverToo)
                extensions.append(Extension{NID_key_usage, "critical,keyCertSign,cRLSign"});
        } else {
            extensions.append(Extension{NID_basic_constraints, "critical,CA:FALSE"});
            extensions.append(Extension{NID_key_usage, "critical,digitalSignature,keyAgreement"});
            extensions.append(Extension{NID_ext_key_usage, "serverAuth"});
        }
        if ((!shape.authority || shape.serverToo) && !shape.alternativeNames.isEmpty())
            extensions.append(Extension{NID_subject_alt_name, shape.alternativeNames.join(u',').toUtf8()});
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
            if (extension == nullptr || X509_add_ext(made, extension, -1) != 1)
                return false;
            X509_EXTENSION_free(extension);
        }
        if (X509_sign(made, issuer != nullptr ? issuerKey.get() : key.get(), EVP_sha256()) <= 0)
            return false;
        const QByteArray certificatePem = QFile::encodeName(certificatePath());
        const QByteArray keyPem = QFile::encodeName(keyPath());
        const std::unique_ptr<BIO, int (*)(BIO*)> certificateFile(
            BIO_new_file(certificatePem.constData(), "w"), BIO_free);
        const std::unique_ptr<BIO, int (*)(BIO*)> keyFile(BIO_new_file(keyPem.constData(), "w"), BIO_free);
        if (!certificateFile || !keyFile || PEM_write_bio_X509(certificateFile.get(), made) != 1 ||
            PEM_write_bio_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
            return false;
        BIO_flush(certificateFile.get());
        BIO_flush(keyFile.get());
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificatePath());
        if (!certificates.isEmpty())
            m_certificate = certificates.first();
        QFile keyText(keyPath());
        if (keyText.open(QIODevice::ReadOnly))
            m_key = QSslKey(keyText.readAll(), QSsl::Ec, QSsl::Pem);
        return isValid();
    }

    template <typename T, typename Read> static T* readPem(const QString& path, Read read) {
        const QByteArray file = QFile::encodeName(path);
        const std::unique_ptr<BIO, int (*)(BIO*)> in(BIO_new_file(file.constData(), "r"), BIO_free);
        return in ? read(in.get(), nullptr, nullptr, nullptr) : nullptr;
    }

    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

} // namespace despachos::test
