#pragma once

// A slow link on the loopback: a TCP relay that listens on 127.0.0.1 and passes every connection
// on to a target port, holding what it reads in each direction for half a round trip before it
// writes it out. Each chunk keeps its own time (data read at t goes out at t + rtt/2, whatever
// else is waiting), and the order of each direction is kept. A new connection's first data also
// waits for the TCP handshake the loopback skipped (one round trip from the accept), so that a
// connection costs what it costs over a real link.
//
// It counts what the link carried: the connections made and the turns of each conversation (a
// flight from the client after silence or an answer from the server), whose sum is the number of
// round trips the client waited for.

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace despachos::bench {

class DelayRelay {
public:
    using Clock = std::chrono::steady_clock;

    struct Counts {
        std::int64_t connections = 0;
        std::int64_t turns = 0;
        std::int64_t roundTrips() const { return connections + turns; }
        Counts operator-(const Counts& before) const {
            return {connections - before.connections, turns - before.turns};
        }
    };

    // Listens on a free loopback port; throws when it cannot.
    DelayRelay(std::uint16_t targetPort, std::chrono::microseconds roundTrip)
        : m_targetPort(targetPort), m_roundTrip(roundTrip.count()) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 64) != 0) {
            closeQuietly(m_listener);
            throw std::runtime_error("the relay cannot listen on the loopback");
        }
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
            closeQuietly(m_listener);
            throw std::runtime_error("the relay cannot make its wake-up pipe");
        }
        setNonBlocking(m_listener);
        m_thread = std::thread([this] { run(); });
    }

    ~DelayRelay() {
        m_stopping = true;
        wake();
        m_thread.join();
        for (Pair& pair : m_pairs)
            pair.closeBoth();
        closeQuietly(m_listener);
        closeQuietly(m_wake[0]);
        closeQuietly(m_wake[1]);
    }

    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    std::uint16_t port() const { return m_port; }

    // For what is read from now on; what already waits keeps its time.
    void setRoundTrip(std::chrono::microseconds roundTrip) {
        m_roundTrip = roundTrip.count();
        wake();
    }
    std::chrono::microseconds roundTrip() const { return std::chrono::microseconds(m_roundTrip.load()); }

    Counts counts() const { return {m_connections.load(), m_turns.load()}; }

    // The connections open through the relay now.
    int openConnections() const { return m_open.load(); }

