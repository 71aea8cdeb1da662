#pragma once

// A client of the protocol test server on a bare socket, for the tests that must do what no
// driver does: stop half-way through a message, stop reading, stay silent, or look at every
// packet of an answer.
//
// Usage: SocketHandle socket = loggedIn(port); sendMessage(socket, PacketType::SqlBatch,
// batch("...")); then readReply(socket, 10000); closeSocket(socket).

#include "TdsTestMessages.h"
#include "tds/TdsSocket.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace tds::test {

// A connection to the loopback port; NoSocket when refused. A receive buffer of `receiveBuffer`
// bytes (0: the system's) keeps what a client that does not read lets the server send small.
inline SocketHandle connectTo(std::uint16_t port, int receiveBuffer = 0) {
    return connectToLoopback(port, receiveBuffer);
}

// True when the server ends the connection within `ms` (anything it sent before is skipped).
inline bool endedByServer(SocketHandle socket, int ms) {
    QElapsedTimer timer;
    timer.start();
    std::uint8_t buffer[65536];
    while (timer.elapsed() < ms) {
        if (waitFor(socket, Readiness::Read, 100) <= 0)
            continue;
        if (receiveSome(socket, buffer, sizeof buffer) < 0)
            return true;
    }
    return false;
}

// Every byte sent, waiting as long as the server takes to read them; false when the connection
// broke first.
inline bool sendAll(SocketHandle socket, const Bytes& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::ptrdiff_t sent = sendSome(socket, bytes.data() + at, bytes.size() - at);
        if (sent < 0 || (sent == 0 && waitFor(socket, Readiness::Write, -1) < 0))
            return false;
        at += std::size_t(sent);
    }
    return true;
}

inline bool sendMessage(SocketHandle socket, PacketType type, const Bytes& payload,
                        std::size_t packetSize = 4096) {
    return sendAll(socket, packetize(type, payload, packetSize));
}

// One answer as it came: its tokens and how they were cut into packets.
struct Reply {
    Bytes tokens;
    std::size_t packets = 0;
    std::size_t largestPacket = 0;
    std::size_t smallestPacket = 0; // of all but the last
    bool complete = false;          // its last packet came, marked as the end
};

// Reads packets until one marked as the end of the message, the connection ends or `ms` pass.
// With keepTokens false only their count is kept (an answer of many megabytes).
inline Reply readReply(SocketHandle socket, int ms, bool keepTokens = true) {
    Reply reply;
    QElapsedTimer timer;
    timer.start();
    const auto readExactly = [&](std::uint8_t* data, std::size_t size) {
        while (size > 0) {
            const int left = int(ms - timer.elapsed());
            if (left <= 0 || waitFor(socket, Readiness::Read, left) < 0)
                return false;
            const std::ptrdiff_t got = receiveSome(socket, data, size);
            if (got < 0)
                return false;
            data += got;
            size -= std::size_t(got);
        }
        return true;
    };
    Bytes body;
    std::size_t bodyBytes = 0;
    for (;;) {
        std::uint8_t header[HeaderSize];
        if (!readExactly(header, sizeof header))
            return reply;
        const std::size_t length = (std::size_t(header[2]) << 8) | header[3];
        if (length < HeaderSize)
            return reply;
        body.resize(length - HeaderSize);
        if (!readExactly(body.data(), body.size()))
            return reply;
        const bool last = (header[1] & StatusEndOfMessage) != 0;
        ++reply.packets;
        reply.largestPacket = std::max(reply.largestPacket, length);
        if (!last)
            reply.smallestPacket =
                reply.smallestPacket == 0 ? length : std::min(reply.smallestPacket, length);
        bodyBytes += body.size();
        if (keepTokens)
            reply.tokens.insert(reply.tokens.end(), body.begin(), body.end());
        else
            reply.tokens.assign(body.begin(), body.end()); // the last packet only, for its done token
        if (last) {
            reply.complete = true;
            return reply;
        }
    }
}

// A logged-in connection with the program's login, packets of `packetSize`; NoSocket when the
// server would not have it.
inline SocketHandle loggedIn(std::uint16_t port, std::uint32_t packetSize = 4096, int receiveBuffer = 0) {
    const SocketHandle socket = connectTo(port, receiveBuffer);
    if (socket == NoSocket)
        return NoSocket;
    if (!sendMessage(socket, PacketType::Login7, login7(u"nuv", u"+-482915", u"BrevaliaOne", packetSize))) {
        closeSocket(socket);
        return NoSocket;
    }
    const Reply answer = readReply(socket, 10000);
    if (!answer.complete || firstError(answer.tokens).number != 0) {
        closeSocket(socket);
        return NoSocket;
    }
    return socket;
}

// The row count of an answer's last done token (the last 13 bytes of a TDS 7.2+ answer).
inline std::uint64_t lastDoneCount(const Bytes& tokens) {
    if (tokens.size() < 13)
        return 0;
    std::uint64_t rows = 0;
    for (int i = 7; i >= 0; --i)
        rows = (rows << 8) | tokens[tokens.size() - 8 + std::size_t(i)];
    return rows;
}

} // namespace tds::test
