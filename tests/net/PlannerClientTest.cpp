#include "net/PlannerClient.h"

#include "TestPlanner.h"
#include "net/StopGroup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

const QString Credential = QStringLiteral("Basic ") + QString(120, u'Q');

PlannerSettings settingsFor(const TestPlanner& planner, const TestCertificate* trusted, int timeout = 30) {
    PlannerSettings settings;
    settings.url = planner.url();
    settings.authorization = Credential;
    settings.caFile = trusted ? trusted->certificatePath() : QString();
    settings.timeoutSeconds = timeout;
    return settings;
}

class PlannerClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestCertificate::trusted().isValid());
        ASSERT_TRUE(TestCertificate::untrusted().isValid());
    }
};

TEST_F(PlannerClientTest, PostsTheBodyWithTheCredentialAndReadsTheId) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    TestPlanner planner(&TestCertificate::trusted());
    planner.answerWith(201, R"({"id":88123456,"name":"PLAN"})");
    const QByteArray body = RenderStopGroup({.name = "PLAN DEL LUNES", .stops = {}});

    const PlannerReply reply = PostStopGroup(settingsFor(planner, &TestCertificate::trusted()), body);

    ASSERT_EQ(planner.requests().size(), 1);
    const PlannerRequest& request = planner.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/external/v1/stop_groups");
    EXPECT_EQ(request.header("authorization"), QList<QByteArray>{Credential.toLatin1()});
    EXPECT_EQ(request.header("content-type"), QList<QByteArray>{"application/json"});
    EXPECT_EQ(request.body, body);
    EXPECT_TRUE(reply.answered);
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(PlannerIdOf(reply), 88123456);
}

// What the client makes of each way a planner can fail.
struct FailureCase {
    const char* name;
    std::function<void(TestPlanner&)> behave;
    bool answered;
};

class PlannerFailureTest : public PlannerClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PlannerFailureTest, NoIdAndTheProgramKeepsRunning) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    TestPlanner planner(&TestCertificate::trusted());
    GetParam().behave(planner);
    // The program's events go on while the client waits: a timer set before the post fires
    // during it.
    bool tickedDuringThePost = false;
    bool posting = true;
    QTimer::singleShot(50, [&] { tickedDuringThePost = posting; });

    const PlannerReply reply =
        PostStopGroup(settingsFor(planner, &TestCertificate::trusted(), 1), R"({"name":"X","stops":[]})");
    posting = false;

    EXPECT_EQ(reply.answered, GetParam().answered);
    EXPECT_EQ(PlannerIdOf(reply), 0);
    if (std::string(GetParam().name) == "Silent") {
        EXPECT_TRUE(tickedDuringThePost);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Planner, PlannerFailureTest,
    ::testing::Values(
        FailureCase{"ClosedPort", [](TestPlanner& planner) { planner.shutDown(); }, false},
        FailureCase{"Silent", [](TestPlanner& planner) { planner.stayQuiet(); }, false},
        FailureCase{"HttpErrorWithJson",
                    [](TestPlanner& planner) { planner.answerWith(422, R"({"error":"stops invalid"})"); },
                    true},
        FailureCase{"HttpErrorWithAnId",
                    [](TestPlanner& planner) { planner.answerWith(500, R"({"id":77})"); }, true},
        FailureCase{"GarbageBody", [](TestPlanner& planner) { planner.answerWith(200, "<html>oops</html>"); },
                    true},
        FailureCase{"IdZero", [](TestPlanner& planner) { planner.answerWith(200, R"({"id":0})"); }, true},
        FailureCase{"NoHttpAtAll", [](TestPlanner& planner) { planner.answerRaw("garbage\r\n\r\n"); }, false},
        FailureCase{"Redirect", [](TestPlanner& planner) { planner.answerWith(307, R"({"id":5})"); }, true}),
    [](const ::testing::TestParamInfo<FailureCase>& testCase) { return std::string(testCase.param.name); });

