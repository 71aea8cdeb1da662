/*
 * Tests DbScope, which opens the main connection when made and closes it when destroyed, and
 * WholeNumber, which turns text into a number or nothing. The scope's bool tells whether the open
 * worked. Its query, command and firstText run on that connection only. The fixture saves and
 * restores the global run context and points the main connection at SRV01, with a recording
 * gateway and a scripted UI installed for each test.
 */
#include "core/DbScope.h"

#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "core/Sql.h"

#include <gtest/gtest.h>
#include <optional>

using namespace despachos;
using namespace despachos::test;

namespace {

class DbScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = runContext();
        runContext().MainConnectionString = connectionTextFor(QStringLiteral("SRV01"));
    }
    void TearDown() override { runContext() = m_saved; }

    RunContext m_saved;
    ScopedScriptedUi m_ui;
    ScopedRecordingGateway m_db;
};

// An operation that leaves early from inside its scope, as windows do on a refusal.
bool readUntilRefused(const QStringList& texts) {
    // The scope's bool is checked before any query, as callers do when the open may have failed.
    DbScope scope;
    if (!scope)
        return false;
    for (const QString& text : texts) {
        if (!scope.query(text).ok())
            return false;
    }
    return true;
}

// The log shows one open per scope and a close on every way out, including the early return after
// the failing command. Nothing after that command is run, and its message is shown once.
TEST_F(DbScopeTest, OpensOnceAndClosesHoweverTheOperationEnds) {
    m_db.failCommand(QStringLiteral("Exec nuvMal"), QStringLiteral("Rechazado."));
    EXPECT_TRUE(readUntilRefused({QStringLiteral("Exec nuvUno"), QStringLiteral("Exec nuvDos")}));
    EXPECT_FALSE(readUntilRefused({QStringLiteral("Exec nuvMal"), QStringLiteral("Exec nuvDos")}));
    EXPECT_EQ(m_db.log(), QStringList({QStringLiteral("open main"), QStringLiteral("exec main Exec nuvUno"),
                                       QStringLiteral("exec main Exec nuvDos"), QStringLiteral("close main"),
                                       QStringLiteral("open main"), QStringLiteral("exec main Exec nuvMal"),
                                       QStringLiteral("close main")}));
    EXPECT_EQ(m_db.openCount(), 0);
    EXPECT_EQ(m_ui.messageTexts(), QStringList{QStringLiteral("Rechazado.")});
}

// After a failed open, query, command and firstText all fail or return empty without sending
// anything, and only the open's message is shown.
TEST_F(DbScopeTest, AFailedOpenIsToldOnceAndRunsNothing) {
    m_db.failNextOpen(QStringLiteral("Servidor no disponible"));
    DbScope scope;
    EXPECT_FALSE(scope);
    EXPECT_FALSE(scope.query(QStringLiteral("Exec nuvUno")).ok());
    EXPECT_FALSE(scope.command(QStringLiteral("Exec nuvDos")));
    EXPECT_TRUE(scope.firstText(QStringLiteral("Exec nuvTres"), QStringLiteral("Error")).isEmpty());
    EXPECT_TRUE(m_db.commandTexts().isEmpty());
    EXPECT_EQ(m_ui.messageTexts(), QStringList{QStringLiteral("Servidor no disponible")});
}

// A scope made with Cursor::Unchanged, "S" and 10 opens with a server cursor and a ten-second
// time-out. The default scope opens with a client cursor and no time-out.
TEST_F(DbScopeTest, TheLoginsCursorPlaceAndTimeOutReachTheConnection) {
    {
        DbScope scope(DbScope::Cursor::Unchanged, QStringLiteral("S"), 10);
        EXPECT_TRUE(scope.isOpen());
    }
    // A temporary scope opens, runs its one command and closes at the end of the statement.
    DbScope().command(QStringLiteral("Exec nuvUno"));
    ASSERT_EQ(m_db.opens().size(), 2);
    EXPECT_TRUE(m_db.opens()[0].serverCursor);
    EXPECT_EQ(m_db.opens()[0].timeoutSeconds, 10);
    EXPECT_FALSE(m_db.opens()[1].serverCursor);
    EXPECT_EQ(m_db.opens()[1].timeoutSeconds, 0);
}

// firstText returns the named column of the first row only, matching "error" to the column
// "Error". A result with no rows gives empty text.
TEST_F(DbScopeTest, FirstTextReadsTheFirstRowOrNothing) {
    m_db.answer(QStringLiteral("Exec nuvGetPilotos"), {QStringLiteral("Error")},
                {{QStringLiteral("LICENCIA VENCIDA")}, {QStringLiteral("OTRA")}});
    m_db.answer(QStringLiteral("Exec nuvVacio"), {QStringLiteral("Error")});
    DbScope scope;
    EXPECT_EQ(scope.firstText(QStringLiteral("Exec nuvGetPilotos @Opcion='C', @IdPiloto=3"),
                              QStringLiteral("error")),
              QStringLiteral("LICENCIA VENCIDA"));
    EXPECT_TRUE(scope.firstText(QStringLiteral("Exec nuvVacio"), QStringLiteral("Error")).isEmpty());
}

// std::nullopt marks text that must not count as a number.
struct WholeNumberCase {
    const char* text;
    std::optional<qint64> expected;
};

class WholeNumberTest : public ::testing::TestWithParam<WholeNumberCase> {};

TEST_P(WholeNumberTest, OnlyDigitsWithAnOptionalMinusAreANumber) {
    EXPECT_EQ(WholeNumber(QString::fromUtf8(GetParam().text)), GetParam().expected) << GetParam().text;
}

// Surrounding spaces, leading zeros and a minus sign are accepted. A plus sign, a decimal point,
// an exponent, inner spaces, trailing text, a value beyond qint64 and a non-ASCII digit all give
// no number.
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeNumberTest,
    ::testing::Values(WholeNumberCase{"266", 266}, WholeNumberCase{" 266 ", 266}, WholeNumberCase{"-4", -4},
                      WholeNumberCase{"0007", 7}, WholeNumberCase{"", std::nullopt},
                      WholeNumberCase{"-", std::nullopt}, WholeNumberCase{"1.5", std::nullopt},
                      WholeNumberCase{"1e3", std::nullopt}, WholeNumberCase{"+5", std::nullopt},
                      WholeNumberCase{"12, @NUMERO=9", std::nullopt}, WholeNumberCase{"1 2", std::nullopt},
                      WholeNumberCase{"99999999999999999999", std::nullopt},
                      WholeNumberCase{"٣", std::nullopt}));

} // namespace
