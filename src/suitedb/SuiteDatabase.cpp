#include "suitedb/SuiteDatabase.h"

#include "suitedb/CommandParser.h"
#include "suitedb/Connection.h"
#include "suitedb/ProcedureCall.h"
#include "suitedb/ProcedureRegistry.h"
#include "suitedb/Schema.h"
#include "suitedb/TsqlTranslator.h"

#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace suitedb {

std::unique_ptr<SuiteDatabase> SuiteDatabase::open(const std::string& path,
                                                   const ProcedureRegistry& registry) {
    if (path.empty()) {
        throw Error("No se indicó el archivo de la base de datos.");
    }
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        throw Error("No existe la base de datos '" + path + "'.");
    }
    if (status.type() == std::filesystem::file_type::directory) {
        throw Error("'" + path + "' es una carpeta, no una base de datos.");
    }
    auto connection = std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE);
    Schema::check(*connection, path);
    // A larger page cache keeps the big lists (pending invoices, report data) off the disk.
    connection->script("PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -32768;");
    return std::make_unique<SuiteDatabase>(std::move(connection), registry);
}

SuiteDatabase::SuiteDatabase(std::unique_ptr<Connection> connection, const ProcedureRegistry& registry)
    : m_connection(std::move(connection)), m_registry(registry) {}

SuiteDatabase::~SuiteDatabase() = default;

void SuiteDatabase::setTimeout(int seconds) {
    m_connection->setTimeout(seconds);
}

Result SuiteDatabase::execute(std::string_view commandText) {
    m_connection->startCommand();
    try {
        return CommandParser::isPlainStatement(commandText) ? executePlain(commandText)
                                                            : executeProcedure(commandText);
    } catch (const Error&) {
        m_connection->rollback();
        throw;
    } catch (const std::exception& failure) {
        m_connection->rollback();
        throw Error(std::string("Error interno de la base de datos: ") + failure.what());
    } catch (...) {
        m_connection->rollback();
        throw Error("Error interno de la base de datos");
    }
}

Result SuiteDatabase::executePlain(std::string_view commandText) {
    const std::string sql = TsqlTranslator::translate(commandText);
    // A lone SELECT reads a consistent snapshot on its own; writes take the write lock at once
    // so that they never fail half-way on a lock.
    const bool reading =
        CommandParser::sameName(commandText.substr(commandText.find_first_not_of(" \t\r\n"), 6), "SELECT");
    if (reading) {
        return m_connection->runOnce(sql);
    }
    m_connection->begin(true);
    Result result = m_connection->runOnce(sql);
    m_connection->commit();
    return result;
}

Result SuiteDatabase::executeProcedure(std::string_view commandText) {
    // Parsing and checking touch nothing: a refused text never starts a transaction.
    ProcedureCall call(m_registry, CommandParser::parse(commandText), *m_connection);
    // Most calls only read: they run without the write lock, so that a writer elsewhere never
    // holds them up. The first write starts the call over holding the lock from the beginning.
    try {
        m_connection->beginReading();
        Result result = call.run();
        m_connection->commit();
        return result;
    } catch (const WriteNeeded&) {
        m_connection->rollback();
    }
    m_connection->begin(true);
    Result result = call.run();
    m_connection->commit();
    return result;
}

} // namespace suitedb
