#pragma once

#include <string>

namespace suitedb {

class Connection;

// The tables of the suite database. A file is a suite database when its application id is
// kApplicationId; its user_version is the schema version it was built with.
class Schema {
public:
    static constexpr int kApplicationId = 0x44455350; // "DESP"
    // Raise it with every change to the tables, so an older file is refused with a clear text
    // instead of failing later on a missing column.
    static constexpr int kVersion = 2;
    // How a text longer than its column is refused, followed by " (tabla T, columna C).".
    static constexpr const char* kTruncated = "Los datos de cadena o binarios se truncarían";

    // Creates every table on an empty database and stamps application id and version.
    static void build(Connection& connection);

    // build() in two steps for a bulk load: the tables and views first; then, once the rows are
    // in, the indexes (each written once, sorted), the derived columns worked out once for every
    // invoice, the triggers, application id and version.
    static void buildTables(Connection& connection);
    static void finishLoad(Connection& connection);

    // Raises Error naming path when the open file is not a suite database of this version.
    static void check(Connection& connection, const std::string& path);
};

} // namespace suitedb
