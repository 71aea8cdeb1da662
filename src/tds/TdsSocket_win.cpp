/*
 * Gives the same socket calls on Windows through Winsock, which is started on first use. Each
 * socket's inherit flag is cleared after it is created or accepted. Client sockets are switched to
 * non-blocking mode, because Winsock's send and recv take no don't-wait flag, and waits go through
 * WSAPoll. Lacking socketpair and a shutdown that ends accept, the file builds its wake-up pair
 * from a checked loopback connection and wakes accept with a throwaway connection to the listener.
 * Failure text comes from the system's own messages, converted to UTF-8.
 */
#include "tds/TdsSocket.h"

#include <algorithm>
#include <climits>
#include <system_error>

// Winsock 2 before anything that includes windows.h, which would bring in the old Winsock.
// clang-format off
#include <winsock2.h>
#include <mstcpip.h>
#include <windows.h>
#include <ws2tcpip.h>
// clang-format on

namespace tds {

namespace {

SOCKET handle(SocketHandle socket) {
    return static_cast<SOCKET>(socket);
}

// Winsock is started once, by the first call that needs it, and left to the end of the process.
void startWinsock() {
    // A function-local static is initialised once, even under concurrent first calls, so
    // WSAStartup runs once per process; its result is not acted on here.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

std::string lastFailure() {
    const int code = WSAGetLastError();
    wchar_t* text = nullptr;
    // The system allocates the UTF-16 text itself, freed by LocalFree below. It is converted to
    // UTF-8 in two passes, first measuring and then writing, and the trailing line break and
    // spaces are trimmed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
        reason.resize(std::size_t(size));
        WideCharToMultiByte(CP_UTF8, 0, text, int(length), reason.data(), size, nullptr, nullptr);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
            reason.pop_back();
    }
    LocalFree(text);
    // When the system has no text for the code, the reason falls back to "error " followed by the
    // code's decimal number.
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

// A stream socket that no program this process starts inherits.
SOCKET newSocket() {
    startWinsock();
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // socket() has no flag against inheritance on Windows, so the flag is cleared on the handle
    // once it exists.
    if (socket != INVALID_SOCKET)
        SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    return socket;
}

// Winsock's send and recv have no per-call don't-wait flag, so sendSome and receiveSome rely on
// the socket itself being non-blocking. setUpClient, connectToLoopback and openWakePair set it.
void setNonBlocking(SOCKET socket) {
    u_long on = 1;
    ioctlsocket(socket, FIONBIO, &on);
}

// Winsock takes option values through char pointers; the size comes from the value's own type, so
// BOOL and int options pass their real widths.
template <typename Option> void setOption(SOCKET socket, int level, int name, const Option& value) {
    ::setsockopt(socket, level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

sockaddr_in ipv4(std::uint32_t address, std::uint16_t port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(address);
    where.sin_port = htons(port);
    return where;
}

sockaddr_in localAddress(SOCKET socket) {
    sockaddr_in where{};
    int length = sizeof where;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&where), &length);
    return where;
}

short pollEvents(Readiness readiness) {
    // WSAPoll is asked for normal data only: POLLRDNORM for reading, POLLWRNORM for writing.
    return readiness == Readiness::Read ? POLLRDNORM : POLLWRNORM;
}

int pollAnswer(int ready) {
    if (ready == SOCKET_ERROR)
        return WSAGetLastError() == WSAEINTR ? 0 : -1;
    return ready;
}

} // namespace

std::optional<std::uint32_t> parseIPv4(const std::string& text) {
    startWinsock();
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return ntohl(address.s_addr);
}

SocketHandle openListener(std::uint32_t address, std::uint16_t port, std::string& reason) {
    const SOCKET listener = newSocket();
    if (listener == INVALID_SOCKET) {
        reason = lastFailure();
        return NoSocket;
    }
    // Windows lets a port in TIME_WAIT be bound again by itself; SO_REUSEADDR would let another
    // program take the port from under the server.
    setOption(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, BOOL(TRUE));
    const sockaddr_in where = ipv4(address, port);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&where), sizeof where) == SOCKET_ERROR ||
        ::listen(listener, 16) == SOCKET_ERROR) {
        reason = lastFailure();
        ::closesocket(listener);
        return NoSocket;
    }
    return SocketHandle(listener);
}

