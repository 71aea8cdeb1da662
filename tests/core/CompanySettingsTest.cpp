/*
 * Tests for LoadCompanySettings, which opens the main connection, reads SYSDATA into the run
 * context, checks the regional settings and then stamps the user's last login. CompanySettingsTest
 * answers SYSDATA through a recording gateway, scripts the message boxes and swaps in an in-memory
 * regional store, restoring the run context and shared image list after each test. A failed open
 * or read stops before the regional check and the stamp. A rewritten regional value ends the
 * program without the stamp, while an unwritable one warns and lets the login go on.
 * DemoCompanySettingsTest runs the same call on the demo database and its settings file.
 */
#include "core/CompanySettings.h"

#include "DemoDatabase.h"
#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "core/DbGateway.h"
#include "core/RegionalSettings.h"
#include "core/RunContext.h"
#include "core/SharedImageList.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <gtest/gtest.h>

using namespace despachos;
using namespace despachos::test;

namespace {

// The company read, which the last-login Stamp must follow.
const QString SysData = QStringLiteral("SELECT * FROM SYSDATA");
const QString Stamp = QStringLiteral("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'");
const QString Reconfigured =
    QStringLiteral("Se ha reconfigurado las opciones de fecha e idioma, debe ingresar nuevamente");

// Regional values in memory, recording every read and write.
class RecordingRegionalSettings : public RegionalSettingsStore {
public:
    // Starts with every required value already right, so a test spoils one value to force a
    // rewrite. The store is installed for the whole program, and the one it replaced is put back
    // on destruction.
    RecordingRegionalSettings() {
        for (const auto& [name, value] : RequiredRegionalSettings())
            values.insert(name, value);
        m_before = setRegionalSettings(this);
    }
    ~RecordingRegionalSettings() override { setRegionalSettings(m_before); }

    QString read(const QString& name) override {
        reads << name;
        return values.value(name);
    }
    // When failure is set, nothing is stored or recorded and the text goes back through error.
    // Otherwise each written name is recorded in order and its value kept.
    bool write(const RegionalValues& written, QString* error) override {
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        for (const auto& [name, value] : written) {
            writes << name;
            values.insert(name, value);
        }
        return true;
    }

    QMap<QString, QString> values;
    QStringList reads;
    QStringList writes;
    QString failure; // when set, every write fails with it

private:
    RegionalSettingsStore* m_before = nullptr;
};

// An 8x6 PNG of one colour, stored as a logo and later checked by its size and one pixel.
QByteArray pngBytes(const QColor& colour) {
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class CompanySettingsTest : public ::testing::Test {
protected:
    // The whole run context is saved so the fields LoadCompanySettings sets don't reach the next
    // test. The image list is reset so a logo added by one test is not seen by another.
    void SetUp() override {
        m_saved = runContext();
        runContext().UserCode = QStringLiteral("demo");
        runContext().MainConnectionString = connectionTextFor(QStringLiteral("SRV01"));
        sharedImageList().reset();
    }
    void TearDown() override {
        db().CloseDb();
        runContext() = m_saved;
        sharedImageList().reset();
    }
    // Answers SYSDATA with a single row, where a null QVariant stands for a database NULL.
    void answerSysData(const QVariant& logoIndex, const QVariant& logo, const QVariant& client) {
        m_db.answer(SysData,
                    {QStringLiteral("NOMCORP"), QStringLiteral("LOGO_INDEX"), QStringLiteral("LOGO"),
                     QStringLiteral("IdCliente"), QStringLiteral("IDVER")},
                    {{QStringLiteral("Distribuidora Central, S.A."), logoIndex, logo, client,
                      QStringLiteral("1.0.0.250")}});
    }

    RunContext m_saved;
    ScopedScriptedUi m_ui;
    ScopedRecordingGateway m_db;
    RecordingRegionalSettings m_regional;
};

TEST_F(CompanySettingsTest, ReadsTheCompanyAndStampsTheLogin) {
    answerSysData(5, QVariant(), 7);
    EXPECT_TRUE(LoadCompanySettings());
    EXPECT_EQ(runContext().CompanyName, QStringLiteral("Distribuidora Central, S.A."));
    EXPECT_EQ(runContext().LogoIndex, 5);
    EXPECT_EQ(runContext().ClientId, 7);
    // There is exactly one open, with a client cursor and no timeout, and openCount is back at 0
    // afterwards.
    EXPECT_EQ(m_db.commandTexts(), QStringList({SysData, Stamp}));
    ASSERT_EQ(m_db.opens().size(), 1);
    EXPECT_FALSE(m_db.opens().first().serverCursor);
    EXPECT_EQ(m_db.opens().first().timeoutSeconds, 0);
    EXPECT_EQ(m_db.openCount(), 0);
    EXPECT_TRUE(m_ui.messages().isEmpty());
    EXPECT_FALSE(m_ui.programEnded());
    // Without stored logo bytes, nothing is added under OX.
    EXPECT_EQ(sharedImageList().position(QStringLiteral("OX")), 0);
}

// Picture bytes are added under OX at position 27, and the logo index becomes 27 in place of the
// stored 5.
TEST_F(CompanySettingsTest, AStoredLogoGoesToPosition27UnderOX) {
    const QByteArray logo = pngBytes(Qt::red);
    answerSysData(5, logo, 7);
    EXPECT_TRUE(LoadCompanySettings());
    EXPECT_EQ(runContext().LogoIndex, 27);
    EXPECT_EQ(sharedImageList().position(QStringLiteral("OX")), 27);
    const QImage stored = sharedImageList().image(QStringLiteral("OX"));
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), QSize(8, 6));
    EXPECT_EQ(QColor(stored.pixel(3, 3)), QColor(Qt::red));
    EXPECT_EQ(sharedImageList().image(27), stored);
}

