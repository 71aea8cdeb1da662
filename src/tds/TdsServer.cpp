#include "tds/TdsServer.h"

#include "suitedb/EngineHeap.h"
#include "tds/TdsHeap.h"
#include "tds/TdsSocket.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace tds {

namespace {

std::string resolved(const std::string& host) {
    return host == "localhost" ? std::string("127.0.0.1") : host;
}

// A client the server will not serve (no thread for it, no place) hears why at once, without
// waiting for its pre-login, and is let go.
void refuseSession(SocketHandle socket, const std::string& serverName, std::uint32_t number,
                   const std::string& text) {
    TdsWriter out;
    out.error(number, 1, 16, text, serverName, "", 1);
    out.done(Token::Done, DoneError, Command::Select, 0);
    const Bytes packets = packetize(PacketType::Reply, out.data(), 4096);
    // Never blocks the accepting thread: the few bytes fit an empty socket's buffer.
    (void)sendSome(socket, packets.data(), packets.size());
    // Whatever the client sent already is read first, so that closing does not reset the
    // connection before the client has read the answer.
    std::uint8_t unread[4096];
    for (int i = 0; i < 16 && receiveSome(socket, unread, sizeof unread) > 0; ++i) {
    }
    shutdownSending(socket);
    closeSocket(socket);
}

// Takes what the client sent (a few reads at most); false once the client has ended its side
// of the connection, or the connection is gone.
bool stillOpen(SocketHandle socket) {
    std::uint8_t unread[4096];
    for (int i = 0; i < 16; ++i) {
        const std::ptrdiff_t got = receiveSome(socket, unread, sizeof unread);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
    }
    return true;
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

TdsServer::TdsServer(ServerSettings settings) : m_sessionLimit(settings.sessionLimit) {
    suitedb::countEngineHeap();
    suitedb::Database::open(settings.databasePath);
    if (settings.serverMemory > 0)
        m_shared.memory = std::make_unique<MemoryBudget>(settings.serverMemory, MemoryBudget::WithEngineHeap);
    m_shared.settings = std::move(settings);
    m_wake = openWakePair();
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
    closeSocket(m_wake[0]);
    closeSocket(m_wake[1]);
}

bool TdsServer::isLoopback(const std::string& host) {
    const std::optional<std::uint32_t> address = parseIPv4(resolved(host));
    return address && (*address >> 24) == 127;
}

void TdsServer::listen(const std::string& host, std::uint16_t port, bool allowRemote) {
    const std::optional<std::uint32_t> address = parseIPv4(resolved(host));
    if (!address)
        throw std::runtime_error("dirección no válida: " + host);
    if (!allowRemote && !isLoopback(host))
        throw std::runtime_error("el servidor de prueba solo escucha en 127.0.0.1 (use --allow-remote para " +
                                 host + ")");
    std::string reason;
    const SocketHandle listener = openListener(*address, port, reason);
    if (listener == NoSocket)
        throw std::runtime_error("no se pudo escuchar en " + host + ":" + std::to_string(port) + ": " +
                                 reason);
    m_listener = listener;
    m_port = localPort(listener);
}

void TdsServer::start() {
    if (m_listener == NoSocket || m_acceptor.joinable())
        return;
    returnLargeBlocksToTheSystem();
    m_poller = m_shared.settings.threadStarter([this] { pollLoop(); });
    try {
        m_acceptor = m_shared.settings.threadStarter([this] { acceptLoop(); });
    } catch (...) {
        stop();
        throw;
    }
}

void TdsServer::acceptLoop() {
    for (;;) {
        SocketHandle socket = NoSocket;
        const AcceptStatus accepted = acceptClient(m_listener, socket);
        if (m_stopping) {
            if (socket != NoSocket)
                closeSocket(socket);
            return;
        }
        if (accepted != AcceptStatus::Accepted) {
            // Out of descriptors or memory: the clients waiting are taken once some are free.
            if (accepted == AcceptStatus::OutOfResources) {
                reapFinished();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            if (accepted == AcceptStatus::ListenerClosed)
                return;
            continue;
        }
        setUpClient(socket, m_shared.settings.keepaliveSeconds);
        reapFinished();
        const int limit = m_sessionLimit;
        const bool full = sessionCount() >= limit && !evictIdleSession();
        const std::string fullText = "El servidor de pruebas está lleno: atiende a lo sumo " +
                                     std::to_string(limit) +
                                     " sesiones a la vez. Inténtelo de nuevo más tarde.";
        // A few clients beyond the limit hear it as the answer to their login, where clients show
        // it; any more at once, as soon as they connect.
        if (full && refusalCount() >= MaxRefusalTurns) {
            refuseSession(socket, m_shared.settings.serverName, ServerFullNumber, fullText);
            continue;
        }
        Client* client = nullptr;
        {
            std::lock_guard lock(m_clientsMutex);
            client = &m_clients.emplace_back();
            client->socket = socket;
            client->session = std::make_unique<TdsSession>(socket, m_shared);
            client->refusal = full;
            if (full)
                client->session->refuseAsFull(fullText);
        }
        startTurn(*client, true);
    }
}

void TdsServer::startTurn(Client& client, bool opening) {
    if (client.worker.joinable())
        client.worker.join(); // the last turn's thread, which has ended or is about to
    try {
        // Its thread is kept before the turn can end the session, for reapFinished to join.
        std::lock_guard lock(m_clientsMutex);
        client.working = true;
        client.worker =
            m_shared.settings.threadStarter([this, &client, opening] { runTurn(client, opening); });
        return;
    } catch (const std::exception& noThread) { // std::system_error or std::bad_alloc
        if (opening) {
            client.session.reset();
            SocketHandle socket = NoSocket;
            {
                std::lock_guard lock(m_clientsMutex);
                std::swap(socket, client.socket);
                client.finished = true;
            }
            refuseSession(socket, m_shared.settings.serverName, NoThreadNumber,
                          noThreadText("session", noThread));
            return;
        }
        bool goesOn = false;
        try {
            goesOn = client.session->refuseRequest(noThread);
        } catch (const std::exception&) {
        }
        endTurn(client, goesOn);
    }
}

void TdsServer::runTurn(Client& client, bool opening) {
    bool goesOn = false;
    try {
        goesOn = opening ? client.session->open() : client.session->serveRequest();
    } catch (const std::exception&) {
        // Out of memory inside one session, say: that session ends, the others go on.
    }
    endTurn(client, goesOn);
}

void TdsServer::endTurn(Client& client, bool goesOn) {
    if (!goesOn || m_stopping) {
        endSession(client);
        return;
    }
    {
        std::lock_guard lock(m_clientsMutex);
        client.waitingSince = Clock::now();
        client.working = false;
    }
    wakePoller();
}

void TdsServer::endSession(Client& client) {
    {
        // No longer a waiting session whose state another thread may look at.
        std::lock_guard lock(m_clientsMutex);
        client.working = true;
    }
    // Its database connection closed first: a transaction left open is rolled back.
    client.session.reset();
    // Closed at once: a client still sending must not fill a socket nobody reads.
    std::lock_guard lock(m_clientsMutex);
    closeSocket(client.socket);
    client.socket = NoSocket;
    client.finished = true;
}

void TdsServer::wakePoller() {
    const std::uint8_t byte = 1;
    (void)sendSome(m_wake[1], &byte, 1);
}

void TdsServer::pollLoop() {
    std::vector<SocketWait> watched;
    std::vector<Client*> waiting;
    while (!m_stopping) {
        watched.assign(1, SocketWait{m_wake[0]});
        waiting.clear();
        Clock::time_point next = Clock::time_point::max();
        {
            std::lock_guard lock(m_clientsMutex);
            for (Client& client : m_clients) {
                if (client.working || client.finished)
                    continue;
                watched.push_back(SocketWait{client.socket});
                waiting.push_back(&client);
                if (client.lingering)
                    next = std::min(next, client.waitingSince + LingerTime);
                else
                    next = std::min({next, client.session->silentUntil(client.waitingSince),
                                     client.session->transactionUntil()});
            }
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
            timeout = int(std::clamp<std::int64_t>(left, 0, 60000));
        }
        if (waitForAny(watched, timeout) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (m_stopping)
            return;
        std::uint8_t drained[64];
        while (receiveSome(m_wake[0], drained, sizeof drained) > 0) {
        }
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            Client& client = *waiting[i];
            bool evicted = false;
            {
                std::lock_guard lock(m_clientsMutex);
                evicted = client.evicted;
            }
            if (client.lingering) {
                const bool heard = watched[i + 1].ready;
                if ((heard && !stillOpen(client.socket)) || now >= client.waitingSince + LingerTime)
                    endSession(client);
            } else if (evicted) {
                endEvicted(client);
            } else if (watched[i + 1].ready) {
                startTurn(client, false);
            } else if (now >= client.session->silentUntil(client.waitingSince) ||
                       (now >= client.session->transactionUntil() &&
                        !client.session->endOverlongTransaction())) {
                // Silent too long, or its transaction too long open could not be rolled back alone.
                endSession(client);
            }
        }
    }
}

int TdsServer::sessionCount() {
    std::lock_guard lock(m_clientsMutex);
    return int(std::count_if(m_clients.begin(), m_clients.end(), [](const Client& client) {
        return !client.finished && !client.refusal && !client.evicted;
    }));
}

int TdsServer::waitingSessionCount() {
    std::lock_guard lock(m_clientsMutex);
    return int(std::count_if(m_clients.begin(), m_clients.end(), [](const Client& client) {
        return !client.working && !client.finished && !client.refusal && !client.evicted;
    }));
}

bool TdsServer::evictIdleSession() {
    const Clock::time_point idleSince =
        Clock::now() - std::chrono::seconds(m_shared.settings.evictableAfterSeconds);
    Client* longest = nullptr;
    {
        // A waiting session starts no turn while the lock is held: its state holds still.
        std::lock_guard lock(m_clientsMutex);
        for (Client& client : m_clients)
            if (!client.working && !client.finished && !client.evicted && client.waitingSince <= idleSince &&
                !client.session->inTransaction() &&
                (longest == nullptr || client.waitingSince < longest->waitingSince))
                longest = &client;
        if (longest == nullptr)
            return false;
        longest->evicted = true;
    }
    wakePoller();
    return true;
}

void TdsServer::endEvicted(Client& client) {
    const auto silent = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - client.waitingSince);
    try {
        client.session->tellEvicted(int(silent.count()));
    } catch (const std::exception&) {
        // ended all the same
    }
    if (lingeringCount() >= MaxLingering) {
        endSession(client);
        return;
    }
    {
        std::lock_guard lock(m_clientsMutex);
        client.working = true; // while its session ends
    }
    client.session.reset();
    // Closing now would answer the client's next request with a reset, which loses what it was
    // told: the connection is ended on this side only, until the client has sent that request.
    shutdownSending(client.socket);
    std::lock_guard lock(m_clientsMutex);
    client.lingering = true;
    client.waitingSince = Clock::now();
    client.working = false;
}

int TdsServer::lingeringCount() {
    std::lock_guard lock(m_clientsMutex);
    return int(std::count_if(m_clients.begin(), m_clients.end(),
                             [](const Client& client) { return !client.finished && client.lingering; }));
}

int TdsServer::refusalCount() {
    std::lock_guard lock(m_clientsMutex);
    return int(std::count_if(m_clients.begin(), m_clients.end(),
                             [](const Client& client) { return !client.finished && client.refusal; }));
}

void TdsServer::reapFinished() {
    std::lock_guard lock(m_clientsMutex);
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (it->finished) {
            if (it->worker.joinable())
                it->worker.join();
            it = m_clients.erase(it);
        } else {
            ++it;
        }
    }
}

void TdsServer::stop() {
    m_stopping = true;
    if (m_listener != NoSocket)
        wakeAccept(m_listener);
    if (m_acceptor.joinable())
        m_acceptor.join();
    wakePoller();
    if (m_poller.joinable())
        m_poller.join();
    if (m_listener != NoSocket) {
        closeSocket(m_listener);
        m_listener = NoSocket;
    }
    {
        std::lock_guard lock(m_clientsMutex);
        for (Client& client : m_clients)
            if (client.socket != NoSocket)
                shutdownBoth(client.socket);
    }
    // Nothing adds to the list any more, nor starts a turn; each turn ends its session as it ends.
    for (Client& client : m_clients)
        if (client.worker.joinable())
            client.worker.join();
    for (Client& client : m_clients)
        if (!client.finished)
            endSession(client);
    std::lock_guard lock(m_clientsMutex);
    m_clients.clear();
}

} // namespace tds
