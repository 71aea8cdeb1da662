#include "tds/TdsReply.h"

#include "tds/TdsSocket.h"

namespace tds {

namespace {

// What is looked at to type the computed columns of a result before it streams: its first rows,
// as many as these bytes hold (at least one), so that a few large values are never held together.
constexpr std::size_t SampleRows = 256;
constexpr std::size_t SampleBytes = std::size_t{4} << 20;

// The bytes a row's values hold.
std::size_t heldBytes(const std::vector<suitedb::Value>& values) {
    std::size_t bytes = 0;
    for (const suitedb::Value& value : values) {
        bytes += sizeof value;
        if (const auto* text = std::get_if<std::string>(&value))
            bytes += text->size();
        else if (const auto* blob = std::get_if<suitedb::Blob>(&value))
            bytes += blob->bytes.size();
        else if (const auto* date = std::get_if<suitedb::DateTime>(&value))
            bytes += date->iso.size();
    }
    return bytes;
}

} // namespace

void ResultSink::rowBytes(std::size_t bytes) {
    if (m_memory == nullptr)
        return;
    // The row's values in the statement and copied out of it, their encoding for the client
    // (texts in UTF-16, twice their bytes), and the rows kept to type the columns.
    m_rowHold.release();
    m_rowHold = m_memory->hold(4 * bytes + m_sampleBytes);
    if (!m_rowHold) {
        m_outOfMemory = true;
        throw AnswerStopped{};
    }
}

void ResultSink::row(std::vector<suitedb::Value>& values) {
    if (m_names.empty())
        return;
    if (!m_started) {
        m_sampleBytes += heldBytes(values);
        m_sample.push_back(std::move(values));
        if (m_sample.size() >= SampleRows || m_sampleBytes >= SampleBytes)
            start();
        return;
    }
    put(values);
}

void ResultSink::start() {
    m_started = true;
    m_types = columnTypes(m_declared, m_names, m_sample);
    if (m_prologue)
        m_prologue();
    writeColumnMetadata(m_stream.out(), m_names, m_types, m_version);
    std::vector<std::vector<suitedb::Value>> sample = std::move(m_sample);
    m_sample.clear();
    m_sampleBytes = 0;
    for (const auto& values : sample)
        put(values);
}

void ResultSink::put(const std::vector<suitedb::Value>& values) {
    if (m_cutOffRows > 0 && m_rows == std::uint64_t(m_cutOffRows)) {
        m_brokenOff = true;
        throw AnswerStopped{};
    }
    try {
        writeRow(m_stream.out(), values, m_types, m_version);
    } catch (const ValueDoesNotFit& misfit) {
        m_misfit = misfit;
        throw AnswerStopped{};
    }
    ++m_rows;
    if (!m_stream.flushFull()) {
        m_clientGone = true;
        throw AnswerStopped{};
    }
}

AttentionWatch::AttentionWatch(SocketHandle socket, suitedb::Database& database,
                               const ThreadStarter& starter) {
    if (socket == NoSocket)
        return;
    m_thread = starter([this, socket, &database] {
        while (!m_done) {
            if (waitFor(socket, Readiness::Read, 50) > 0) {
                m_heard = true;
                database.interrupt();
                return;
            }
        }
    });
}

} // namespace tds