// A planner that stored the group and then dropped the connection must not get it again: the
// HTTP stack would send it again by itself, several times within milliseconds.
TEST_F(PlannerClientTest, AConnectionClosedWithoutAnswerIsNotSentAgain) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    for (const TestCertificate* tls : {&TestCertificate::trusted(), static_cast<TestCertificate*>(nullptr)}) {
        TestPlanner planner(tls);
        planner.dropWithoutAnswer();
        const PlannerReply reply = PostStopGroup(settingsFor(planner, tls), R"({"name":"X","stops":[]})");
        // Late connections would still be counted.
        QTest::qWait(200);
        EXPECT_FALSE(reply.answered);
        EXPECT_EQ(planner.requests().size(), 1) << (tls ? "https" : "http");
        EXPECT_EQ(planner.connections(), 1) << (tls ? "https" : "http");
    }
}

// The time-out is a deadline for the whole exchange: a body that comes one byte at a time, each
// well within the time-out, does not hold the window past it.
TEST_F(PlannerClientTest, TheTimeOutLimitsTheWholeExchange) {
    TestPlanner planner(&TestCertificate::trusted());
    planner.trickle(R"({"id":42})", 400);
    QElapsedTimer clock;
    clock.start();
    const PlannerReply reply =
        PostStopGroup(settingsFor(planner, &TestCertificate::trusted(), 1), R"({"name":"X","stops":[]})");
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(reply.answered);
    EXPECT_EQ(PlannerIdOf(reply), 0);
}

// A reply past 1 MiB is refused, however valid it would be, and the client stops reading it.
TEST_F(PlannerClientTest, AnOversizedReplyIsRefused) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    TestPlanner planner(&TestCertificate::trusted());
    planner.answerWith(200, R"({"id":42})" + QByteArray(MaxPlannerReplySize, ' '));
    const PlannerReply reply =
        PostStopGroup(settingsFor(planner, &TestCertificate::trusted()), R"({"name":"X","stops":[]})");
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_EQ(PlannerIdOf(reply), 0);

    // Exactly the limit still reads.
    planner.answerWith(200, R"({"id":42})" + QByteArray(MaxPlannerReplySize - 9, ' '));
    EXPECT_EQ(PlannerIdOf(PostStopGroup(settingsFor(planner, &TestCertificate::trusted()), "{}")), 42);
}

// A body that does not end is refused once past the limit, not read on until the planner stops.
TEST_F(PlannerClientTest, AnEndlessReplyIsCutShort) {
    TestPlanner planner(&TestCertificate::trusted());
    const qint64 limit = 64LL * 1024 * 1024;
    planner.answerEndlessly(limit);
    QElapsedTimer clock;
    clock.start();
    const PlannerReply reply =
        PostStopGroup(settingsFor(planner, &TestCertificate::trusted()), R"({"name":"X","stops":[]})");
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_EQ(PlannerIdOf(reply), 0);
}

TEST_F(PlannerClientTest, AnUntrustedCertificateIsRefusedBeforeAnythingIsSent) {
    TestPlanner planner(&TestCertificate::untrusted());
    planner.answerWith(201, R"({"id":5})");
    // Trusting another certificate, and the system's, but not this one.
    const PlannerReply reply =
        PostStopGroup(settingsFor(planner, &TestCertificate::trusted()), R"({"name":"X","stops":[]})");
    EXPECT_FALSE(reply.answered);
    EXPECT_TRUE(planner.requests().isEmpty());
}

TEST_F(PlannerClientTest, WithoutTheConfiguredCertificateTheTestPlannerIsNotTrusted) {
    TestPlanner planner(&TestCertificate::trusted());
    const PlannerReply reply = PostStopGroup(settingsFor(planner, nullptr), R"({"name":"X","stops":[]})");
    EXPECT_FALSE(reply.answered);
    EXPECT_TRUE(planner.requests().isEmpty());
}

} // namespace
} // namespace despachos::test
