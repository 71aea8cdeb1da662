#pragma once

#include <string>
#include <vector>

namespace suitedb {

class Connection;

// The tables of the suite database. A file is a suite database when its application id is
// kApplicationId; its user_version is the schema version it was built with.
class Schema {
public:
    static constexpr int kApplicationId = 0x44455350; // "DESP"
    // Raise it with every change to the tables, views, indexes or triggers, adding the step that
    // brings a database of the version before to it (SchemaSteps.cpp): a file of an older version
    // is brought forward when it is opened, so it never lacks a column or an index a new one has.
    static constexpr int kVersion = 3;
    // How a text longer than its column is refused, followed by " (tabla T, columna C).".
    static constexpr const char* kTruncated = "Los datos de cadena o binarios se truncarían";

    // Creates every table on an empty database and stamps application id and version.
    static void build(Connection& connection);

    // build() in two steps for a bulk load: the tables and views first; then, once the rows are
    // in, the indexes (each written once, sorted), the derived columns worked out once for every
    // invoice, the triggers, application id and version.
    static void buildTables(Connection& connection);
    static void finishLoad(Connection& connection);

    // Makes the open file a suite database of this version: one of an older version is brought
    // forward (SchemaSteps), all in one transaction. Raises Error naming path, the file left as it
    // was, when it is no suite database, is of a version newer than this program's or older than
    // the oldest it can bring forward, or could not be brought forward.
    static void check(Connection& connection, const std::string& path);

    // The tables, views, indexes and triggers of a database as "type name: sql" texts in the order
    // of their names, blanks inside each statement made single spaces; SQLite's own left out.
    static std::vector<std::string> layout(Connection& connection);
};

} // namespace suitedb
