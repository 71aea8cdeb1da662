#include "suitedb/SuiteDb.h"

#include "suitedb/Connection.h"
#include "suitedb/DemoData.h"
#include "suitedb/DiskFile.h"
#include "suitedb/ProcedureRegistry.h"
#include "suitedb/Schema.h"
#include "suitedb/SuiteDatabase.h"
#include "suitedb/Utf8Path.h"

#include <charconv>
#include <filesystem>
#include <random>
#include <sqlite3.h>

namespace suitedb {

namespace fs = std::filesystem;

namespace {

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        fs::remove(fs::path(path) += suffix, ignored);
    }
}

fs::path temporaryBeside(const fs::path& target) {
    std::random_device device;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp-%08x%08x", device(), device());
    return fs::path(target) += suffix;
}

} // namespace

std::unique_ptr<Database> Database::open(const std::string& path) {
    DemoData::declarePublicPasswords();
    return SuiteDatabase::open(path, ProcedureRegistry::standard());
}

void Database::create(const std::string& path, int scale) {
    if (path.empty()) {
        throw Error("No se indicó el archivo de la base de datos.");
    }
    if (scale < 1) {
        throw Error("La escala debe ser un número entero mayor que cero.");
    }
    DemoData::declarePublicPasswords();
    const fs::path target = pathFromUtf8(path);
    std::error_code error;
    if (fs::symlink_status(target, error).type() != fs::file_type::not_found) {
        throw Error("Ya existe '" + path + "'; no se sobrescribe una base de datos existente.");
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(folder, error)) {
        throw Error("No existe la carpeta '" + utf8Of(folder) + "' para crear la base de datos.");
    }

    // Everything is built in a file beside the target and put in place at the end, so that a
    // failure never leaves half a database under the real name.
    const fs::path temporary = temporaryBeside(target);
    try {
        // It holds the users' password hashes: only its owner may read it, the journal and the
        // write-ahead log as well.
        createOwnerOnlyFile(temporary);
        {
            Connection connection(utf8Of(temporary), SQLITE_OPEN_READWRITE);
            // Nobody sees the file before it is complete and a failure removes it whole: the
            // load runs without a journal, without waiting for the disk and with the pages in
            // memory. The file is made durable before it takes the real name. References are
            // checked once over the finished tables instead of row by row as they are written.
            connection.script(
                "PRAGMA foreign_keys = OFF; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                "PRAGMA cache_size = -524288; PRAGMA temp_store = MEMORY;");
            connection.begin(true);
            Schema::buildTables(connection);
            DemoData::seed(connection, scale);
            Schema::finishLoad(connection);
            const Result dangling = connection.query("PRAGMA foreign_key_check");
            if (!dangling.rows.empty()) {
                throw Error("Los datos de demostración hacen referencia a filas que no existen (tabla " +
                            toText(dangling.rows.front().front()) + ").");
            }
            // Statistics for the query planner, so that the lists take the narrow indexes.
            connection.script("ANALYZE;");
            connection.commit();
            connection.script("PRAGMA synchronous = FULL; PRAGMA journal_mode = WAL;");
        }
        syncToDisk(temporary);
        // A hard link fails rather than replace a file that appeared meanwhile.
        fs::create_hard_link(temporary, target, error);
        if (error) {
            if (fs::symlink_status(target).type() != fs::file_type::not_found) {
                throw Error("Ya existe '" + path + "'; no se sobrescribe una base de datos existente.");
            }
            fs::rename(temporary, target);
        }
        removeQuietly(temporary);
    } catch (const Error&) {
        removeQuietly(temporary);
        throw;
    } catch (const std::exception& failure) {
        removeQuietly(temporary);
        throw Error("No se pudo crear la base de datos '" + path + "': " + failure.what());
    }
}

void RowSink::whole(Result&& result) {
    columns(result.columns);
    for (std::vector<Value>& values : result.rows) {
        row(values);
    }
}

std::string toText(const Value& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        std::string operator()(double number) const {
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
            return std::string(buffer, result.ptr);
        }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(const DateTime& dateTime) const { return dateTime.iso; }
        std::string operator()(const Blob& blob) const {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            std::string hex = "0x";
            for (const unsigned char byte : blob.bytes) {
                hex.push_back(kDigits[byte >> 4]);
                hex.push_back(kDigits[byte & 0x0f]);
            }
            return hex;
        }
    };
    return std::visit(Visitor{}, value);
}

} // namespace suitedb
