// The time-outs a connection to SQL Server runs with: the caller's when it gives one, else the
// finite ones of the settings file, else the program's own.

#include "DemoDatabase.h"
#include "core/IniFile.h"
#include "core/OdbcBackend.h"

#include <gtest/gtest.h>

namespace despachos::test {
namespace {

struct TimeoutCase {
    const char* connect; // value in [ODBC] (nullptr: key absent)
    const char* query;
    int requested;
    int loginSeconds;
    int querySeconds;
};

class OdbcTimeouts : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(OdbcTimeouts, AreFiniteWhateverTheCallerAsks) {
    DemoDatabase demo; // its own settings file through DESPACHOS_INI
    ASSERT_TRUE(demo.isValid());
    const TimeoutCase& c = GetParam();
    IniFile ini;
    if (c.connect)
        ini.setValue(QStringLiteral("ODBC"), QStringLiteral("ConnectTimeout"),
                     QString::fromLatin1(c.connect));
    if (c.query)
        ini.setValue(QStringLiteral("odbc"), QStringLiteral("querytimeout"), QString::fromLatin1(c.query));
    ASSERT_TRUE(ini.save(demo.settingsPath()));
    const OdbcConnectionText::Timeouts timeouts = OdbcConnectionText::timeoutsFor(c.requested);
    EXPECT_EQ(timeouts.loginSeconds, c.loginSeconds);
    EXPECT_EQ(timeouts.querySeconds, c.querySeconds);
}

INSTANTIATE_TEST_SUITE_P(
    Odbc, OdbcTimeouts,
    ::testing::Values(TimeoutCase{nullptr, nullptr, 0, OdbcConnectionText::DefaultLoginTimeout,
                                  OdbcConnectionText::DefaultQueryTimeout},
                      TimeoutCase{"5", "1800", 0, 5, 1800},
                      // The login's own 10 seconds bound both, whatever the file says.
                      TimeoutCase{"5", "1800", 10, 10, 10},
                      // 0 (no limit), negative and unreadable values fall back to the program's own.
                      TimeoutCase{"0", "-3", 0, OdbcConnectionText::DefaultLoginTimeout,
                                  OdbcConnectionText::DefaultQueryTimeout},
                      TimeoutCase{"quince", "", 0, OdbcConnectionText::DefaultLoginTimeout,
                                  OdbcConnectionText::DefaultQueryTimeout}));

} // namespace
} // namespace despachos::test
