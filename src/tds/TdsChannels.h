#pragma once

// The two ways the test server's bytes travel: bare on the socket, or under TLS as SQL Server
// lays it out inside the pre-login. There the handshake's records are the payload of pre-login
// packets; once it is done they travel bare on the connection, the TDS packets inside them.
//
// No peer holds the server: a message must arrive whole within its time once begun (a client
// that sends it a byte at a time is let go, not waited for byte by byte), every write must be
// taken within its time (a client that stops reading is let go), and a deadline can bound a
// whole phase, such as everything before the login's answer, TLS handshake included. An answer
// must be taken at a least pace, however each write makes progress.
//
// Usage: SocketChannel plain(fd); plain.setLimits({idle, message, write, pace}); for TLS, TlsChannel
// tls(plain, ctx); tls.handshake() after the pre-login answer, then read and write through tls
// (or, when only the login was to be encrypted, through plain again after it).

#include "tds/TdsCodec.h"
#include "tds/TdsSocket.h"

#include <chrono>
#include <memory>
#include <string>

using SSL_CTX = struct ssl_ctx_st;
using SSL = struct ssl_st;

namespace tds {

// Seconds a peer may take (0: no limit).
struct ChannelLimits {
    int idleSeconds = 0;    // to begin the next message
    int messageSeconds = 0; // to send the rest of a message once its first byte has come
    int writeSeconds = 0;   // to take each write
    // The pace at which it must take an answer (the writes between two messages it sends): after
    // writeSeconds, at least this many bytes a second on average from the answer's first write,
    // so that a client taking a few bytes at a time is let go (0: any pace).
    std::size_t answerBytesPerSecond = 0;
};

class SocketChannel final : public Channel {
public:
    using Clock = std::chrono::steady_clock;

    explicit SocketChannel(SocketHandle socket) : m_socket(socket) {}
    void setLimits(const ChannelLimits& limits) { m_limits = limits; }
    void setIdleLimit(int seconds) { m_limits.idleSeconds = seconds; }
    // Every read and write ends by `deadline` whatever the limits; Clock::time_point::max() lifts it.
    void setDeadline(Clock::time_point deadline) { m_deadline = deadline; }

    void awaitMessage() override;
    bool read(std::uint8_t* data, std::size_t size) override;
    bool write(const std::uint8_t* data, std::size_t size) override;
    SocketHandle socket() const { return m_socket; }

private:
    // False when the socket is not ready for `readiness` by `until`.
    bool waitFor(Readiness readiness, Clock::time_point until) const;
    // `seconds` from now, or never for 0, and no later than the deadline.
    Clock::time_point within(int seconds) const;
    // When the answer under way falls behind its least pace; Clock::time_point::max() without one.
    Clock::time_point answerPaceEnd() const;

    SocketHandle m_socket;
    ChannelLimits m_limits;
    Clock::time_point m_deadline = Clock::time_point::max();
    // Until the first byte of a message comes, reads wait until m_readEnd from the idle limit;
    // after it, until the message limit from that byte.
    bool m_awaitingFirstByte = false;
    Clock::time_point m_readEnd = Clock::time_point::max();
    // The answer being written: since when, and how many of its bytes the socket took.
    Clock::time_point m_answerBegan = Clock::time_point::max();
    std::uint64_t m_answerSent = 0;
};

// A certificate and its key, read once; shared by every session of a server.
class TlsContext {
public:
    // Raises std::runtime_error with the reason when either file cannot be used.
    TlsContext(const std::string& certificateFile, const std::string& keyFile);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;
    SSL_CTX* get() const { return m_context; }

private:
    SSL_CTX* m_context = nullptr;
};

class TlsChannel final : public Channel {
public:
    TlsChannel(SocketChannel& transport, const TlsContext& context);
    ~TlsChannel() override;
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // The handshake, its records inside pre-login packets; false when it failed.
    bool handshake();
    void awaitMessage() override { m_transport.awaitMessage(); }
    bool read(std::uint8_t* data, std::size_t size) override;
    bool write(const std::uint8_t* data, std::size_t size) override;

private:
    // Sends what TLS has written, inside a pre-login packet during the handshake.
    bool sendPending(bool wrapped);
    // Hands TLS one more record from the connection.
    bool receiveRecord();

    SocketChannel& m_transport;
    SSL* m_ssl = nullptr;
};

} // namespace tds