TEST_F(CompanySettingsTest, BytesThatAreNoPictureKeepTheStoredIndex) {
    // Bytes that don't load as a picture add nothing, so the list keeps its built-in count and the
    // index stays 5.
    answerSysData(5, QByteArray("not a picture at all"), 7);
    EXPECT_TRUE(LoadCompanySettings());
    EXPECT_EQ(runContext().LogoIndex, 5);
    EXPECT_EQ(sharedImageList().position(QStringLiteral("OX")), 0);
    EXPECT_EQ(sharedImageList().count(), SharedImageList::BuiltInCount);
}

TEST_F(CompanySettingsTest, NullClientIsZeroAndTheRegionalCheckRuns) {
    // A NULL client becomes 0, and for that client all six regional names are read in this order.
    // All are already right, so nothing is written.
    answerSysData(1, QVariant(), QVariant());
    EXPECT_TRUE(LoadCompanySettings());
    EXPECT_EQ(runContext().ClientId, 0);
    EXPECT_EQ(m_regional.reads, QStringList({QStringLiteral("Locale"), QStringLiteral("LocaleName"),
                                             QStringLiteral("sShortDate"), QStringLiteral("sDate"),
                                             QStringLiteral("sCountry"), QStringLiteral("sLanguage")}));
    EXPECT_TRUE(m_regional.writes.isEmpty());
}

TEST_F(CompanySettingsTest, Client23NeverTouchesTheRegionalValues) {
    // For client 23 the store is never read, so the spoiled Locale stays and the login is stamped.
    m_regional.values.insert(QStringLiteral("Locale"), QStringLiteral("00000409"));
    answerSysData(1, QVariant(), 23);
    EXPECT_TRUE(LoadCompanySettings());
    EXPECT_EQ(runContext().ClientId, 23);
    EXPECT_TRUE(m_regional.reads.isEmpty());
    EXPECT_TRUE(m_regional.writes.isEmpty());
    EXPECT_EQ(m_db.commandTexts(), QStringList({SysData, Stamp}));
}

struct RegionalCase {
    const char* name;
    const char* stored;
};

// Runs once for each RegionalCase, and each case spoils one required regional value.
class ChangedRegionalValue : public CompanySettingsTest,
                             public ::testing::WithParamInterface<RegionalCase> {};

