#include "tds/TdsMemory.h"

#include "suitedb/EngineHeap.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace tds {

namespace {

// The budgets that count the engine's heap, and the engine's limit made of them.
struct EngineShares {
    std::mutex mutex;
    std::vector<const MemoryBudget*> budgets;

    // The smallest share, or none (held by mutex).
    void limitEngine() const {
        std::size_t limit = 0;
        for (const MemoryBudget* budget : budgets)
            limit = limit == 0 ? budget->left() : std::min(limit, budget->left());
        // 0 would lift the limit: a budget with nothing left leaves the engine a byte.
        suitedb::limitEngineHeap(budgets.empty() ? 0 : std::max<std::size_t>(limit, 1));
    }
};

EngineShares& engineShares() {
    static EngineShares shares;
    return shares;
}

} // namespace

MemoryBudget::MemoryBudget(std::size_t bytes, Engine engine)
    : m_withEngine(engine == WithEngineHeap), m_left(bytes) {
    if (!m_withEngine)
        return;
    EngineShares& shares = engineShares();
    std::lock_guard lock(shares.mutex);
    shares.budgets.push_back(this);
    shares.limitEngine();
}

MemoryBudget::~MemoryBudget() {
    if (!m_withEngine)
        return;
    EngineShares& shares = engineShares();
    std::lock_guard lock(shares.mutex);
    std::erase(shares.budgets, this);
    shares.limitEngine();
}

bool MemoryBudget::take(std::size_t bytes) {
    if (m_withEngine) {
        // The engine's limit is lowered first: it cannot grow past it while what it holds is
        // looked at, so that the engine and the holds together stay within the budget.
        EngineShares& shares = engineShares();
        std::lock_guard lock(shares.mutex);
        if (m_left < bytes)
            return false;
        m_left -= bytes;
        shares.limitEngine();
        if (suitedb::engineHeapUsed() > m_left) {
            m_left += bytes;
            shares.limitEngine();
            return false;
        }
        return true;
    }
    std::size_t left = m_left.load();
    do {
        if (left < bytes)
            return false;
    } while (!m_left.compare_exchange_weak(left, left - bytes));
    return true;
}

void MemoryBudget::give(std::size_t bytes) {
    if (!m_withEngine) {
        m_left += bytes;
        return;
    }
    EngineShares& shares = engineShares();
    std::lock_guard lock(shares.mutex);
    m_left += bytes;
    shares.limitEngine();
}

MemoryHold SessionMemory::hold(std::size_t bytes) {
    if (!m_own.take(bytes))
        return {};
    if (m_server != nullptr && !m_server->take(bytes)) {
        m_own.give(bytes);
        return {};
    }
    return {this, bytes};
}

MemoryHold& MemoryHold::operator=(MemoryHold&& other) noexcept {
    if (this != &other) {
        release();
        m_memory = std::exchange(other.m_memory, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

void MemoryHold::release() {
    if (m_memory == nullptr)
        return;
    m_memory->m_own.give(m_bytes);
    if (m_memory->m_server != nullptr)
        m_memory->m_server->give(m_bytes);
    m_memory = nullptr;
    m_bytes = 0;
}

} // namespace tds
