/*
 * Finds out why an encrypted connection to a TDS server was refused. refusalReason connects over
 * TCP, sends a pre-login that asks for encryption, gathers the answer packets and reads their
 * ENCRYPTION option. If encryption is offered, handshake runs a TLS 1.2 client handshake through
 * OpenSSL memory BIOs and carries each flight inside pre-login packets. The verify callback
 * noteFault records certificate faults in a Findings object reached through SSL ex-data slot 0,
 * always letting verification go on. reasonsOf then joins those faults into one message. One
 * QDeadlineTimer bounds every network wait, and any failure along the way gives empty text.
 */
#include "core/ServerCertificateCheck.h"

#include "suitedb/OpenSsl.h"
#include "suitedb/SuiteDb.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QStringList>
#include <QTcpSocket>
#include <QTimeZone>
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <optional>
#include <utility>
#include <vector>

namespace despachos::ServerCertificateCheck {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t PreLoginPacket = 0x12;
constexpr std::uint8_t EndOfMessage = 0x01;
// The header is type, status, a big-endian length that counts the header, two zero bytes, the
// packet number and a zero byte.
constexpr std::size_t PacketHeader = 8;
// The packet size of the pre-login, before the login agrees on another.
constexpr std::size_t PacketSize = 4096;
// The pre-login answer and a handshake flight are a few kilobytes; more is no server of ours.
constexpr std::size_t MaxMessage = 65536;

// The PRELOGIN ENCRYPTION option's values.
constexpr std::uint8_t EncryptOn = 0x01;
// Only this answer stops the probe before TLS; any other value goes on to the handshake.
constexpr std::uint8_t EncryptNotSupported = 0x02;

// QTcpSocket's waits take milliseconds; the time left of the probe's deadline, at least 1 so that
// a passed deadline never means "wait for ever".
int msLeft(const QDeadlineTimer& deadline) {
    // The upper bound keeps the int cast in range; callers loop and call again while the deadline
    // allows.
    return int(std::clamp<qint64>(deadline.remainingTime(), 1, 60000));
}

bool connectTo(QTcpSocket& socket, const Server& server, const QDeadlineTimer& deadline) {
    socket.connectToHost(server.host, server.port);
    // Each wait is bounded by msLeft; UnconnectedState means the lookup or the connect has already
    // failed.
    while (socket.state() != QAbstractSocket::ConnectedState) {
        if (deadline.hasExpired() || socket.state() == QAbstractSocket::UnconnectedState)
            return false;
        socket.waitForConnected(msLeft(deadline));
    }
    return true;
}

bool sendAll(QTcpSocket& socket, const Bytes& data, const QDeadlineTimer& deadline) {
    // A partial acceptance by write counts as failure; after that the loop waits until every
    // queued byte is flushed or the deadline passes.
    if (socket.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) != qint64(data.size()))
        return false;
    while (socket.bytesToWrite() > 0)
        if (deadline.hasExpired() || !socket.waitForBytesWritten(msLeft(deadline)))
            return false;
    return true;
}

bool receiveExactly(QTcpSocket& socket, std::uint8_t* data, std::size_t size,
                    const QDeadlineTimer& deadline) {
    while (size > 0) {
        // read returns only what is buffered, possibly 0 bytes, so the function waits for more
        // only while bytes are still owed.
        const qint64 got = socket.read(reinterpret_cast<char*>(data), qint64(size));
        if (got < 0)
            return false;
        data += got;
        size -= std::size_t(got);
        if (size > 0 && (deadline.hasExpired() || !socket.waitForReadyRead(msLeft(deadline))))
            return false;
    }
    return true;
}

// `payload` as packets of `type`, the last one marked as the message's end.
Bytes packets(std::uint8_t type, const Bytes& payload) {
    Bytes out;
    std::size_t at = 0;
    std::uint8_t number = 1;
    // Because this is a do-while, an empty payload still produces one 8-byte packet marked as the
    // end.
    do {
        // Each packet carries at most 4096 - 8 = 4088 payload bytes. A 5000-byte payload goes out
        // as 4088 and then 912 bytes, numbered 1 and 2, with only the second marked as the end.
        const std::size_t size = std::min(payload.size() - at, PacketSize - PacketHeader);
        const bool last = at + size == payload.size();
        const std::size_t length = size + PacketHeader;
        const std::uint8_t header[PacketHeader] = {type,
                                                   last ? EndOfMessage : std::uint8_t(0),
                                                   std::uint8_t(length >> 8),
                                                   std::uint8_t(length),
                                                   0,
                                                   0,
                                                   number++,
                                                   0};
        out.insert(out.end(), header, header + PacketHeader);
        out.insert(out.end(), payload.begin() + std::ptrdiff_t(at),
                   payload.begin() + std::ptrdiff_t(at + size));
        at += size;
    } while (at < payload.size());
    return out;
}

