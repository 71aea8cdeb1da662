#pragma once

// The TCP socket under a driver's connection, seen from outside the driver: the ODBC driver
// keeps its socket to itself, so the one a log-in opened is found by comparing the process's
// sockets before and after it. With it the program can tell, without a round trip, that a kept
// connection was closed by the server (restarted, or ended the idle session) before it sends a
// command on it, and can bound how long a lost link keeps the window waiting: keepalive probes
// and a limit on unacknowledged data end a connection whose peer has gone silent, while a slow
// command on a link that still answers keeps its own time-out.
//
//     const LinkSocket::Snapshot before = LinkSocket::snapshot();
//     ... the driver logs in ...
//     const int socket = LinkSocket::opened(before);   // -1 when none or several were opened
//     LinkSocket::boundLostLink(socket, 15);
//     if (!LinkSocket::looksAlive(socket)) ... replace the connection ...

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace despachos::LinkSocket {

// The process's open socket descriptors, sorted.
using Snapshot = std::vector<int>;
Snapshot snapshot();

// The one TCP socket opened since `before` (of several, the one to `serverPort` when above 0); -1
// when there is none or it cannot be told.
int opened(const Snapshot& before, int serverPort = 0);

// A kept connection's socket may be used: nothing arrived on it while it was idle and the peer
// has not closed it. A socket of -1 (not known) is taken as alive.
bool looksAlive(int socket);

// A peer that stops acknowledging (a link gone down, a server switched off) ends the connection
// after about `seconds`, whether the program is sending or waiting for an answer.
void boundLostLink(int socket, int seconds);

// A caller's own time-out for one command on a kept connection, shorter than the one the
// connection was logged in with (the login's 10 seconds on a connection the menu goes on
// using): when it passes before the deadline is dropped, the socket is shut down, so that the
// driver's wait ends at once with a failure, and the connection is not used again.
//
//     const LinkSocket::Deadline deadline(socket, 10);
//     ... the command ...
//     if (deadline.passed()) ... the link was cut ...
class Deadline {
public:
    // No deadline when `seconds` is 0 or less, or the socket is not known.
    Deadline(int socket, int seconds);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    bool passed() const { return m_passed.load(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_dropped;
    bool m_done = false;
    std::atomic<bool> m_passed{false};
    std::thread m_watch;
};

} // namespace despachos::LinkSocket
