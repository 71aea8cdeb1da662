/*
 * Tests how the planner connection settings load. PlannerSettings::Load reads a planner section
 * from an ini file, with section and key names in any case. Environment variables override what
 * the file says. Each test runs with the four planner variables cleared and restores them
 * afterwards, so the machine's environment neither steers a test nor is changed by one. problem()
 * says why settings cannot serve and must never show the credential. stopGroupsUrl() joins the
 * base address and the stop-groups path.
 */
#include "net/PlannerSettings.h"

#include "FileTestSupport.h"
#include "TestPlanner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// The four variables SetUp clears and TearDown restores.
const char* const Variables[] = {"DESPACHOS_PLANNER_URL", "DESPACHOS_PLANNER_AUTH",
                                 "DESPACHOS_PLANNER_CAFILE", "DESPACHOS_PLANNER_TIMEOUT"};

// A settings file of its own and none of the planner variables, put back afterwards.
class PlannerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : Variables) {
            // Whether a variable was set is kept apart from its value, so one set to an empty
            // value is restored as set, not removed.
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value, set] : m_saved) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

    // Each call overwrites the same Orbe.ini in the test's own temporary directory, so a later
    // load in one test sees only the latest text.
    QString ini(const QByteArray& text) const {
        const QString path = m_dir.filePath(QStringLiteral("Orbe.ini"));
        writeFile(path, text);
        return path;
    }

    QTemporaryDir m_dir;

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QList<Saved> m_saved;
};

TEST_F(PlannerSettingsTest, ReadFromThePlannerSectionOfTheSettingsFile) {
    // Lower-case section and keys, spaces around '=' and CRLF line ends are all read.
    const PlannerSettings settings = PlannerSettings::Load(
        ini("[GENERAL]\r\nCONEXIONES=0\r\n[planner]\r\nurl = https://app.beetrack.com/api/external/\r\n"
            "Authorization=Basic QUJDREVGOjEyMzQ=\r\nTIMEOUT=5\r\n"));
    EXPECT_EQ(settings.url, "https://app.beetrack.com/api/external/");
    EXPECT_EQ(settings.authorization, "Basic QUJDREVGOjEyMzQ=");
    EXPECT_EQ(settings.timeoutSeconds, 5);
    EXPECT_TRUE(settings.problem().isEmpty());
    // The base already ends in a slash, and the path is added after it without doubling.
    EXPECT_EQ(settings.stopGroupsUrl().toString(), "https://app.beetrack.com/api/external/v1/stop_groups");
}

TEST_F(PlannerSettingsTest, TheEnvironmentOverridesTheFile) {
    qputenv("DESPACHOS_PLANNER_URL", "https://127.0.0.1:8443");
    qputenv("DESPACHOS_PLANNER_AUTH", "Basic ZW52OmVudg==");
    const PlannerSettings settings = PlannerSettings::Load(
        ini("[PLANNER]\nURL=https://file.example.com\nAUTHORIZATION=Basic ZmlsZTpmaWxl\n"));
    EXPECT_EQ(settings.url, "https://127.0.0.1:8443");
    EXPECT_EQ(settings.authorization, "Basic ZW52OmVudg==");
    // With no time-out in file or environment, 30 seconds is used.
    EXPECT_EQ(settings.timeoutSeconds, 30);
    // A base without a trailing slash gets one, so both forms give a single slash before v1.
    EXPECT_EQ(settings.stopGroupsUrl().toString(), "https://127.0.0.1:8443/v1/stop_groups");
    // A time-out that is no sane number of seconds leaves the usual one.
    for (const QByteArray timeout : {"0", "-5", "tres", "99999999999", "86401"}) {
        qputenv("DESPACHOS_PLANNER_TIMEOUT", timeout);
        EXPECT_EQ(PlannerSettings::Load(ini("")).timeoutSeconds, 30) << timeout.toStdString();
    }
    // A sane value from the environment is taken as is.
    qputenv("DESPACHOS_PLANNER_TIMEOUT", "2");
    EXPECT_EQ(PlannerSettings::Load(ini("")).timeoutSeconds, 2);
}

struct ProblemCase {
    const char* name;
    QByteArray iniText;
    const char* problemStart; // empty: the settings serve
};

class PlannerSettingsProblemTest : public PlannerSettingsTest,
                                   public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(PlannerSettingsProblemTest, SettingsThatCannotServeSaySoAndNeverShowTheCredential) {
    const PlannerSettings settings = PlannerSettings::Load(ini(GetParam().iniText));
    const QString problem = settings.problem();
    // An empty problemStart means the settings must serve; otherwise the problem need only begin
    // with the text, so any detail after it may vary.
    if (QByteArray(GetParam().problemStart).isEmpty())
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    else
        EXPECT_TRUE(problem.startsWith(QString::fromUtf8(GetParam().problemStart))) << problem.toStdString();
    // The encoded part of the credential must appear in no problem text.
    EXPECT_FALSE(problem.contains(QStringLiteral("c2VjcmV0")));
}

// The credential line for the cases that need one, so each case fails only on what it leaves out.
const QByteArray Credential = "AUTHORIZATION=Basic c2VjcmV0\n";

// A missing certificate is named by its file name, as the expected start ends with planner.pem and
// not its directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlannerSettingsProblemTest,
    ::testing::Values(
        ProblemCase{"NoFile", "", "La conexion con beetrack no esta configurada"},
        ProblemCase{"NoCredential", "[PLANNER]\nURL=https://a.example.com\n",
                    "La conexion con beetrack no esta configurada"},
        ProblemCase{"NoAddress", "[PLANNER]\n" + Credential, "La conexion con beetrack no esta configurada"},
        ProblemCase{"PlainHttp", "[PLANNER]\nURL=http://a.example.com\n" + Credential,
                    "La direccion de beetrack configurada no es una direccion https valida."},
        ProblemCase{"NoHost", "[PLANNER]\nURL=https://\n" + Credential,
                    "La direccion de beetrack configurada no es una direccion https valida."},
        ProblemCase{"MissingCertificate",
                    "[PLANNER]\nURL=https://a.example.com\nCAFILE=/nonexistent/planner.pem\n" + Credential,
                    "No se pudo leer el certificado configurado para beetrack: planner.pem"},
        ProblemCase{"Serves", "[PLANNER]\nURL=https://a.example.com\n" + Credential, ""}),
    [](const ::testing::TestParamInfo<ProblemCase>& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace despachos::test