struct Packet {
    std::uint8_t type = 0;
    bool last = false;
    Bytes payload;
};

std::optional<Packet> receivePacket(QTcpSocket& socket, const QDeadlineTimer& deadline) {
    std::uint8_t header[PacketHeader];
    if (!receiveExactly(socket, header, sizeof header, deadline))
        return std::nullopt;
    // The length is big-endian and includes the header. Below 8 it cannot be a packet, and at most
    // it is 65535, which bounds one payload.
    const std::size_t length = (std::size_t(header[2]) << 8) | header[3];
    if (length < PacketHeader)
        return std::nullopt;
    Packet packet;
    packet.type = header[0];
    // Only bit 0 of the status byte decides whether the message ends here.
    packet.last = (header[1] & EndOfMessage) != 0;
    packet.payload.resize(length - PacketHeader);
    if (!receiveExactly(socket, packet.payload.data(), packet.payload.size(), deadline))
        return std::nullopt;
    return packet;
}

// The pre-login of a TDS 7.4 client that asks for encryption: VERSION, ENCRYPTION, INSTOPT (the
// default instance), THREADID, MARS off.
Bytes preLoginRequest() {
    struct Option {
        std::uint8_t token;
        Bytes value;
    };
    const Option options[] = {
        {0x00, {0x0C, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {0x01, {EncryptOn}},
        {0x02, {0x00}},
        {0x03, {0x00, 0x00, 0x00, 0x00}},
        {0x04, {0x00}},
    };
    Bytes out;
    // Values start after five 5-byte option headers and the 0xFF terminator, 5*5+1 = 26 bytes in.
    // Each header carries its value's offset and length, big-endian.
    std::size_t offset = std::size(options) * 5 + 1;
    for (const Option& option : options) {
        out.insert(out.end(), {option.token, std::uint8_t(offset >> 8), std::uint8_t(offset),
                               std::uint8_t(option.value.size() >> 8), std::uint8_t(option.value.size())});
        offset += option.value.size();
    }
    out.push_back(0xFF);
    for (const Option& option : options)
        out.insert(out.end(), option.value.begin(), option.value.end());
    return out;
}

// The ENCRYPTION option of the server's pre-login answer; nullopt when it has none.
std::optional<std::uint8_t> offeredEncryption(const Bytes& answer) {
    // Walks the 5-byte option headers until 0xFF or until the data runs out; each offset counts
    // from the start of the answer.
    for (std::size_t at = 0; at + 5 <= answer.size() && answer[at] != 0xFF; at += 5) {
        const std::size_t offset = (std::size_t(answer[at + 1]) << 8) | answer[at + 2];
        const std::size_t length = (std::size_t(answer[at + 3]) << 8) | answer[at + 4];
        // Token 1 is the ENCRYPTION option; the offset check keeps the one-byte read inside the
        // answer.
        if (answer[at] == 0x01 && length >= 1 && offset < answer.size())
            return answer[offset];
    }
    return std::nullopt;
}

// What the verification of the server's chain found, noted as OpenSSL goes: each fault is noted
// and the verification carries on, so that every fault of the certificate is named, not the
// first alone.
struct Findings {
    bool selfSigned = false;
    // The issuer of the first certificate whose issuer could not be trusted; later ones are not
    // recorded.
    QString unknownIssuer;
    // The expiry of the first expired certificate met; an invalid QDateTime means none was met.
    QDateTime expired;
    QDateTime notYetValid;
    // The names of the last certificate that failed the host or address check.
    QStringList certificateNames;
    QString otherFault;
};

QString nameText(const X509_NAME* name) {
    // Uses the first commonName entry when there is one; otherwise OpenSSL's one-line form of the
    // whole name, cut to fit 256 bytes.
    const int common = SUITEDB_CRYPTO(X509_NAME_get_index_by_NID)(name, NID_commonName, -1);
    if (common >= 0) {
        const ASN1_STRING* value =
            SUITEDB_CRYPTO(X509_NAME_ENTRY_get_data)(SUITEDB_CRYPTO(X509_NAME_get_entry)(name, common));
        return QString::fromUtf8(reinterpret_cast<const char*>(SUITEDB_CRYPTO(ASN1_STRING_get0_data)(value)),
                                 SUITEDB_CRYPTO(ASN1_STRING_length)(value));
    }
    char text[256] = "";
    SUITEDB_CRYPTO(X509_NAME_oneline)(name, text, sizeof text);
    return QString::fromUtf8(text);
}

QDateTime timeOf(const ASN1_TIME* time) {
    std::tm parts{};
    if (time == nullptr || SUITEDB_CRYPTO(ASN1_TIME_to_tm)(time, &parts) != 1)
        return {};
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1; the fields are read as
    // UTC.
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), QTimeZone::utc());
}

