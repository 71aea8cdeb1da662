#pragma once

// Test fixture: a fresh copy of the demo database in a temporary program folder, with the run
// context pointing at it (logged in as "demo"), a temporary settings file (DESPACHOS_INI) and a
// temporary user's config folder (XDG_CONFIG_HOME; APPDATA on Windows) whose International.ini already holds
// the regional values the login requires. Everything it changed is put back on destruction.
//
// The demo database is created once per test program and copied for each fixture.

#include "core/DbGateway.h"
#include "core/RunContext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

namespace despachos::test {

class DemoDatabase {
public:
    DemoDatabase();
    ~DemoDatabase();
    DemoDatabase(const DemoDatabase&) = delete;
    DemoDatabase& operator=(const DemoDatabase&) = delete;

    // False when the copy could not be made (the test has already been marked failed).
    bool isValid() const { return m_valid; }

    // The data source the run context uses: "sqlite:demo.sqlite", relative to folder().
    static QString dataSource();

    QString folder() const;               // the temporary program folder
    QString databasePath() const;         // folder()/demo.sqlite
    QString settingsPath() const;         // folder()/Orbe.ini, not created until written
    QString regionalSettingsPath() const; // <config>/despachos/International.ini (Despachos on Windows)

    // Writes Orbe.ini with one connection, "DEMO", whose server is dataSource().
    void writeDemoConnection() const;

    // Runs a command text on the demo database directly: not through the gateway, so it is
    // neither recorded nor traced. A failure returns a RowSet that is !ok() and sets *error.
    RowSet execute(const QString& text, QString* error = nullptr) const;

    // Plain SQLite on the database file, to set up a case or check what a procedure stored.
    // Values in `bind` fill the ? placeholders. A failing statement fails the test.
    QList<QVariantList> sql(const QString& statement, const QVariantList& bind = {}) const;
    // The first column of the first row; NULL when there is none.
    QVariant sqlValue(const QString& statement, const QVariantList& bind = {}) const;
    bool sqlExec(const QString& statement, const QVariantList& bind = {}) const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
    RunContext m_savedContext;
    QByteArray m_savedIni;
    bool m_iniWasSet = false;
    QByteArray m_savedConfigHome;
    bool m_configHomeWasSet = false;
};

} // namespace despachos::test
