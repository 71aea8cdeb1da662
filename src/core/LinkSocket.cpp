#include "core/LinkSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace despachos::LinkSocket {

Snapshot snapshot() {
    Snapshot sockets;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return sockets;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || descriptor == own || descriptor > INT_MAX)
            continue;
        struct stat status {};
        if (::fstat(int(descriptor), &status) == 0 && S_ISSOCK(status.st_mode))
            sockets.push_back(int(descriptor));
    }
    ::closedir(folder);
    std::sort(sockets.begin(), sockets.end());
    return sockets;
}

namespace {

// The local (or the peer's) port of a TCP socket; 0 when it is not one.
int tcpPort(int socket, bool peer = false) {
    int type = 0;
    socklen_t typeSize = sizeof type;
    sockaddr_storage address{};
    socklen_t addressSize = sizeof address;
    if (::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_STREAM)
        return 0;
    auto* name = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(socket, name, &addressSize) : ::getsockname(socket, name, &addressSize)) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return 0;
}

bool listening(int socket) {
    int accepting = 0;
    socklen_t size = sizeof accepting;
    return ::getsockopt(socket, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) == 0 && accepting != 0;
}

} // namespace

int opened(const Snapshot& before, int serverPort) {
    const Snapshot now = snapshot();
    // A server in this same process (the tests' protocol server) accepts the other end of the
    // connection: a socket on one of the process's listening ports is that end, not ours.
    std::vector<int> listeningPorts;
    for (int socket : now)
        if (listening(socket))
            listeningPorts.push_back(tcpPort(socket));
    std::vector<int> found;
    for (int socket : now) {
        if (std::binary_search(before.begin(), before.end(), socket) || listening(socket))
            continue;
        const int port = tcpPort(socket);
        if (port != 0 &&
            std::find(listeningPorts.begin(), listeningPorts.end(), port) == listeningPorts.end())
            found.push_back(socket);
    }
    // Another connection this process made meanwhile (a relay in the same process, an HTTP
    // request of another thread) goes elsewhere than the server.
    if (found.size() > 1 && serverPort > 0)
        std::erase_if(found, [serverPort](int socket) { return tcpPort(socket, true) != serverPort; });
    return found.size() == 1 ? found.front() : -1;
}

bool looksAlive(int socket) {
    if (socket < 0)
        return true;
    pollfd watch{socket, POLLIN | POLLRDHUP, 0};
    int ready = 0;
    do
        ready = ::poll(&watch, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return true;
    if (ready < 0 || (watch.revents & (POLLERR | POLLHUP | POLLRDHUP | POLLNVAL)))
        return false;
    // Readable while idle: the peer closed (0), reset (error) or sent something no command asked
    // for; in each case the conversation cannot go on.
    return false;
}

void boundLostLink(int socket, int seconds) {
    if (socket < 0 || seconds <= 0)
        return;
    const int on = 1;
    const int idle = std::max(1, seconds / 3);
    const int interval = std::max(1, seconds / 6);
    const int probes = 4;
    const unsigned int unacknowledged = unsigned(seconds) * 1000U;
    ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    ::setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged, sizeof unacknowledged);
}

Deadline::Deadline(int socket, int seconds) {
    if (socket < 0 || seconds <= 0)
        return;
    m_watch = std::thread([this, socket, seconds] {
        std::unique_lock lock(m_mutex);
        if (m_dropped.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }))
            return;
        m_passed = true;
        ::shutdown(socket, SHUT_RDWR);
    });
}

Deadline::~Deadline() {
    if (!m_watch.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_dropped.notify_one();
    m_watch.join();
}

} // namespace despachos::LinkSocket
