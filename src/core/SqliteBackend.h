#pragma once

// The embedded suite database as a backend: data source "sqlite:PATH". The login makes a
// relative PATH absolute against its settings file's folder (DataSourceFromSettings); one that
// reaches the backend still relative (a data source given on a command line) is taken from the
// program folder. Commands run in-process through suitedb.

#include "core/DbGateway.h"
#include "suitedb/SuiteDb.h"

namespace despachos {

class SqliteBackend final : public DbBackend {
public:
    std::unique_ptr<DbConnection> connect(const ConnectionOptions& options, QString* error) override;

    // Whether a data source names the embedded database ("sqlite:" in any letter case).
    static bool isEmbeddedSource(const QString& dataSource);
    // The database file a "sqlite:PATH" data source names, made absolute against the program
    // folder (the application's folder when the run context has none).
    static QString resolvePath(const QString& dataSource);

    static QVariant toVariant(const suitedb::Value& value);
    static RowSet toRowSet(suitedb::Result&& result);

    // Opening a suite database costs more than the small call it serves, so the databases stay
    // open for the process. This closes them (all, or the one at path) once no connection uses
    // them: for tests and tools that remove or replace the file.
    static void releaseCached(const QString& path = QString());
};

} // namespace despachos
