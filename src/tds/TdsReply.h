#pragma once

// How the test server's answer to a request travels: ReplyStream cuts it into packets as it
// grows, so that a long result never waits whole in memory; ResultSink types a result set from
// its declarations and first rows and then writes it row by row into the stream, stopping the
// database's reading (AnswerStopped) when the answer cannot go on; AttentionWatch interrupts the
// statement that runs when the client sends anything (its attention, or its leaving).
//
// Usage: ReplyStream stream(channel, state); ResultSink sink(stream, version, cutOffRows);
// database.execute(text, sink) under an AttentionWatch; sink.finish(); stream.finish().

#include "suitedb/SuiteDb.h"
#include "tds/TdsCodec.h"
#include "tds/TdsMemory.h"
#include "tds/TdsSession.h"
#include "tds/TdsTypes.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace tds {

// An answer cut into packets as it grows: a long result never waits whole in memory.
class ReplyStream {
public:
    ReplyStream(Channel& channel, std::size_t packetSize)
        : m_channel(channel), m_room(std::max<std::size_t>(packetSize, 512) - HeaderSize) {}
    ReplyStream(Channel& channel, const SessionState& state) : ReplyStream(channel, state.packetSize) {
        m_out.setVersion(state.version);
    }

    TdsWriter& out() { return m_out; }
    // Sends every full packet; false once the client is gone.
    bool flushFull() {
        std::size_t sent = 0;
        while (!m_failed && m_out.size() - sent > m_room) {
            send(sent, m_room, false);
            sent += m_room;
        }
        // Taken off the front once for all the packets: a value of many packets is moved once.
        m_out.drop(sent);
        return !m_failed;
    }
    bool finish() {
        flushFull();
        if (!m_failed)
            send(0, m_out.size(), true);
        m_out.clear();
        return !m_failed;
    }
    // The answer broken off: what is there goes, never marked as its end.
    void breakOff() {
        flushFull();
        if (!m_failed && m_out.size() > 0)
            send(0, m_out.size(), false);
        m_out.clear();
    }

private:
    // The `size` bytes of the answer from `from` as one packet.
    void send(std::size_t from, std::size_t size, bool last) {
        std::uint8_t header[HeaderSize] = {std::uint8_t(PacketType::Reply),
                                           std::uint8_t(last ? StatusEndOfMessage : 0),
                                           std::uint8_t((size + HeaderSize) >> 8),
                                           std::uint8_t(size + HeaderSize),
                                           0,
                                           0,
                                           m_packetId++,
                                           0};
        Bytes packet(header, header + HeaderSize);
        const auto begin = m_out.data().begin() + std::ptrdiff_t(from);
        packet.insert(packet.end(), begin, begin + std::ptrdiff_t(size));
        m_failed = !m_channel.write(packet.data(), packet.size());
    }

    Channel& m_channel;
    std::size_t m_room;
    TdsWriter m_out;
    std::uint8_t m_packetId = 1;
    bool m_failed = false;
};

// Stops the database's reading when the answer cannot go on.
struct AnswerStopped {};

// A result set on its way to the client: typed from the declarations and its first rows, then
// written row by row.
class ResultSink final : public suitedb::RowSink {
public:
    // Each row is held within `memory` while it is written, when one is given.
    ResultSink(ReplyStream& stream, std::uint32_t version, int cutOffRows, SessionMemory* memory = nullptr)
        : m_stream(stream), m_version(version), m_cutOffRows(cutOffRows), m_memory(memory) {}

    // Written before the column metadata (a procedure's inner count).
    void beforeMetadata(std::function<void()> prologue) { m_prologue = std::move(prologue); }

    void declaredTypes(const std::vector<std::string>& types) override { m_declared = types; }
    void columns(const std::vector<std::string>& names) override { m_names = names; }
    bool weighsRows() const override { return m_memory != nullptr; }
    void rowBytes(std::size_t bytes) override;
    void row(std::vector<suitedb::Value>& values) override;
    void whole(suitedb::Result&& result) override {
        m_declared.clear();
        m_names = std::move(result.columns);
        m_sample = std::move(result.rows);
        if (!m_names.empty())
            start();
    }

    // Ends the result; false when the command gave none.
    bool finish() {
        if (m_names.empty())
            return false;
        if (!m_started)
            start();
        return true;
    }
    std::uint64_t rows() const { return m_rows; }
    bool brokenOff() const { return m_brokenOff; }
    bool clientGone() const { return m_clientGone; }
    // A row was larger than the memory the session could have.
    bool outOfMemory() const { return m_outOfMemory; }
    const std::optional<ValueDoesNotFit>& misfit() const { return m_misfit; }

private:
    void start();
    void put(const std::vector<suitedb::Value>& values);

    ReplyStream& m_stream;
    std::uint32_t m_version;
    int m_cutOffRows;
    SessionMemory* m_memory;
    MemoryHold m_rowHold;
    std::function<void()> m_prologue;
    std::vector<std::string> m_declared;
    std::vector<std::string> m_names;
    std::vector<SqlType> m_types;
    std::vector<std::vector<suitedb::Value>> m_sample;
    std::size_t m_sampleBytes = 0;
    bool m_started = false;
    std::uint64_t m_rows = 0;
    bool m_brokenOff = false;
    bool m_clientGone = false;
    bool m_outOfMemory = false;
    std::optional<ValueDoesNotFit> m_misfit;
};

// While a statement runs, watches the connection: anything from the client (its attention, or
// its leaving) interrupts the statement. Its thread comes from `starter`, whose failure (no
// thread to be had) it lets through.
class AttentionWatch {
public:
    AttentionWatch(SocketHandle socket, suitedb::Database& database, const ThreadStarter& starter);
    ~AttentionWatch() {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    AttentionWatch(const AttentionWatch&) = delete;
    AttentionWatch& operator=(const AttentionWatch&) = delete;
    bool heard() {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_heard;
    }

private:
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_heard{false};
    std::thread m_thread;
};

} // namespace tds
