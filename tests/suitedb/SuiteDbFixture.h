#pragma once

#include "suitedb/SuiteDb.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// A fresh copy of the demo database in a temporary folder of its own for every test. The demo is
// built once per run (hashing the demo passwords is the slow part) and copied.
class SuiteDbFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The path of a file name inside this test's folder.
    std::string pathOf(const std::string& name) const;
    // Opens (once) the test's demo copy.
    suitedb::Database& db();
    // Runs text on db().
    suitedb::Result run(const std::string& text);
    // The one row the text returns (fails the test otherwise).
    std::vector<suitedb::Value> oneRow(const std::string& text);

    std::filesystem::path m_folder;
    std::string m_demoPath;

private:
    std::unique_ptr<suitedb::Database> m_db;
};

// Makes the suite database at path one of the release before this one (schema version 2): its
// pending lists' indexes by customer and by series without the invoice's weight.
void makeReleaseBefore(const std::string& path);

// What a run of the built despachos-db gave: its exit code (-1 when it crashed or did not end)
// and what it wrote.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs despachos-db with `arguments` as its own process; `timeoutSeconds` > 0 is given to it as
// DESPACHOS_DB_TIMEOUT.
ToolRun runDespachosDb(const std::vector<std::string>& arguments, int timeoutSeconds = 0);

// The whole content of a file; empty when it cannot be read.
std::string fileContent(const std::string& path);

// Value helpers for the expectations.
std::string textOf(const suitedb::Value& value);
std::int64_t integerOf(const suitedb::Value& value);
// The column named name (exact) of the result, as texts.
std::vector<std::string> columnOf(const suitedb::Result& result, const std::string& name);