// The names a certificate is for: its DNS names and addresses, or its common name without them.
QStringList namesOf(X509* certificate) {
    QStringList names;
    // Null when the certificate has no subject-alternative-name extension; OpenSSL's sk_num gives
    // -1 for null, so the loop is then skipped.
    auto* alternatives = static_cast<GENERAL_NAMES*>(
        SUITEDB_CRYPTO(X509_get_ext_d2i)(certificate, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; i < SUITEDB_CRYPTO(OPENSSL_sk_num)(reinterpret_cast<const OPENSSL_STACK*>(alternatives));
         ++i) {
        const auto* name = static_cast<const GENERAL_NAME*>(
            SUITEDB_CRYPTO(OPENSSL_sk_value)(reinterpret_cast<const OPENSSL_STACK*>(alternatives), i));
        if (name->type == GEN_DNS) {
            const ASN1_STRING* value = name->d.dNSName;
            names.append(
                QString::fromUtf8(reinterpret_cast<const char*>(SUITEDB_CRYPTO(ASN1_STRING_get0_data)(value)),
                                  SUITEDB_CRYPTO(ASN1_STRING_length)(value)));
        } else if (name->type == GEN_IPADD) {
            const ASN1_OCTET_STRING* value = name->d.iPAddress;
            const unsigned char* bytes = SUITEDB_CRYPTO(ASN1_STRING_get0_data)(value);
            const int length = SUITEDB_CRYPTO(ASN1_STRING_length)(value);
            QHostAddress address;
            // Four bytes are an IPv4 address, assembled big-endian; 16 bytes are IPv6. Other
            // lengths leave the address null, and it is skipped.
            if (length == 4)
                address.setAddress((quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) |
                                   (quint32(bytes[2]) << 8) | quint32(bytes[3]));
            else if (length == 16)
                address.setAddress(bytes);
            if (!address.isNull())
                names.append(address.toString());
        }
    }
    SUITEDB_CRYPTO(GENERAL_NAMES_free)(alternatives);
    // The subject name is used only when no DNS name or address was found.
    if (names.isEmpty())
        names.append(nameText(SUITEDB_CRYPTO(X509_get_subject_name)(certificate)));
    return names;
}

// OpenSSL calls this for each check of the chain. Returning 1 even on a fault keeps verification
// going, so every fault is collected and the handshake result itself decides nothing.
int noteFault(int verified, X509_STORE_CTX* store) {
    if (verified == 1)
        return 1;
    // The SSL object is found through the store context, and the Findings through ex-data slot 0,
    // which handshake set.
    auto* ssl = static_cast<SSL*>(
        SUITEDB_CRYPTO(X509_STORE_CTX_get_ex_data)(store, SUITEDB_SSL(SSL_get_ex_data_X509_STORE_CTX_idx)()));
    auto* findings = static_cast<Findings*>(SUITEDB_SSL(SSL_get_ex_data)(ssl, 0));
    X509* certificate = SUITEDB_CRYPTO(X509_STORE_CTX_get_current_cert)(store);
    // Without Findings or a certificate there is nothing to record, yet verification still
    // continues.
    if (findings == nullptr || certificate == nullptr)
        return 1;
    const int fault = SUITEDB_CRYPTO(X509_STORE_CTX_get_error)(store);
    switch (fault) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        findings->selfSigned = true;
        break;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        if (findings->unknownIssuer.isEmpty())
            findings->unknownIssuer = nameText(SUITEDB_CRYPTO(X509_get_issuer_name)(certificate));
        break;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        if (!findings->expired.isValid())
            findings->expired = timeOf(SUITEDB_CRYPTO(X509_get0_notAfter)(certificate));
        break;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        if (!findings->notYetValid.isValid())
            findings->notYetValid = timeOf(SUITEDB_CRYPTO(X509_get0_notBefore)(certificate));
        break;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        findings->certificateNames = namesOf(certificate);
        break;
    default:
        // Only the first fault not listed above is kept, in OpenSSL's own wording.
        if (findings->otherFault.isEmpty())
            findings->otherFault = QString::fromUtf8(SUITEDB_CRYPTO(X509_verify_cert_error_string)(fault));
    }
    return 1;
}

