#pragma once

// What the test server's sessions may hold in memory for the messages they read and the rows
// they answer: a budget for the whole server and one for each session, so that no client (a
// row of sixteen 30 MB values, many sessions sending 16 MiB batches at once) makes the server
// grow without bound. The server's budget also covers the database engine's heap, where a
// statement builds its values before any of them can be read: the engine may hold only what the
// sessions' holds leave of it. What does not fit is refused with SQL Server's error 701 and the
// session goes on.
//
// Usage: MemoryBudget server(bytes, MemoryBudget::WithEngineHeap); SessionMemory session(&server,
// bytes); then MemoryHold hold = session.hold(bytes); if (!hold) refuse; the bytes are given
// back when the hold ends.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tds {

// SQL Server's error when a request needs more memory than it can have.
constexpr std::uint32_t NoMemoryNumber = 701;
constexpr std::string_view NoMemoryText =
    "There is insufficient system memory in resource pool 'default' to run this query.";

// Bytes taken from a fixed amount by any thread. One WithEngineHeap counts the engine's heap as
// taken, and limits the engine to what is left; the engine is the process's, so where several
// such budgets live at once it is held to the smallest share.
class MemoryBudget {
public:
    enum Engine { WithoutEngineHeap, WithEngineHeap };
    explicit MemoryBudget(std::size_t bytes, Engine engine = WithoutEngineHeap);
    ~MemoryBudget();
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;
    // False, and nothing taken, when fewer than `bytes` are left.
    bool take(std::size_t bytes);
    void give(std::size_t bytes);
    std::size_t left() const { return m_left; }

private:
    const bool m_withEngine;
    std::atomic<std::size_t> m_left;
};

class MemoryHold;

// One session's share: at most its own budget (none for 0), and only while the server's (when
// there is one) has room.
class SessionMemory {
public:
    SessionMemory(MemoryBudget* server, std::size_t bytes)
        : m_server(server), m_own(bytes == 0 ? SIZE_MAX : bytes) {}
    // Holds `bytes` until the hold ends; an empty hold (false) when either budget lacks room.
    MemoryHold hold(std::size_t bytes);

private:
    friend class MemoryHold;
    MemoryBudget* m_server;
    MemoryBudget m_own;
};

class MemoryHold {
public:
    MemoryHold() = default;
    MemoryHold(MemoryHold&& other) noexcept { *this = std::move(other); }
    MemoryHold& operator=(MemoryHold&& other) noexcept;
    ~MemoryHold() { release(); }
    MemoryHold(const MemoryHold&) = delete;
    MemoryHold& operator=(const MemoryHold&) = delete;
    explicit operator bool() const { return m_memory != nullptr; }
    // Gives the bytes back now.
    void release();

private:
    friend class SessionMemory;
    MemoryHold(SessionMemory* memory, std::size_t bytes) : m_memory(memory), m_bytes(bytes) {}
    SessionMemory* m_memory = nullptr;
    std::size_t m_bytes = 0;
};

} // namespace tds
