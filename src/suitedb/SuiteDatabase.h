#pragma once

#include "suitedb/SuiteDb.h"

#include <memory>
#include <string>
#include <string_view>

namespace suitedb {

class Connection;
class ProcedureRegistry;

// The Database of a suite file: plain statements straight to SQLite after translation,
// procedure calls through the registry, each command in one transaction.
class SuiteDatabase final : public Database {
public:
    // Opens path answering procedures from registry, which must outlive the database.
    static std::unique_ptr<SuiteDatabase> open(const std::string& path, const ProcedureRegistry& registry);

    SuiteDatabase(std::unique_ptr<Connection> connection, const ProcedureRegistry& registry);
    ~SuiteDatabase() override;

    Result execute(std::string_view commandText) override;
    void execute(std::string_view commandText, RowSink& sink) override;
    void setTimeout(int seconds) override;
    void interrupt() override;
    void setServed(bool served) override;
    void setSpanish(bool spanish) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    int transactionCount() const override;
    void setLockWait(int milliseconds) override;

private:
    void executePlain(std::string_view commandText, RowSink& sink);
    void executeProcedure(std::string_view commandText, RowSink& sink);

    std::unique_ptr<Connection> m_connection;
    const ProcedureRegistry& m_registry;
    bool m_served = false;
    static constexpr int kServedValueLimit = 32 * 1024 * 1024;
};

} // namespace suitedb