std::uint16_t localPort(SocketHandle listener) {
    return ntohs(localAddress(handle(listener)).sin_port);
}

AcceptStatus acceptClient(SocketHandle listener, SocketHandle& client) {
    const SOCKET socket = ::accept(handle(listener), nullptr, nullptr);
    if (socket != INVALID_SOCKET) {
        // Winsock's accept has no flag against inheritance, so the accepted socket's flag is
        // cleared here, as newSocket does.
        SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
        client = SocketHandle(socket);
        return AcceptStatus::Accepted;
    }
    client = NoSocket;
    switch (WSAGetLastError()) {
    // Out of sockets or buffer space: a state that can pass, unlike a closed listener.
    case WSAEMFILE:
    case WSAENOBUFS:
        return AcceptStatus::OutOfResources;
    // An interrupted or invalid accept, or a handle that is no longer a socket, all mean the
    // listener can no longer be waited on.
    case WSAEINTR:
    case WSAEINVAL:
    case WSAENOTSOCK:
        return AcceptStatus::ListenerClosed;
    default:
        return AcceptStatus::Failed;
    }
}

void wakeAccept(SocketHandle listener) {
    // Shutting a listener down does not end a wait in accept() on Windows, and closing it under
    // the waiting thread could hand its number to another socket: a connection of its own ends
    // the wait instead (closed gracefully, it stays in the queue until taken).
    sockaddr_in where = localAddress(handle(listener));
    if (where.sin_addr.s_addr == htonl(INADDR_ANY))
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const SOCKET waker = newSocket();
    if (waker == INVALID_SOCKET)
        return;
    ::connect(waker, reinterpret_cast<const sockaddr*>(&where), sizeof where);
    ::closesocket(waker);
}

void setUpClient(SocketHandle client, int keepaliveSeconds) {
    const SOCKET socket = handle(client);
    setNonBlocking(socket);
    setOption(socket, IPPROTO_TCP, TCP_NODELAY, BOOL(TRUE));
    if (keepaliveSeconds <= 0)
        return;
    // Windows probes ten times, not four; the time before the first probe and between them is ours.
    setOption(socket, SOL_SOCKET, SO_KEEPALIVE, BOOL(TRUE));
    tcp_keepalive times{};
    times.onoff = 1;
    // Both times go in milliseconds. With 60, the first probe comes after 60000 ms of silence and
    // the next ones 15000 ms apart, so with ten probes a gone machine is noticed after about 60 +
    // 10 × 15 = 210 s.
    times.keepalivetime = ULONG(keepaliveSeconds) * 1000;
    times.keepaliveinterval = ULONG(std::max(1, keepaliveSeconds / 4)) * 1000;
    DWORD returned = 0;
    WSAIoctl(socket, SIO_KEEPALIVE_VALS, &times, sizeof times, nullptr, 0, &returned, nullptr, nullptr);
}

SocketHandle connectToLoopback(std::uint16_t port, int receiveBuffer) {
    const SOCKET socket = newSocket();
    if (socket == INVALID_SOCKET)
        return NoSocket;
    if (receiveBuffer > 0)
        setOption(socket, SOL_SOCKET, SO_RCVBUF, receiveBuffer);
    const sockaddr_in where = ipv4(INADDR_LOOPBACK, port);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) == SOCKET_ERROR) {
        ::closesocket(socket);
        return NoSocket;
    }
    // Non-blocking mode is set only after connect, so the connect above waits for the handshake to
    // finish instead of failing with WSAEWOULDBLOCK.
    setNonBlocking(socket);
    return SocketHandle(socket);
}

