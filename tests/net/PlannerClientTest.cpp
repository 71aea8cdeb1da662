#include "net/PlannerClient.h"

#include "TestPlanner.h"
#include "net/StopGroup.h"

#include <QCoreApplication>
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
