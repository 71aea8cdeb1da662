#pragma once

// The test server's TCP sockets through the system's own calls, so that the rest of the server
// reads the same on every system: listening and accepting, reading and writing without ever
// blocking (and without a signal when the peer has gone), waiting until sockets are ready, and
// the pair of sockets that wakes the poller. Each socket the unit hands out is closed by
// closeSocket; none is inherited by a program the process starts.
//
// Usage: SocketHandle listener = openListener(address, 0, reason); acceptClient(listener, client);
// setUpClient(client, 60); waitFor(client, Readiness::Read, ms) before receiveSome(client, ...).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tds {

// A descriptor on Unix, a SOCKET on Windows.
using SocketHandle = std::intptr_t;
inline constexpr SocketHandle NoSocket = -1;

// The IPv4 address `text` spells (dotted digits), in host byte order.
std::optional<std::uint32_t> parseIPv4(const std::string& text);

// A socket listening on `address` (host byte order) and `port` (0: a free one); NoSocket with the
// system's reason in `reason` when it cannot be had.
SocketHandle openListener(std::uint32_t address, std::uint16_t port, std::string& reason);
// The port a listener was given.
std::uint16_t localPort(SocketHandle listener);

enum class AcceptStatus {
    Accepted,
    OutOfResources, // no descriptor or memory for another connection now
    ListenerClosed, // wakeAccept was called, or the listener is gone
    Failed,         // this one connection failed (the client left before it was taken, say)
};
// Waits for the next client's connection on `listener` and puts it in `client`.
AcceptStatus acceptClient(SocketHandle listener, SocketHandle& client);
// Makes a call of acceptClient waiting on `listener` return (whoever calls it again checks first
// that the server is stopping); the listener is still to be closed with closeSocket once nothing
// waits on it.
void wakeAccept(SocketHandle listener);

// Readies an accepted connection for the server: small messages go out at once, and TCP asks a
// silent client's machine whether it is still there after `keepaliveSeconds` (0: never), then
// again a quarter of that apart, a few times; a machine that is gone (or a network that is) ends
// the connection.
void setUpClient(SocketHandle client, int keepaliveSeconds);

// A connection to the loopback address's `port`, for the wake-up and for tests; NoSocket when
// refused. A receive buffer of `receiveBuffer` bytes (0: the system's) keeps what a peer may send
// ahead of a reader small.
SocketHandle connectToLoopback(std::uint16_t port, int receiveBuffer = 0);

// Two connected sockets: a byte sent on [1] makes [0] ready to read. Raises std::system_error
// when the system gives none.
std::array<SocketHandle, 2> openWakePair();

// At most `size` bytes sent without blocking: how many were, 0 when the socket takes none now,
// -1 when the connection is broken.
std::ptrdiff_t sendSome(SocketHandle socket, const std::uint8_t* data, std::size_t size);
// At most `size` bytes received without blocking: how many were, 0 when none has come yet, -1
// when the peer ended the connection or it broke.
std::ptrdiff_t receiveSome(SocketHandle socket, std::uint8_t* data, std::size_t size);

enum class Readiness { Read, Write };
// Waits up to `timeoutMs` (-1: no limit) until `socket` can be read (data, its end or a fault
// has come) or written: 1 when it can, 0 when the time passed first or a signal cut the wait
// short, -1 when the wait failed.
int waitFor(SocketHandle socket, Readiness readiness, int timeoutMs);

struct SocketWait {
    SocketHandle socket = NoSocket;
    bool ready = false;
};
// Waits as waitFor(..., Readiness::Read, ...) for every one of `sockets` at once, marks those
// ready and returns how many are.
int waitForAny(std::vector<SocketWait>& sockets, int timeoutMs);

// Ends sending (the peer reads the end after what was sent), or both directions: a thread
// waiting on the socket then finds it ready.
void shutdownSending(SocketHandle socket);
void shutdownBoth(SocketHandle socket);
void closeSocket(SocketHandle socket);

} // namespace tds
