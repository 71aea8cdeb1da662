#pragma once

// The steps that bring a suite database of an older schema version forward, one version at a time
// (Schema::check runs them when such a file is opened). A step's statements are written once, for
// the version it reaches, and never change afterwards: a later change to the schema gets a step of
// its own, so that a file of any older version goes through the same statements.

namespace suitedb {

class Connection;

class SchemaSteps {
public:
    // The oldest version a step starts from; an older file cannot be brought forward.
    static constexpr int kOldest = 2;

    // Runs the steps from `version` (kOldest to Schema::kVersion - 1) on, inside the caller's
    // transaction, each one stamping the version it reaches.
    static void run(Connection& connection, int version);
};

} // namespace suitedb