private:
    // What one direction of a connection holds: chunks waiting for their time, then bytes due
    // but not yet taken by the receiver.
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
        bool end = false; // the sender shut its side: shut the receiver's after the data
    };
    struct Direction {
        std::deque<Chunk> waiting;
        std::string due;
        bool readEnded = false;
        bool endDue = false;
        bool shut = false;
    };
    struct Pair {
        int client = -1;
        int server = -1;
        Clock::time_point accepted;
        Direction up;   // client to server
        Direction down; // server to client
        enum class Sender { None, Client, Server } last = Sender::None;
        bool broken = false;

        bool finished() const { return broken || (up.shut && down.shut); }
        void closeBoth() {
            closeQuietly(client);
            closeQuietly(server);
        }
    };

    static sockaddr_in loopback(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    static void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }
    static void noDelay(int fd) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    static void closeQuietly(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    void wake() {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    }

    Clock::duration half() const { return std::chrono::microseconds(m_roundTrip.load() / 2); }

    void accept(Clock::time_point now) {
        for (;;) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0)
                return;
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in target = loopback(m_targetPort);
            if (server < 0 ||
                ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
                int unused = server;
                closeQuietly(unused);
                ::close(client);
                continue;
            }
            setNonBlocking(server);
            noDelay(client);
            noDelay(server);
            Pair& pair = m_pairs.emplace_back();
            pair.client = client;
            pair.server = server;
            pair.accepted = now;
            ++m_connections;
            ++m_open;
        }
    }

    // Reads what `from` sent into `direction`, due half a round trip from now.
    void receive(Pair& pair, bool fromClient, Clock::time_point now) {
        Direction& direction = fromClient ? pair.up : pair.down;
        const int fd = fromClient ? pair.client : pair.server;
        if (direction.readEnded)
            return;
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    pair.broken = true;
                return;
            }
            Clock::time_point due = now + half();
            // The client could not have sent before the handshake's round trip was over.
            if (fromClient)
                due = std::max(due, pair.accepted + 2 * half() + half());
            if (got == 0) {
                direction.readEnded = true;
                direction.waiting.push_back({due, {}, true});
                return;
            }
            const auto sender = fromClient ? Pair::Sender::Client : Pair::Sender::Server;
            if (fromClient && pair.last != Pair::Sender::Client)
                ++m_turns;
            pair.last = sender;
            direction.waiting.push_back({due, std::string(buffer, std::size_t(got)), false});
        }
    }

    // Moves the chunks whose time has come to the bytes due and writes what `to` takes.
    static void deliver(Pair& pair, Direction& direction, int to, Clock::time_point now) {
        while (!direction.waiting.empty() && direction.waiting.front().due <= now && !direction.endDue) {
            Chunk& chunk = direction.waiting.front();
            if (chunk.end)
                direction.endDue = true;
            else
                direction.due += chunk.bytes;
            direction.waiting.pop_front();
        }
        while (!direction.due.empty()) {
            const ssize_t sent = ::send(to, direction.due.data(), direction.due.size(), MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    pair.broken = true;
                return;
            }
            direction.due.erase(0, std::size_t(sent));
        }
        if (direction.endDue && !direction.shut) {
            ::shutdown(to, SHUT_WR);
            direction.shut = true;
        }
    }

    void run() {
        std::vector<pollfd> polled;
        std::vector<Pair*> owners;
        while (!m_stopping) {
            Clock::time_point now = Clock::now();
            Clock::time_point next = Clock::time_point::max();
            for (Pair& pair : m_pairs) {
                deliver(pair, pair.up, pair.server, now);
                deliver(pair, pair.down, pair.client, now);
                for (const Direction* direction : {&pair.up, &pair.down}) {
                    if (!direction->waiting.empty())
                        next = std::min(next, direction->waiting.front().due);
                }
            }
            for (auto it = m_pairs.begin(); it != m_pairs.end();) {
                if (it->finished()) {
                    it->closeBoth();
                    --m_open;
                    it = m_pairs.erase(it);
                } else {
                    ++it;
                }
            }

            polled.clear();
            owners.clear();
            polled.push_back({m_wake[0], POLLIN, 0});
            polled.push_back({m_listener, POLLIN, 0});
            owners.resize(2, nullptr);
            for (Pair& pair : m_pairs) {
                // A socket with nothing wanted of it is left out (a negative descriptor), or a
                // hang-up already read would wake the loop again and again.
                const auto entry = [](int fd, const Direction& in, const Direction& out) {
                    const auto events = short((in.readEnded ? 0 : POLLIN) | (out.due.empty() ? 0 : POLLOUT));
                    return pollfd{events == 0 ? -1 : fd, events, 0};
                };
                polled.push_back(entry(pair.client, pair.up, pair.down));
                owners.push_back(&pair);
                polled.push_back(entry(pair.server, pair.down, pair.up));
                owners.push_back(&pair);
            }
            timespec timeout{};
            timespec* wait = nullptr;
            if (next != Clock::time_point::max()) {
                const auto left = std::max(Clock::duration::zero(), next - now);
                const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
                timeout.tv_sec = time_t(nanoseconds / 1000000000);
                timeout.tv_nsec = long(nanoseconds % 1000000000);
                wait = &timeout;
            }
            if (::ppoll(polled.data(), polled.size(), wait, nullptr) < 0 && errno != EINTR)
                return;

            now = Clock::now();
            if (polled[0].revents != 0) {
                char drained[64];
                while (::read(m_wake[0], drained, sizeof drained) > 0) {
                }
            }
            if (polled[1].revents & POLLIN)
                accept(now);
            for (std::size_t i = 2; i < polled.size(); ++i) {
                Pair& pair = *owners[i];
                const bool client = i % 2 == 0; // each pair's client first, then its server
                if (polled[i].revents & (POLLIN | POLLHUP))
                    receive(pair, client, now);
                if (polled[i].revents & POLLERR)
                    pair.broken = true;
            }
        }
    }

    std::uint16_t m_targetPort;
    std::uint16_t m_port = 0;
    std::atomic<std::int64_t> m_roundTrip;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::atomic<std::int64_t> m_connections{0};
    std::atomic<std::int64_t> m_turns{0};
    std::atomic<int> m_open{0};
    std::list<Pair> m_pairs; // only the relay's thread touches them
    std::thread m_thread;
};

} // namespace despachos::bench
