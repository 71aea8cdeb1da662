/*
 * Checks the SQL trace file: one line per command on each connection, with the channel's name, a
 * whole non-negative number of milliseconds and the command text, separated by tabs. Line feed,
 * tab, carriage return and backslash in the text are escaped, so each command stays on one line
 * with three fields. It also checks appending to an existing file, writing no file while tracing
 * is off, and taking the path from DESPACHOS_SQL_TRACE. The fixture turns tracing on into a
 * temporary file and puts the earlier setting back afterwards.
 */
#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "core/SqlTrace.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace despachos;
using namespace despachos::test;

namespace {

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = sqlTraceFile();
        m_path = m_dir.filePath(QStringLiteral("trace.txt"));
        setSqlTraceFile(m_path);
    }
    void TearDown() override {
        db().CloseDb();
        // Both the main and the second connection are closed before the setting goes back.
        db().CloseDb2();
        setSqlTraceFile(m_saved);
    }

    // Each line as its three fields.
    QList<QStringList> lines() const {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString all = QString::fromUtf8(file.readAll());
        QList<QStringList> result;
        for (const QString& line : all.split(u'\n', Qt::SkipEmptyParts))
            result.append(line.split(u'\t'));
        return result;
    }

    QTemporaryDir m_dir;
    QString m_path;
    QString m_saved;
    ScopedScriptedUi m_ui;
    ScopedRecordingGateway m_db;
};

bool isMilliseconds(const QString& field) {
    bool ok = false;
    // ok is required as well, since a text that is not a number reads as 0.
    return field.toLongLong(&ok) >= 0 && ok;
}

TEST_F(TraceTest, OneLinePerCommandWithChannelTimeAndEscapedText) {
    // The recording backend refuses Exec nuvMal with this message; the trace must still show the
    // command.
    m_db.failCommand(QStringLiteral("Exec nuvMal"), QStringLiteral("falló"));
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    db().RunQuery(QStringLiteral("Exec nuvSetDespachos @OPCION='B', @NOTAS='linea 1\nlinea\t2 C:\\temp'"));
    ASSERT_TRUE(db().OpenDb2(QString(), 0));
    db().RunQuery2(QStringLiteral("Exec nuvSetCargas @Opcion='C'"));
    db().RunCommand(QStringLiteral("Exec nuvMal @X=1"));
    ConnectionOptions options;
    // A connection opened apart from the gateway's two is traced under the name it was given.
    auto report = openConnection(options, QStringLiteral("report"), nullptr);
    ASSERT_NE(report, nullptr);
    QString error;
    report->execute(QStringLiteral("Exec nuvRepDespachos @Opcion='A'"), &error);

    const QList<QStringList> trace = lines();
    // Four lines in the order sent: main, second, the refused main command, then report.
    ASSERT_EQ(trace.size(), 4);
    for (const QStringList& fields : trace) {
        ASSERT_EQ(fields.size(), 3) << qPrintable(fields.join(u'|'));
        EXPECT_TRUE(isMilliseconds(fields.at(1))) << qPrintable(fields.at(1));
    }
    EXPECT_EQ(trace.at(0).at(0), QStringLiteral("main"));
    EXPECT_EQ(trace.at(0).at(2),
              QStringLiteral("Exec nuvSetDespachos @OPCION='B', @NOTAS='linea 1\\nlinea\\t2 C:\\\\temp'"));
    EXPECT_EQ(trace.at(1).at(0), QStringLiteral("second"));
    EXPECT_EQ(trace.at(1).at(2), QStringLiteral("Exec nuvSetCargas @Opcion='C'"));
    // A refused command was sent all the same.
    EXPECT_EQ(trace.at(2).at(0), QStringLiteral("main"));
    EXPECT_EQ(trace.at(2).at(2), QStringLiteral("Exec nuvMal @X=1"));
    EXPECT_EQ(trace.at(3).at(0), QStringLiteral("report"));
    EXPECT_EQ(trace.at(3).at(2), QStringLiteral("Exec nuvRepDespachos @Opcion='A'"));
}

TEST_F(TraceTest, AppendsToWhatIsThere) {
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A line already in the file must stay first, with the new command added after it.
        file.write("main\t3\tSELECT IDVER FROM SYSDATA\n");
    }
    setSqlTraceFile(m_path);
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    db().RunCommand(QStringLiteral("SELECT GETDATE() AS FECHA"));
    const QList<QStringList> trace = lines();
    ASSERT_EQ(trace.size(), 2);
    EXPECT_EQ(trace.at(0).at(2), QStringLiteral("SELECT IDVER FROM SYSDATA"));
    EXPECT_EQ(trace.at(1).at(2), QStringLiteral("SELECT GETDATE() AS FECHA"));
}

TEST_F(TraceTest, NothingIsWrittenWhenTracingIsOff) {
    // An empty path turns tracing off, and then no file is created.
    setSqlTraceFile(QString());
    EXPECT_FALSE(sqlTraceEnabled());
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    db().RunCommand(QStringLiteral("SELECT GETDATE() AS FECHA"));
    EXPECT_FALSE(QFile::exists(m_path));
}

TEST_F(TraceTest, TheFileComesFromTheEnvironment) {
    const QByteArray saved = qgetenv("DESPACHOS_SQL_TRACE");
    const bool wasSet = qEnvironmentVariableIsSet("DESPACHOS_SQL_TRACE");
    const QString other = m_dir.filePath(QStringLiteral("env-trace.txt"));
    qputenv("DESPACHOS_SQL_TRACE", QFile::encodeName(other));
    // The path is read again from the environment variable, which is put back afterwards so later
    // tests don't inherit it.
    reloadSqlTraceSetting();
    EXPECT_TRUE(sqlTraceEnabled());
    EXPECT_EQ(sqlTraceFile(), other);
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    db().RunCommand(QStringLiteral("SELECT GETDATE() AS FECHA"));
    EXPECT_TRUE(QFile::exists(other));
    if (wasSet)
        qputenv("DESPACHOS_SQL_TRACE", saved);
    else
        qunsetenv("DESPACHOS_SQL_TRACE");
}

TEST(TraceText, EscapesLineFeedTabAndBackslash) {
    EXPECT_EQ(escapeTraceText(QStringLiteral("a\nb\tc\\d\re")), QStringLiteral("a\\nb\\tc\\\\d\\re"));
    // Quotes and letters beyond ASCII pass through unchanged.
    EXPECT_EQ(escapeTraceText(QStringLiteral("O'Brien ñ")), QStringLiteral("O'Brien ñ"));
}

} // namespace