std::array<SocketHandle, 2> openWakePair() {
    // Windows has no socketpair(): two ends of a loopback connection, the accepted end checked to
    // be the one this process connected (another program could connect to the port meanwhile).
    std::string reason;
    const SocketHandle listener = openListener(INADDR_LOOPBACK, 0, reason);
    if (listener == NoSocket)
        throw std::system_error(WSAGetLastError(), std::system_category(), "wake-up listener: " + reason);
    // connect returns once the handshake is done and the connection is queued on the listener, so
    // the accept below finds it on the same thread.
    const SocketHandle sender = connectToLoopback(localPort(listener));
    if (sender == NoSocket) {
        const int code = WSAGetLastError();
        closeSocket(listener);
        throw std::system_error(code, std::system_category(), "wake-up connection");
    }
    // The sender's own address and port, which the listener sees as the peer of the matching
    // accepted connection.
    const sockaddr_in expected = localAddress(handle(sender));
    for (;;) {
        sockaddr_in peer{};
        int length = sizeof peer;
        const SOCKET receiver = ::accept(handle(listener), reinterpret_cast<sockaddr*>(&peer), &length);
        if (receiver == INVALID_SOCKET) {
            const int code = WSAGetLastError();
            closeSocket(sender);
            closeSocket(listener);
            throw std::system_error(code, std::system_category(), "wake-up connection");
        }
        // Both addresses come from the system in network byte order, so port and address compare
        // directly.
        if (peer.sin_port == expected.sin_port && peer.sin_addr.s_addr == expected.sin_addr.s_addr) {
            closeSocket(listener);
            SetHandleInformation(reinterpret_cast<HANDLE>(receiver), HANDLE_FLAG_INHERIT, 0);
            setNonBlocking(receiver);
            return {SocketHandle(receiver), sender};
        }
        ::closesocket(receiver);
    }
}

std::ptrdiff_t sendSome(SocketHandle socket, const std::uint8_t* data, std::size_t size) {
    // send takes an int length, so a buffer over INT_MAX bytes goes out in part, and the caller
    // sees the smaller count as with any partial send.
    const int length = int(std::min<std::size_t>(size, INT_MAX));
    for (;;) {
        const int sent = ::send(handle(socket), reinterpret_cast<const char*>(data), length, 0);
        if (sent != SOCKET_ERROR)
            return sent;
        const int code = WSAGetLastError();
        if (code == WSAEWOULDBLOCK)
            return 0;
        if (code != WSAEINTR)
            return -1;
    }
}

std::ptrdiff_t receiveSome(SocketHandle socket, std::uint8_t* data, std::size_t size) {
    // The same clamp as sendSome; only a zero-size call that receives nothing reports 0 rather
    // than the peer's end.
    const int length = int(std::min<std::size_t>(size, INT_MAX));
    for (;;) {
        const int got = ::recv(handle(socket), reinterpret_cast<char*>(data), length, 0);
        if (got > 0)
            return got;
        if (got == 0)
            return size == 0 ? 0 : -1;
        const int code = WSAGetLastError();
        if (code == WSAEWOULDBLOCK)
            return 0;
        if (code != WSAEINTR)
            return -1;
    }
}

int waitFor(SocketHandle socket, Readiness readiness, int timeoutMs) {
    WSAPOLLFD watched{handle(socket), pollEvents(readiness), 0};
    return pollAnswer(WSAPoll(&watched, 1, timeoutMs));
}

int waitForAny(std::vector<SocketWait>& sockets, int timeoutMs) {
    std::vector<WSAPOLLFD> watched;
    watched.reserve(sockets.size());
    for (const SocketWait& wait : sockets)
        watched.push_back(WSAPOLLFD{handle(wait.socket), POLLRDNORM, 0});
    const int ready = pollAnswer(WSAPoll(watched.data(), ULONG(watched.size()), timeoutMs));
    for (std::size_t i = 0; i < sockets.size(); ++i)
        sockets[i].ready = ready > 0 && watched[i].revents != 0;
    return ready;
}

void shutdownSending(SocketHandle socket) {
    ::shutdown(handle(socket), SD_SEND);
}

void shutdownBoth(SocketHandle socket) {
    ::shutdown(handle(socket), SD_BOTH);
}

void closeSocket(SocketHandle socket) {
    ::closesocket(handle(socket));
}

} // namespace tds
