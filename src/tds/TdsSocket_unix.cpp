/*
 * Gives the server's socket calls on Unix through the system's own descriptors. Every socket is
 * made with SOCK_CLOEXEC so a started program does not inherit it. Sends and receives pass
 * MSG_DONTWAIT, so they return at once whatever mode the socket is in. Every wait goes through
 * poll(). An accept blocked on a listener is ended by shutting the listener down, and a socketpair
 * serves as the poller's wake-up.
 */
#include "tds/TdsSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace tds {

namespace {

int fd(SocketHandle socket) {
    return static_cast<int>(socket);
}

short pollEvents(Readiness readiness) {
    return readiness == Readiness::Read ? POLLIN : POLLOUT;
}

// What poll() answered, as waitFor tells it.
int pollAnswer(int ready) {
    // A signal that interrupts poll() reads as 0, like a timeout, so callers simply wait again
    // instead of treating it as a broken socket.
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    return ready;
}

sockaddr_in ipv4(std::uint32_t address, std::uint16_t port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(address);
    where.sin_port = htons(port);
    return where;
}

} // namespace

std::optional<std::uint32_t> parseIPv4(const std::string& text) {
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return ntohl(address.s_addr);
}

SocketHandle openListener(std::uint32_t address, std::uint16_t port, std::string& reason) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        reason = std::strerror(errno);
        return NoSocket;
    }
    // Lets a restarted server bind its port again while connections from its last run linger in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in where = ipv4(address, port);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&where), sizeof where) < 0 ||
        ::listen(listener, 16) < 0) {
        reason = std::strerror(errno);
        ::close(listener);
        return NoSocket;
    }
    return listener;
}

std::uint16_t localPort(SocketHandle listener) {
    sockaddr_in where{};
    socklen_t length = sizeof where;
    ::getsockname(fd(listener), reinterpret_cast<sockaddr*>(&where), &length);
    return ntohs(where.sin_port);
}

AcceptStatus acceptClient(SocketHandle listener, SocketHandle& client) {
    // The accepted socket stays in blocking mode; sendSome and receiveSome still never block on
    // it, because each passes MSG_DONTWAIT.
    const int socket = ::accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
    client = socket;
    if (socket >= 0)
        return AcceptStatus::Accepted;
    client = NoSocket;
    // Out of descriptors, per process or system-wide, or out of kernel memory: a state that can
    // pass, unlike a closed listener.
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        return AcceptStatus::OutOfResources;
    // On Linux, accept on a listener that wakeAccept shut down fails with EINVAL, and on a closed
    // descriptor with EBADF; both mean accepting is over.
    if (errno == EINVAL || errno == EBADF)
        return AcceptStatus::ListenerClosed;
    return AcceptStatus::Failed;
}

// Shutting the listener down makes a thread blocked in accept4 return at once, without closing the
// descriptor under it.
void wakeAccept(SocketHandle listener) {
    ::shutdown(fd(listener), SHUT_RDWR);
}

void setUpClient(SocketHandle client, int keepaliveSeconds) {
    const int yes = 1;
    ::setsockopt(fd(client), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (keepaliveSeconds <= 0)
        return;
    // The probe interval is a quarter of the idle time, at least one second. With 60, a probe goes
    // every 15 s, and after 4 unanswered probes the connection fails, 60 + 4 × 15 = 120 s after
    // the last data.
    const int interval = std::max(1, keepaliveSeconds / 4);
    const int probes = 4;
    ::setsockopt(fd(client), SOL_SOCKET, SO_KEEPALIVE, &yes, sizeof yes);
    ::setsockopt(fd(client), IPPROTO_TCP, TCP_KEEPIDLE, &keepaliveSeconds, sizeof keepaliveSeconds);
    ::setsockopt(fd(client), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd(client), IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

SocketHandle connectToLoopback(std::uint16_t port, int receiveBuffer) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return NoSocket;
    if (receiveBuffer > 0)
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const sockaddr_in where = ipv4(INADDR_LOOPBACK, port);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        ::close(socket);
        return NoSocket;
    }
    return socket;
}

std::array<SocketHandle, 2> openWakePair() {
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    return {pair[0], pair[1]};
}

std::ptrdiff_t sendSome(SocketHandle socket, const std::uint8_t* data, std::size_t size) {
    for (;;) {
        // MSG_NOSIGNAL turns a send to a vanished peer into an EPIPE failure (-1) instead of
        // SIGPIPE, which would end the process; EINTR is retried.
        const ssize_t sent = ::send(fd(socket), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0)
            return sent;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

std::ptrdiff_t receiveSome(SocketHandle socket, std::uint8_t* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::recv(fd(socket), data, size, MSG_DONTWAIT);
        if (got > 0)
            return got;
        // recv returns 0 both for the peer's orderly end and for a zero-size request, so only the
        // zero-size call gets 0 and any other 0 is the end.
        if (got == 0)
            return size == 0 ? 0 : -1;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

int waitFor(SocketHandle socket, Readiness readiness, int timeoutMs) {
    pollfd watched{fd(socket), pollEvents(readiness), 0};
    return pollAnswer(::poll(&watched, 1, timeoutMs));
}

int waitForAny(std::vector<SocketWait>& sockets, int timeoutMs) {
    std::vector<pollfd> watched;
    watched.reserve(sockets.size());
    for (const SocketWait& wait : sockets)
        watched.push_back(pollfd{fd(wait.socket), POLLIN, 0});
    const int ready = pollAnswer(::poll(watched.data(), watched.size(), timeoutMs));
    for (std::size_t i = 0; i < sockets.size(); ++i)
        sockets[i].ready = ready > 0 && watched[i].revents != 0;
    return ready;
}

void shutdownSending(SocketHandle socket) {
    ::shutdown(fd(socket), SHUT_WR);
}

void shutdownBoth(SocketHandle socket) {
    ::shutdown(fd(socket), SHUT_RDWR);
}

void closeSocket(SocketHandle socket) {
    ::close(fd(socket));
}

} // namespace tds