// Only the spoiled name is written, after which every value matches the required one. The user is
// told to log in again, the program ends and the stamp is never sent.
TEST_P(ChangedRegionalValue, IsRewrittenAndTheProgramEndsWithoutStamp) {
    const QString name = QString::fromLatin1(GetParam().name);
    m_regional.values.insert(name, QString::fromUtf8(GetParam().stored));
    answerSysData(1, QVariant(), QVariant());
    EXPECT_FALSE(LoadCompanySettings());
    EXPECT_EQ(m_regional.writes, QStringList({name}));
    for (const auto& [required, value] : RequiredRegionalSettings())
        EXPECT_EQ(m_regional.values.value(required), value);
    ASSERT_EQ(m_ui.messages().size(), 1);
    EXPECT_EQ(m_ui.messages().first().text, Reconfigured);
    EXPECT_EQ(m_ui.messages().first().title, QStringLiteral("Internacional"));
    EXPECT_EQ(m_ui.messages().first().icon, MessageIcon::Information);
    EXPECT_TRUE(m_ui.programEnded());
    EXPECT_EQ(m_db.commandTexts(), QStringList({SysData}));
    EXPECT_EQ(m_db.openCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(CompanySettings, ChangedRegionalValue,
                         ::testing::Values(RegionalCase{"Locale", "00000409"}, RegionalCase{"sDate", "/"},
                                           RegionalCase{"sShortDate", "dd/MM/yyyy"},
                                           RegionalCase{"sLanguage", "enu"}, RegionalCase{"LocaleName", ""}));

// Nothing was written, so there is nothing to log in again for: the user is told where and why,
// and the login goes on (ending would meet the same full disk at every start).
TEST_F(CompanySettingsTest, RegionalValuesThatCannotBeWrittenAreToldAndTheLoginGoesOn) {
    // The store's error text is appended to a fixed lead sentence and shown as a warning.
    const QString fullDisk = QStringLiteral(
        "No se pudo escribir el archivo /home/ana/.config/despachos/International.ini: no se pudo grabar "
        "completo; revise que haya espacio en el disco.");
    m_regional.values.insert(QStringLiteral("sDate"), QStringLiteral("/"));
    m_regional.failure = fullDisk;
    answerSysData(1, QVariant(), 7);
    EXPECT_TRUE(LoadCompanySettings());
    ASSERT_EQ(m_ui.messages().size(), 1);
    EXPECT_EQ(m_ui.messages().first().text,
              QStringLiteral("No se pudieron guardar las opciones de fecha e idioma. ") + fullDisk);
    EXPECT_EQ(m_ui.messages().first().title, QStringLiteral("Internacional"));
    EXPECT_EQ(m_ui.messages().first().icon, MessageIcon::Warning);
    EXPECT_FALSE(m_ui.programEnded());
    // The failed write leaves the wrong value in place.
    EXPECT_EQ(m_regional.values.value(QStringLiteral("sDate")), QStringLiteral("/"));
    EXPECT_EQ(m_db.commandTexts(), QStringList({SysData, Stamp}));
}

TEST_F(CompanySettingsTest, UserCodeWithApostropheIsStampedWhole) {
    // The apostrophe is doubled in the stamp's SQL, so the whole user code is matched.
    runContext().UserCode = QStringLiteral("o'brien");
    answerSysData(1, QVariant(), 7);
    EXPECT_TRUE(LoadCompanySettings());
    EXPECT_EQ(m_db.commandTexts().last(),
              QStringLiteral("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='o''brien'"));
}

TEST_F(CompanySettingsTest, FailedOpenStopsTheLogin) {
    // A failed open shows the connection's own text and sends no command, and the program is not
    // ended.
    m_db.failNextOpen(QStringLiteral("Unable to connect"));
    EXPECT_FALSE(LoadCompanySettings());
    EXPECT_EQ(m_ui.messageTexts(), QStringList({QStringLiteral("Unable to connect")}));
    EXPECT_TRUE(m_db.commands().isEmpty());
    EXPECT_FALSE(m_ui.programEnded());
}

TEST_F(CompanySettingsTest, FailedReadStopsTheLoginWithoutStamp) {
    // A failing read shows its error, closes the connection and skips both the regional check and
    // the stamp.
    m_db.failCommand(SysData, QStringLiteral("Invalid object name 'SYSDATA'."));
    EXPECT_FALSE(LoadCompanySettings());
    EXPECT_EQ(m_ui.messageTexts(), QStringList({QStringLiteral("Invalid object name 'SYSDATA'.")}));
    EXPECT_EQ(m_db.commandTexts(), QStringList({SysData}));
    EXPECT_EQ(m_db.openCount(), 0);
    EXPECT_TRUE(m_regional.reads.isEmpty());
}

TEST_F(CompanySettingsTest, CompanyWithoutRowIsReportedAndStopsTheLogin) {
    // A result with columns but no row is reported under the title Error, and nothing runs after
    // the read.
    m_db.answer(SysData, {QStringLiteral("NOMCORP")}, {});
    EXPECT_FALSE(LoadCompanySettings());
    ASSERT_EQ(m_ui.messages().size(), 1);
    EXPECT_EQ(m_ui.messages().first().title, QStringLiteral("Error"));
    EXPECT_EQ(m_db.commandTexts(), QStringList({SysData}));
    EXPECT_EQ(m_db.openCount(), 0);
}

// On the demo database, with its regional settings file already right.
class DemoCompanySettingsTest : public ::testing::Test {
protected:
    DemoDatabase m_demo;
    ScopedScriptedUi m_ui;
};

TEST_F(DemoCompanySettingsTest, LoadsTheCompanyAndSetsLastLogin) {
    ASSERT_TRUE(m_demo.isValid());
    // LastLogin is cleared first so the stamp can be seen, and a different user's row must stay
    // NULL.
    m_demo.sqlExec(QStringLiteral("UPDATE Usuarios SET LastLogin = NULL"));
    // Records each call while passing it on to the real backend, so both the SQL text and its
    // effect can be checked.
    ScopedRecordingGateway recorder(&defaultBackend());
    EXPECT_TRUE(LoadCompanySettings());
    EXPECT_TRUE(m_ui.messages().isEmpty()) << qPrintable(m_ui.messageTexts().join(u'\n'));
    EXPECT_EQ(runContext().CompanyName,
              m_demo.sqlValue(QStringLiteral("SELECT NOMCORP FROM SYSDATA")).toString());
    EXPECT_EQ(runContext().LogoIndex,
              m_demo.sqlValue(QStringLiteral("SELECT LOGO_INDEX FROM SYSDATA")).toInt());
    EXPECT_EQ(recorder.commandTexts(), QStringList({SysData, Stamp}));
    EXPECT_FALSE(
        m_demo.sqlValue(QStringLiteral("SELECT LastLogin FROM Usuarios WHERE IdUsuario = 'demo'")).isNull());
    EXPECT_TRUE(m_demo.sqlValue(QStringLiteral("SELECT LastLogin FROM Usuarios WHERE IdUsuario = 'operador'"))
                    .isNull());
}

TEST_F(DemoCompanySettingsTest, LogoStoredInTheDatabaseIsShown) {
    // With picture bytes stored, the database's index 5 gives way to 27, and OX shows the stored
    // blue.
    m_demo.sqlExec(QStringLiteral("UPDATE SYSDATA SET LOGO = ?, LOGO_INDEX = 5"), {pngBytes(Qt::blue)});
    EXPECT_TRUE(LoadCompanySettings());
    EXPECT_EQ(runContext().LogoIndex, 27);
    EXPECT_EQ(QColor(sharedImageList().image(QStringLiteral("OX")).pixel(1, 1)), QColor(Qt::blue));
}

TEST_F(DemoCompanySettingsTest, WrongRegionalFileIsRewrittenAndTheProgramEnds) {
    m_demo.sqlExec(QStringLiteral("UPDATE Usuarios SET LastLogin = NULL"));
    // Puts a wrong sDate into the demo database's regional file through the real INI store.
    IniRegionalSettings file(m_demo.regionalSettingsPath());
    ASSERT_TRUE(file.write({{QStringLiteral("sDate"), QStringLiteral("/")}}, nullptr));
    EXPECT_FALSE(LoadCompanySettings());
    EXPECT_EQ(m_ui.messageTexts(), QStringList({Reconfigured}));
    EXPECT_TRUE(m_ui.programEnded());
    // The file is rewritten to the required "-", and LastLogin stays NULL because the program
    // ended before the stamp.
    EXPECT_EQ(file.read(QStringLiteral("sDate")), QStringLiteral("-"));
    EXPECT_TRUE(
        m_demo.sqlValue(QStringLiteral("SELECT LastLogin FROM Usuarios WHERE IdUsuario = 'demo'")).isNull());
    // The next login passes.
    m_ui.clear();
    // The second call finds every value right and passes without a message.
    EXPECT_TRUE(LoadCompanySettings());
    EXPECT_TRUE(m_ui.messages().isEmpty());
}

} // namespace
