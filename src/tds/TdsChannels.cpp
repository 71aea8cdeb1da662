/*
 * Carries the server's TDS bytes over a socket under time limits, either bare or under TLS through
 * OpenSSL. SocketChannel turns its limits into time points that bound each wait: awaitMessage
 * starts the idle clock, the first byte read switches to the message clock, and the first write
 * after awaitMessage starts the answer's pace clock. TlsChannel never touches the socket itself.
 * OpenSSL works on two memory BIOs, and sendPending and receiveRecord move bytes between those
 * BIOs and the SocketChannel. Outgoing records are wrapped in pre-login packets only while the
 * handshake runs.
 */
#include "tds/TdsChannels.h"

#include "suitedb/OpenSsl.h"

#include <algorithm>
#include <limits>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <stdexcept>

namespace tds {

namespace {

// The largest TLS record: 16 KiB of data and room for its protection.
constexpr std::size_t MaxRecord = 18432;
// A handshake message larger than this is no client of ours.
constexpr std::size_t MaxHandshakeMessage = 65536;

// Takes the oldest error from OpenSSL's per-thread queue and then empties the queue, so a later
// failure cannot report a stale reason. The result is an empty string when the queue held nothing.
std::string openSslReason() {
    const unsigned long code = SUITEDB_CRYPTO(ERR_get_error)();
    char text[256] = "";
    if (code != 0)
        SUITEDB_CRYPTO(ERR_error_string_n)(code, text, sizeof text);
    SUITEDB_CRYPTO(ERR_clear_error)();
    return text;
}

} // namespace

// Example: with a 10-second limit and a deadline 4 seconds away, the result is the deadline. With
// 0 seconds only the deadline applies, and that may be max.
SocketChannel::Clock::time_point SocketChannel::within(int seconds) const {
    if (seconds <= 0)
        return m_deadline;
    return std::min(m_deadline, Clock::now() + std::chrono::seconds(seconds));
}

// The milliseconds left are recomputed on every pass, so a wait cut short by a signal resumes with
// only the remaining time. Rounding up keeps a 0.4 ms remainder from becoming a zero timeout, and
// the clamp fits far-off times into an int. An `until` of max waits with no timeout (-1).
bool SocketChannel::waitFor(Readiness readiness, Clock::time_point until) const {
    for (;;) {
        int timeout = -1;
        if (until != Clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return false;
            timeout = int(std::min<std::int64_t>(left, std::numeric_limits<int>::max()));
        }
        // 0 when the time passed or a signal came: the loop sees which.
        const int ready = tds::waitFor(m_socket, readiness, timeout);
        // A positive result means ready and a negative one means an error; either ends the wait.
        if (ready != 0)
            return ready > 0;
    }
}

// Example: with writeSeconds 10 and a pace of 1000 bytes a second, an answer of which 5000 bytes
// have been taken may wait until 15 seconds after it began. Each byte taken pushes the end further
// out.
SocketChannel::Clock::time_point SocketChannel::answerPaceEnd() const {
    const std::size_t pace = m_limits.answerBytesPerSecond;
    if (pace == 0 || m_answerBegan == Clock::time_point::max())
        return Clock::time_point::max();
    return m_answerBegan + std::chrono::seconds(m_limits.writeSeconds) +
           std::chrono::milliseconds(m_answerSent * 1000 / pace);
}

void SocketChannel::awaitMessage() {
    m_answerBegan = Clock::time_point::max(); // what is written next answers this message
    // The first byte is waited for under the idle limit; read moves to the message limit once that
    // byte arrives.
    m_awaitingFirstByte = true;
    m_readEnd = within(m_limits.idleSeconds);
}

bool SocketChannel::read(std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // Each wait is bounded by both the current phase's end and the overall deadline.
        if (!waitFor(Readiness::Read, std::min(m_readEnd, m_deadline)))
            return false;
        const std::ptrdiff_t got = receiveSome(m_socket, data, size);
        // A result of 0 is treated as "nothing yet" and the read waits again; only a negative
        // result ends it with false.
        if (got == 0)
            continue;
        if (got < 0)
            return false;
        if (m_awaitingFirstByte) {
            // The message has begun: the rest of it has its own time, however it is cut up.
            m_awaitingFirstByte = false;
            m_readEnd = within(m_limits.messageSeconds);
        }
        data += got;
        size -= std::size_t(got);
    }
    return true;
}

