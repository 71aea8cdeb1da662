#include "tds/TdsServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tds {

namespace {

std::string resolved(const std::string& host) {
    return host == "localhost" ? std::string("127.0.0.1") : host;
}

// TCP asks a silent client's machine whether it is still there after `seconds`, then four times
// more a quarter of that apart; a machine that is gone (or a network that is) ends the session.
void keepAlive(int socket, int seconds) {
    if (seconds <= 0)
        return;
    const int on = 1;
    const int interval = std::max(1, seconds / 4);
    const int probes = 4;
    ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

// A client the server has no thread for hears why at once, without waiting for its pre-login,
// and is let go.
void refuseSession(int socket, const std::string& serverName, const std::exception& noThread) {
    TdsWriter out;
    out.error(NoThreadNumber, 1, 16, noThreadText("session", noThread), serverName, "", 1);
    out.done(Token::Done, DoneError, Command::Select, 0);
    const Bytes packets = packetize(PacketType::Reply, out.data(), 4096);
    // Never blocks the accepting thread: the few bytes fit an empty socket's buffer.
    (void)::send(socket, packets.data(), packets.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // Whatever the client sent already is read first, so that closing does not reset the
    // connection before the client has read the answer.
    std::uint8_t unread[4096];
    for (int i = 0; i < 16 && ::recv(socket, unread, sizeof unread, MSG_DONTWAIT) > 0; ++i) {
    }
    ::shutdown(socket, SHUT_WR);
    ::close(socket);
}

// Written whole under another name, then put in place: a reader never sees half the counts.
void writeCounts(const std::string& path, const std::vector<SessionCounts>& counts) {
    const std::string partial = path + ".part";
    if (FILE* file = std::fopen(partial.c_str(), "w")) {
        const std::string text = countsText(counts);
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (std::fclose(file) == 0 && written)
            std::rename(partial.c_str(), path.c_str());
        else
            std::remove(partial.c_str());
    }
}

} // namespace

std::string countsText(const std::vector<SessionCounts>& counts) {
    int logins = 0;
    int requests = 0;
    for (const SessionCounts& session : counts) {
        logins += session.logins;
        requests += session.requests;
    }
    std::string text = "sessions " + std::to_string(counts.size()) + " logins " + std::to_string(logins) +
                       " requests " + std::to_string(requests) + "\n";
    for (std::size_t i = 0; i < counts.size(); ++i)
        text += "session " + std::to_string(i + 1) + " logins " + std::to_string(counts[i].logins) +
                " requests " + std::to_string(counts[i].requests) + "\n";
    return text;
}

std::size_t ServerShared::addSession() {
    std::lock_guard lock(mutex);
    counts.emplace_back();
    return counts.size() - 1;
}

void ServerShared::countLogin(std::size_t session) {
    std::lock_guard lock(mutex);
    ++counts.at(session).logins;
    if (!countsPath.empty())
        writeCounts(countsPath, counts);
}

void ServerShared::countRequest(std::size_t session) {
    std::lock_guard lock(mutex);
    ++counts.at(session).requests;
    if (!countsPath.empty())
        writeCounts(countsPath, counts);
}

TdsServer::TdsServer(ServerSettings settings) {
    suitedb::Database::open(settings.databasePath);
    m_shared.settings = std::move(settings);
}

namespace {

ServerSettings settingsFor(const std::string& databasePath) {
    ServerSettings settings;
    settings.databasePath = databasePath;
    return settings;
}

} // namespace

TdsServer::TdsServer(const std::string& databasePath) : TdsServer(settingsFor(databasePath)) {}

TdsServer::~TdsServer() {
    stop();
}

bool TdsServer::isLoopback(const std::string& host) {
    in_addr address{};
    if (inet_pton(AF_INET, resolved(host).c_str(), &address) != 1)
        return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

void TdsServer::listen(const std::string& host, std::uint16_t port, bool allowRemote) {
    in_addr address{};
    if (inet_pton(AF_INET, resolved(host).c_str(), &address) != 1)
        throw std::runtime_error("dirección no válida: " + host);
    if (!allowRemote && !isLoopback(host))
        throw std::runtime_error("el servidor de prueba solo escucha en 127.0.0.1 (use --allow-remote para " +
                                 host + ")");
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr = address;
    where.sin_port = htons(port);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) < 0 ||
        ::listen(listener, 16) < 0) {
        const std::string reason = std::strerror(errno);
        ::close(listener);
        throw std::runtime_error("no se pudo escuchar en " + host + ":" + std::to_string(port) + ": " +
                                 reason);
    }
    socklen_t length = sizeof where;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length);
    m_listener = listener;
    m_port = ntohs(where.sin_port);
}

void TdsServer::start() {
    if (m_listener < 0 || m_acceptor.joinable())
        return;
    m_acceptor = m_shared.settings.threadStarter([this] { acceptLoop(); });
}

void TdsServer::acceptLoop() {
    for (;;) {
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (m_stopping) {
            if (socket >= 0)
                ::close(socket);
            return;
        }
        if (socket < 0) {
            // Out of descriptors or memory: the clients waiting are taken once some are free.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                reapFinished();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            if (errno == EINVAL || errno == EBADF)
                return; // the listener was shut down
            continue;
        }
        const int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        keepAlive(socket, m_shared.settings.keepaliveSeconds);
        reapFinished();
        if (sessionCount() >= m_sessionLimit) {
            ::close(socket);
            continue;
        }
        startSession(socket);
    }
}

void TdsServer::startSession(int socket) {
    std::lock_guard lock(m_clientsMutex);
    Client& client = m_clients.emplace_back();
    client.socket = socket;
    client.finished = std::make_shared<std::atomic<bool>>(false);
    try {
        client.thread = m_shared.settings.threadStarter([this, socket, self = &client] {
            try {
                TdsSession(socket, m_shared).run();
            } catch (const std::exception&) {
                // Out of memory inside one session, say: that session ends, the others go on.
            }
            // Closed at once: a client still sending must not fill a socket nobody reads.
            std::lock_guard ended(m_clientsMutex);
            ::close(socket);
            self->socket = -1;
            *self->finished = true;
        });
    } catch (const std::exception& noThread) { // std::system_error or std::bad_alloc
        m_clients.pop_back();
        refuseSession(socket, m_shared.settings.serverName, noThread);
    }
}

int TdsServer::sessionCount() {
    std::lock_guard lock(m_clientsMutex);
    return int(std::count_if(m_clients.begin(), m_clients.end(),
                             [](const Client& client) { return !*client.finished; }));
}

void TdsServer::reapFinished() {
    std::lock_guard lock(m_clientsMutex);
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (*it->finished) {
            it->thread.join();
            it = m_clients.erase(it);
        } else {
            ++it;
        }
    }
}

void TdsServer::stop() {
    m_stopping = true;
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
    {
        std::lock_guard lock(m_clientsMutex);
        for (Client& client : m_clients)
            if (client.socket >= 0)
                ::shutdown(client.socket, SHUT_RDWR);
    }
    // Nothing adds to the list any more; each session closes its socket as it ends.
    for (Client& client : m_clients)
        client.thread.join();
    std::lock_guard lock(m_clientsMutex);
    m_clients.clear();
}

} // namespace tds