QString dateText(const QDateTime& time) {
    // Certificate times are UTC; they are shown as a local day/month/year.
    return time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString reasonsOf(const Findings& findings, const Server& server) {
    // Names where the trusted authorities came from: the system's store or the given CA file.
    const QString authorities =
        server.caFile.isEmpty() ? QStringLiteral("del sistema") : QStringLiteral("de ") + server.caFile;
    QStringList reasons;
    // A self-signed certificate is reported instead of an unknown issuer, never together with it.
    if (findings.selfSigned)
        reasons.append(QStringLiteral("el certificado del servidor es autofirmado y no lo emitió ninguna "
                                      "autoridad de confianza %1")
                           .arg(authorities));
    else if (!findings.unknownIssuer.isEmpty())
        reasons.append(QStringLiteral("el certificado del servidor lo emitió «%1», que no es una autoridad "
                                      "de confianza %2")
                           .arg(findings.unknownIssuer, authorities));
    if (findings.expired.isValid())
        reasons.append(
            QStringLiteral("el certificado del servidor venció el %1").arg(dateText(findings.expired)));
    if (findings.notYetValid.isValid())
        reasons.append(QStringLiteral("el certificado del servidor no es válido hasta el %1")
                           .arg(dateText(findings.notYetValid)));
    if (!findings.certificateNames.isEmpty())
        reasons.append(QStringLiteral("el certificado del servidor es para %1, no para %2")
                           .arg(findings.certificateNames.join(QLatin1String(", ")), server.host));
    if (!findings.otherFault.isEmpty())
        reasons.append(
            QStringLiteral("el certificado del servidor no es válido (%1)").arg(findings.otherFault));
    // Reasons are joined with "; "; the text is empty when nothing was recorded.
    return reasons.join(QLatin1String("; "));
}

struct SslContextFree {
    void operator()(SSL_CTX* context) const { SUITEDB_SSL(SSL_CTX_free)(context); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SUITEDB_SSL(SSL_free)(ssl); }
};

// The handshake over the pre-login packets; the faults its verification noted.
QString handshake(QTcpSocket& socket, const Server& server, const QDeadlineTimer& deadline) {
    const std::unique_ptr<SSL_CTX, SslContextFree> context(
        SUITEDB_SSL(SSL_CTX_new)(SUITEDB_SSL(TLS_client_method)()));
    if (!context)
        return {};
    // What SQL Server and FreeTDS speak inside the pre-login.
    SUITEDB_SSL(SSL_CTX_ctrl)(context.get(), SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    // The same minimum and maximum pin the handshake to TLS 1.2 exactly.
    SUITEDB_SSL(SSL_CTX_ctrl)(context.get(), SSL_CTRL_SET_MAX_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    const QByteArray caFile = server.caFile.toLocal8Bit();
    // The system's default trust store is used unless a CA file is named. If loading fails, there
    // is nothing to verify against, so no reason is produced and the error queue is cleared.
    if ((server.caFile.isEmpty()
             ? SUITEDB_SSL(SSL_CTX_set_default_verify_paths)(context.get())
             : SUITEDB_SSL(SSL_CTX_load_verify_locations)(context.get(), caFile.constData(), nullptr)) != 1) {
        SUITEDB_CRYPTO(ERR_clear_error)();
        return {};
    }
    const std::unique_ptr<SSL, SslFree> ssl(SUITEDB_SSL(SSL_new)(context.get()));
    if (!ssl)
        return {};
    Findings findings;
    // Slot 0 hands the local Findings to noteFault; it lives until handshake returns, after every
    // callback has run.
    SUITEDB_SSL(SSL_set_ex_data)(ssl.get(), 0, &findings);
    // SSL_VERIFY_PEER makes OpenSSL verify the server's chain and call noteFault for each check.
    SUITEDB_SSL(SSL_set_verify)(ssl.get(), SSL_VERIFY_PEER, noteFault);
    const QByteArray host = server.host.toUtf8();
    // Makes verification compare the certificate with the host, which raises the hostname or IP
    // mismatch faults.
    SUITEDB_SSL(SSL_set1_host)(ssl.get(), host.constData());
    // Two memory BIOs, owned by the SSL from here on. The handshake writes its output into one and
    // reads the server's bytes from the other, and this code moves the bytes itself inside
    // pre-login packets.
    SUITEDB_SSL(SSL_set_bio)
    (ssl.get(), SUITEDB_CRYPTO(BIO_new)(SUITEDB_CRYPTO(BIO_s_mem)()),
     SUITEDB_CRYPTO(BIO_new)(SUITEDB_CRYPTO(BIO_s_mem)()));
    SUITEDB_SSL(SSL_set_connect_state)(ssl.get());
    for (;;) {
        // Each round runs the handshake, sends whatever it produced, and feeds it the next server
        // packet if it wants to read.
        const int result = SUITEDB_SSL(SSL_do_handshake)(ssl.get());
        BIO* out = SUITEDB_SSL(SSL_get_wbio)(ssl.get());
        // Everything waiting in the write BIO goes out as one pre-login message.
        Bytes flight(std::size_t(SUITEDB_CRYPTO(BIO_ctrl_pending)(out)));
        if (!flight.empty() &&
            (SUITEDB_CRYPTO(BIO_read)(out, flight.data(), int(flight.size())) != int(flight.size()) ||
             !sendAll(socket, packets(PreLoginPacket, flight), deadline)))
            break;
        // A handshake that breaks off for another cause (a protocol this probe does not offer, the
        // server gone) names nothing: the driver may have fared otherwise.
        if (result == 1 || SUITEDB_SSL(SSL_get_error)(ssl.get(), result) != SSL_ERROR_WANT_READ)
            break;
        const std::optional<Packet> packet = receivePacket(socket, deadline);
        // The server's TLS records must arrive in pre-login packets; any other packet type ends
        // the loop.
        if (!packet || packet->type != PreLoginPacket)
            break;
        SUITEDB_CRYPTO(BIO_write)
        (SUITEDB_SSL(SSL_get_rbio)(ssl.get()), packet->payload.data(), int(packet->payload.size()));
    }
    // Leaves no OpenSSL errors queued for later users of the library on this thread.
    SUITEDB_CRYPTO(ERR_clear_error)();
    // Reasons come from the findings however the loop ended, so faults recorded before a break
    // still count.
    return reasonsOf(findings, server);
}

} // namespace

QString refusalReason(const Server& server, int timeoutSeconds) {
    // At least one second, even for a zero or negative timeout; this single deadline covers the
    // connect, the pre-login and the handshake.
    const QDeadlineTimer deadline(std::chrono::seconds(std::max(1, timeoutSeconds)));
    QTcpSocket socket;
    if (!connectTo(socket, server, deadline) ||
        !sendAll(socket, packets(PreLoginPacket, preLoginRequest()), deadline))
        return {};
    Bytes answer;
    for (;;) {
        const std::optional<Packet> packet = receivePacket(socket, deadline);
        // Rebuilds the answer from packets until the end flag, giving up past 65536 bytes in
        // total.
        if (!packet || answer.size() + packet->payload.size() > MaxMessage)
            return {};
        answer.insert(answer.end(), packet->payload.begin(), packet->payload.end());
        if (packet->last)
            break;
    }
    const std::optional<std::uint8_t> encryption = offeredEncryption(answer);
    // With no ENCRYPTION option, or one saying encryption is not supported, there is no
    // certificate to explain.
    if (!encryption || *encryption == EncryptNotSupported)
        return {};
    try {
        return handshake(socket, server, deadline);
    } catch (const suitedb::Error&) {
        // OpenSSL could not be loaded: the driver's own text says enough.
        return {};
    }
}

// Puts a reason from refusalReason into the full message shown to the user, ending with a period.
QString failureLine(const QString& reason) {
    return QStringLiteral("No se pudo establecer la conexión cifrada con el servidor: %1.").arg(reason);
}

} // namespace despachos::ServerCertificateCheck
