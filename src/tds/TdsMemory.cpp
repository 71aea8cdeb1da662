#include "tds/TdsMemory.h"

#include <utility>

namespace tds {

bool MemoryBudget::take(std::size_t bytes) {
    std::size_t left = m_left.load();
    do {
        if (left < bytes)
            return false;
    } while (!m_left.compare_exchange_weak(left, left - bytes));
    return true;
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
