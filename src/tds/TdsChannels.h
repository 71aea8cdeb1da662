#pragma once

// The two ways the test server's bytes travel: bare on the socket, or under TLS as SQL Server
// lays it out inside the pre-login. There the handshake's records are the payload of pre-login
// packets; once it is done they travel bare on the connection, the TDS packets inside them.
//
// Usage: SocketChannel plain(fd); plain.setSilenceLimit(30); for TLS, TlsChannel tls(plain, ctx);
// tls.handshake() after the pre-login answer, then read and write through tls (or, when only the
// login was to be encrypted, through plain again after it).

#include "tds/TdsCodec.h"

#include <memory>
#include <string>

using SSL_CTX = struct ssl_ctx_st;
using SSL = struct ssl_st;

namespace tds {

class SocketChannel final : public Channel {
public:
    explicit SocketChannel(int socket) : m_socket(socket) {}
    // Seconds the peer may stay silent while a read waits (0: no limit).
    void setSilenceLimit(int seconds) { m_silenceSeconds = seconds; }
    bool read(std::uint8_t* data, std::size_t size) override;
    bool write(const std::uint8_t* data, std::size_t size) override;
    int socket() const { return m_socket; }

private:
    bool waitReadable() const;

    int m_socket;
    int m_silenceSeconds = 0;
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