bool SocketChannel::write(const std::uint8_t* data, std::size_t size) {
    // Never blocked in send(): a client that stops reading is waited for only so long.
    const Clock::time_point until = within(m_limits.writeSeconds);
    // Only the first write after awaitMessage resets the clock. Later writes of the same answer
    // add to m_answerSent, so the pace is measured over the whole answer and not per write.
    if (m_answerBegan == Clock::time_point::max()) {
        m_answerBegan = Clock::now();
        m_answerSent = 0;
    }
    while (size > 0) {
        const std::ptrdiff_t sent = sendSome(m_socket, data, size);
        if (sent == 0) {
            // The wait ends at whichever comes first: this write's own limit, or the moment the
            // answer falls behind its pace.
            if (!waitFor(Readiness::Write, std::min(until, answerPaceEnd())))
                return false;
            continue;
        }
        if (sent < 0)
            return false;
        m_answerSent += std::uint64_t(sent);
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

// On either failure the context is freed before throwing, because a constructor that throws never
// runs its destructor.
TlsContext::TlsContext(const std::string& certificateFile, const std::string& keyFile) {
    m_context = SUITEDB_SSL(SSL_CTX_new)(SUITEDB_SSL(TLS_server_method)());
    if (m_context == nullptr)
        throw std::runtime_error("TLS: " + openSslReason());
    // TLS 1.2 is what every TDS 7.x client speaks inside the pre-login; no session tickets, which
    // would reach a client after it has left the pre-login packets behind.
    SUITEDB_SSL(SSL_CTX_ctrl)(m_context, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    SUITEDB_SSL(SSL_CTX_ctrl)(m_context, SSL_CTRL_SET_MAX_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    SUITEDB_SSL(SSL_CTX_set_options)(m_context, SSL_OP_NO_TICKET);
    // A chain file lets intermediate certificates follow the server's certificate.
    if (SUITEDB_SSL(SSL_CTX_use_certificate_chain_file)(m_context, certificateFile.c_str()) != 1) {
        const std::string reason = openSslReason();
        SUITEDB_SSL(SSL_CTX_free)(m_context);
        throw std::runtime_error("no se pudo leer el certificado " + certificateFile + ": " + reason);
    }
    // SSL_CTX_check_private_key confirms that the key matches the loaded certificate, so a
    // mismatched pair fails here and not at each handshake.
    if (SUITEDB_SSL(SSL_CTX_use_PrivateKey_file)(m_context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SUITEDB_SSL(SSL_CTX_check_private_key)(m_context) != 1) {
        const std::string reason = openSslReason();
        SUITEDB_SSL(SSL_CTX_free)(m_context);
        throw std::runtime_error("no se pudo usar la clave " + keyFile + ": " + reason);
    }
}

TlsContext::~TlsContext() {
    SUITEDB_SSL(SSL_CTX_free)(m_context);
}

// After SSL_set_bio, the SSL object owns both memory BIOs and frees them along with itself. If
// SSL_new fails, m_ssl stays null and handshake returns false.
TlsChannel::TlsChannel(SocketChannel& transport, const TlsContext& context) : m_transport(transport) {
    m_ssl = SUITEDB_SSL(SSL_new)(context.get());
    if (m_ssl != nullptr) {
        SUITEDB_SSL(SSL_set_bio)
        (m_ssl, SUITEDB_CRYPTO(BIO_new)(SUITEDB_CRYPTO(BIO_s_mem)()),
         SUITEDB_CRYPTO(BIO_new)(SUITEDB_CRYPTO(BIO_s_mem)()));
        SUITEDB_SSL(SSL_set_accept_state)(m_ssl);
    }
}

TlsChannel::~TlsChannel() {
    SUITEDB_SSL(SSL_free)(m_ssl);
}

// Drains everything TLS has queued in its write BIO with a single read.
bool TlsChannel::sendPending(bool wrapped) {
    BIO* out = SUITEDB_SSL(SSL_get_wbio)(m_ssl);
    Bytes pending(std::size_t(SUITEDB_CRYPTO(BIO_ctrl_pending)(out)));
    if (pending.empty())
        return true;
    if (SUITEDB_CRYPTO(BIO_read)(out, pending.data(), int(pending.size())) != int(pending.size()))
        return false;
    if (!wrapped)
        return m_transport.write(pending.data(), pending.size());
    // Example: a 5000-byte handshake flight goes out as two pre-login packets carrying 4088 and
    // 912 bytes.
    const Bytes packets = packetize(PacketType::PreLogin, pending, 4096);
    return m_transport.write(packets.data(), packets.size());
}

bool TlsChannel::receiveRecord() {
    // One record at a time, so that nothing after it (an attention) is taken off the socket.
    std::uint8_t header[5];
    if (!m_transport.read(header, sizeof header))
        return false;
    // Bytes 3 and 4 of the record header hold its length big-endian: a header ending 0x01 0x00
    // announces 256 bytes.
    const std::size_t length = (std::size_t(header[3]) << 8) | header[4];
    // A record longer than any TLS record is refused, which also bounds the allocation below.
    if (length > MaxRecord)
        return false;
    Bytes record(header, header + sizeof header);
    record.resize(sizeof header + length);
    if (!m_transport.read(record.data() + sizeof header, length))
        return false;
    return SUITEDB_CRYPTO(BIO_write)(SUITEDB_SSL(SSL_get_rbio)(m_ssl), record.data(), int(record.size())) ==
           int(record.size());
}

// Each pass lets OpenSSL advance, then sends whatever it produced, even on the pass that finishes,
// because that last flight must still reach the client. When OpenSSL wants input, the next client
// message must be a pre-login message, and its whole payload goes into the read BIO.
bool TlsChannel::handshake() {
    if (m_ssl == nullptr)
        return false;
    for (;;) {
        const int result = SUITEDB_SSL(SSL_do_handshake)(m_ssl);
        if (!sendPending(true))
            return false;
        if (result == 1)
            return true;
        // Any outcome other than wanting more input ends the handshake. The error queue is cleared
        // so the errors do not carry over to the next call on this thread.
        if (SUITEDB_SSL(SSL_get_error)(m_ssl, result) != SSL_ERROR_WANT_READ) {
            SUITEDB_CRYPTO(ERR_clear_error)();
            return false;
        }
        const auto message = readMessage(m_transport, MaxHandshakeMessage);
        if (!message || message->type != PacketType::PreLogin)
            return false;
        SUITEDB_CRYPTO(BIO_write)
        (SUITEDB_SSL(SSL_get_rbio)(m_ssl), message->payload.data(), int(message->payload.size()));
    }
}

bool TlsChannel::read(std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // The request is capped at 2^30 bytes so its size fits SSL_read's int.
        const int got = SUITEDB_SSL(SSL_read)(m_ssl, data, int(std::min<std::size_t>(size, 1 << 30)));
        if (got > 0) {
            data += got;
            size -= std::size_t(got);
            continue;
        }
        // When a record is incomplete, anything OpenSSL has queued to send goes out first, and
        // only then is the next record fetched from the socket.
        if (SUITEDB_SSL(SSL_get_error)(m_ssl, got) != SSL_ERROR_WANT_READ || !sendPending(false) ||
            !receiveRecord()) {
            SUITEDB_CRYPTO(ERR_clear_error)();
            return false;
        }
    }
    return true;
}

// Each piece SSL_write encrypts into the memory BIO is sent at once, so nothing is left buffered
// when write returns.
bool TlsChannel::write(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const int put = SUITEDB_SSL(SSL_write)(m_ssl, data, int(std::min<std::size_t>(size, 1 << 30)));
        if (put <= 0) {
            SUITEDB_CRYPTO(ERR_clear_error)();
            return false;
        }
        data += put;
        size -= std::size_t(put);
        if (!sendPending(false))
            return false;
    }
    return true;
}

} // namespace tds
