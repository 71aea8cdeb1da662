/*
 * Drives the dispatch console's "C" tool end to end against a test HTTPS planner and a demo
 * database, checking the JSON that is posted, the database commands that are sent and what the
 * user is told. The fixture builds the expected document and the expected command sequence
 * straight from the demo tables, so each check compares the program's output with an independent
 * reading of the same data. Most tests select a load with consoleOn, which clears recordings and
 * messages so that only the upload's own traffic is compared. Tests that need a live HTTPS
 * exchange skip when whyNoHttpsExchange gives a reason.
 */
#include "planner/PlannerUpload.h"

#include "PlannerTestSupport.h"
#include "core/SqlTrace.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/DropDown.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace despachos::test {
namespace {

using Json = nlohmann::ordered_json;

// The console's list reload, expected as the last command after a successful record.
const QString LoadsCall = "Exec nuvGetDespachosBee @Opcion=1";
// Read twice for every invoice line during an upload, as uploadReads lays out.
const QString ClockCall = "SELECT GETDATE() AS FECHA";
// Prefix of the command that records the planner's id on a load; tests match on it to prove that
// nothing was recorded, or to make that command fail.
const QString RecordPrefix = "Exec nuvSetDespachosBee @Opcion=5";

// The load id is appended unquoted, so the expected text must match the recorded one exactly.
QString linesCall(const QString& load) {
    return "Exec nuvGetDespachosBee @Opcion=2, @IdCarga=" + load;
}
// The serie is quoted and the number is not.
QString articlesCall(const QString& serie, const QString& numero) {
    return "Exec nuvGetDespachosBee @Opcion=3, @Serie='" + serie + "', @Numero=" + numero;
}

// toStdString yields UTF-8, which is what the JSON values hold.
std::string utf8(const QVariant& value) {
    return value.toString().toStdString();
}

// The null callback and false for allow_exceptions make a bad body yield a discarded value instead
// of throwing, and the tests catch that with is_object.
Json parse(const QByteArray& body) {
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

// Adds helpers over the demo, gateway, ui and planner members that it inherits from PlannerTest.
class PlannerUploadTest : public PlannerTest {
protected:
    // A load of the demo that the planner does not have yet, with lines; its console row current.
    QString loadWithLines(bool sent = false) const {
        // IS NULL or IS NOT NULL on IdBee picks an unsent or an already sent load, EXISTS requires
        // at least one detail line, and ORDER BY with LIMIT 1 makes the pick repeatable.
        return demo
            .sqlValue(QStringLiteral("SELECT IdCarga FROM CargasBee WHERE IdBee IS %1 AND EXISTS "
                                     "(SELECT 1 FROM CargasBeeDetalle d WHERE d.IdCarga = CargasBee.IdCarga) "
                                     "ORDER BY IdCarga LIMIT 1")
                          .arg(sent ? "NOT NULL" : "NULL"))
            .toString();
    }

    // Opening the console produces its own commands and messages; clearing them here means
    // assertions only see what the next action sends. A row that is not found is recorded as a
    // failure, but the test goes on.
    frmMov_DespachosBeeTCon& consoleOn(const QString& load) {
        frmMov_DespachosBeeTCon& console = openConsole();
        EXPECT_GE(clickRowWith(gridOf(&console), frmMov_DespachosBeeTCon::ColNumero, load), 0);
        gateway.clearRecordings();
        ui.clear();
        return console;
    }

    // A null QVariant means no id was recorded.
    QVariant plannerIdOf(const QString& load) const {
        return demo.sqlValue("SELECT IdBee FROM CargasBee WHERE IdCarga = ?", {load});
    }

    // The document the planner must receive for a load, from the demo database itself.
    Json expectedDocument(const QString& load) const {
        // Both dispatch dates of every stop are today's date, formatted as yyyy-MM-dd.
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        Json root = Json::object();
        root["name"] = utf8(demo.sqlValue("SELECT Descripcion FROM CargasBee WHERE IdCarga = ?", {load}));
        // The dispatch centre's name, shared by every stop of the load.
        const QString centre =
            demo.sqlValue(
                    "SELECT c.CentroDespacho FROM CargasBee b JOIN CentrosDespacho c ON c.IdCD = b.IdCD "
                    "WHERE b.IdCarga = ?",
                    {load})
                .toString();
        Json stops = Json::array();
        // One stop per detail line, in IdTabla order. substr(x, 12, 8) keeps the time part: for a
        // value shaped 'YYYY-MM-DD HH:MM:SS' it yields 'HH:MM:SS'.
        for (const QVariantList& line : demo.sql(
                 "SELECT l.Serie, l.Numero, c.Lat, c.Lon, f.DireccionEntrega, substr(c.Horario1, 12, 8), "
                 "substr(c.Horario2, 12, 8), c.TiempoEntrega, c.Prioridad, c.TNombre, c.IdCliente, "
                 "c.Telefono, c.Mail FROM CargasBeeDetalle l JOIN Facturas f ON f.Serie = l.Serie AND "
                 "f.Numero = l.Numero JOIN Clientes c ON c.IdCliente = f.IdCliente WHERE l.IdCarga = ? "
                 "ORDER BY l.IdTabla",
                 {load})) {
            Json stop = Json::object();
            // Serie and number joined by a hyphen, e.g. FA and 2 give FA-2, the same form the
            // missing-position message lists.
            stop["identifier"] = utf8(QString(line[0].toString() + u'-' + line[1].toString()));
            stop["latitude"] = line[2].toDouble();
            stop["longitude"] = line[3].toDouble();
            stop["address"] = utf8(line[4]);
            stop["min_dispatch_date"] = today.toStdString();
            stop["max_dispatch_date"] = today.toStdString();
            stop["window_one_start"] = utf8(line[5]);
            stop["window_one_end"] = utf8(line[6]);
            // The second window is a fixed 08:00 to 17:00 here and is not read from the database.
            stop["window_two_start"] = "08:00:00";
            stop["window_two_end"] = "17:00:00";
            // Service time and priority are expected as integers.
            stop["service_time"] = line[7].toLongLong();
            stop["priority"] = line[8].toLongLong();
            stop["dispatch_center"] = centre.toStdString();
            Json items = Json::array();
            // Articles of the invoice in line order; the description is the article and the
            // presentation joined by a space.
            for (const QVariantList& article : demo.sql(
                     "SELECT p.IdPresentacion, a.Articulo || ' ' || p.Presentacion, d.Cantidad, p.Factor "
                     "FROM FacturasDetalle d JOIN Presentaciones p ON p.IdPresentacion = d.IdPresentacion "
                     "JOIN Articulos a ON a.IdArticulo = p.IdArticulo WHERE d.Serie = ? AND d.Numero = ? "
                     "ORDER BY d.Linea",
                     {line[0], line[1]})) {
                Json item = Json::object();
                item["code"] = utf8(article[0]);
                item["description"] = utf8(article[1]);
                item["quantity"] = article[2].toDouble();
                // Cost is always zero, and capacities is a one-element array holding the
                // presentation's factor.
                item["cost"] = 0;
                item["capacities"] = Json::array({article[3].toDouble()});
                items.push_back(item);
            }
            stop["items"] = items;
            // Contact details come from the client: its name, the client id as identification,
            // phone and email.
            Json contact = Json::object();
            contact["name"] = utf8(line[9]);
            contact["identification"] = utf8(line[10]);
            contact["phone"] = utf8(line[11]);
            contact["email"] = utf8(line[12]);
            stop["contact"] = contact;
            stops.push_back(stop);
        }
        root["stops"] = stops;
        return root;
    }

    // The command texts the upload of a load sends before the post, in order and by channel.
    QStringList uploadReads(const QString& load) const {
        // The lines read comes first. Then, for each line in IdTabla order, two clock reads on the
        // main channel and one article read on the second channel, so a load with two lines gives
        // seven texts.
        QStringList texts{"main " + linesCall(load)};
        for (const QVariantList& line : demo.sql(
                 "SELECT Serie, Numero FROM CargasBeeDetalle WHERE IdCarga = ? ORDER BY IdTabla", {load}))
            texts << "main " + ClockCall << "main " + ClockCall
                  << "second " + articlesCall(line[0].toString(), line[1].toString());
        return texts;
    }

    // Prefixing each command with its channel lets order and channel be compared in a single
    // equality.
    QStringList commandsWithChannels() const {
        QStringList texts;
        for (const RecordedCommand& command : gateway.commands())
            texts.append(command.channel + " " + command.text);
        return texts;
    }
};

// Builds a load through the windows, edits its data so that the capacity and empty-items cases
// appear, then checks the post, the record command and the refreshed console.
TEST_F(PlannerUploadTest, ALoadMadeThroughTheWindowsReachesThePlannerMemberByMember) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    // The id in this answer is the one the record command must carry.
    planner->answerWith(201, R"({"id":88123456,"name":"PLAN NORTE"})");
    frmMov_DespachosBeeTCon& console = openConsole();
    // A new load of centre 1 ...
    ASSERT_TRUE(createLoad(console, "1", "PLAN NORTE 13/12"));
    frmMov_DespachosBeeTData& contents = frmMov_DespachosBeeTData::instance();
    // A missing load id becomes "-1", which matches no row, so the size check below fails instead
    // of the test crashing.
    const QString load = QString::number(contents.carga().value_or(-1));
    // ... with two invoices added with Insert in the assignment window.
    pressAndRelease(gridOf(&contents), Qt::Key_Insert);
    frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
    ASSERT_TRUE(waitActive(&add));
    // Space ticks the first invoice, Down moves on, Space ticks the second and Return confirms,
    // which leaves two rows in the load.
    pressKey(Qt::Key_Space);
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Space);
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitActive(&contents));
    ASSERT_EQ(gridOf(&contents)->rowCount(), 2);
    contents.close();
    ASSERT_TRUE(waitActive(&console));

    // The first invoice's first article counts 12 in the planner; the second invoice has no
    // article lines.
    const QList<QVariantList> lines =
        demo.sql("SELECT Serie, Numero FROM CargasBeeDetalle WHERE IdCarga = ? ORDER BY IdTabla", {load});
    ASSERT_EQ(lines.size(), 2);
    // Factor 12 on the first article's presentation should appear as capacities [12]. Deleting the
    // second invoice's article lines should give that stop an empty items array.
    ASSERT_TRUE(
        demo.sqlExec("UPDATE Presentaciones SET Factor = 12 WHERE IdPresentacion = (SELECT IdPresentacion "
                     "FROM FacturasDetalle WHERE Serie = ? AND Numero = ? ORDER BY Linea LIMIT 1)",
                     {lines[0][0], lines[0][1]}));
    ASSERT_TRUE(demo.sqlExec("DELETE FROM FacturasDetalle WHERE Serie = ? AND Numero = ?",
                             {lines[1][0], lines[1][1]}));
    // Reselect the load and clear recordings after the database edits, so that only the upload's
    // commands are compared.
    ASSERT_GE(clickRowWith(gridOf(&console), frmMov_DespachosBeeTCon::ColNumero, load), 0);
    gateway.clearRecordings();

    // The "C" tool uploads the load selected in the console.
    clickTool(console, "C");

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(" / ").toStdString();
    ASSERT_EQ(planner->requests().size(), 1);
    const PlannerRequest& request = planner->requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/external/v1/stop_groups");
    // Each header must appear exactly once, with this value.
    EXPECT_EQ(request.header("authorization"), QList<QByteArray>{plannerCredential()});
    EXPECT_EQ(request.header("content-type"), QList<QByteArray>{"application/json"});
    const Json body = parse(request.body);
    const Json expected = expectedDocument(load);
    ASSERT_TRUE(body.is_object()) << request.body.toStdString();
    // Member by member, in order: ordered objects compare their members in order.
    EXPECT_EQ(body, expected);
    EXPECT_EQ(body["name"], "PLAN NORTE 13/12");
    EXPECT_EQ(body["stops"][0]["items"][0]["capacities"], Json::array({12}));
    // The raw bytes are checked as well: an integral capacity must be written as 12, not 12.0.
    EXPECT_TRUE(request.body.contains("\"capacities\":[12]"));
    EXPECT_EQ(body["stops"][1]["items"], Json::array());

    // There is no space before @IdCarga, and the recorded text must match it character for
    // character.
    const QString record =
        "Exec nuvSetDespachosBee @Opcion=5, @IdUsuario='demo', @IdBee=88123456,@IdCarga=" + load;
    // The reads, then the record, then the console's reload, and nothing else.
    EXPECT_EQ(commandsWithChannels(),
              uploadReads(load) + QStringList({"main " + record, "main " + LoadsCall}));
    EXPECT_EQ(plannerIdOf(load).toLongLong(), 88123456);
    // The console has been reloaded: the load is marked sent.
    const int row = clickRowWith(gridOf(&console), frmMov_DespachosBeeTCon::ColNumero, load);
    ASSERT_GE(row, 0);
    EXPECT_EQ(gridOf(&console)->item(row, frmMov_DespachosBeeTCon::ColEstado)->text(), "Enviada");
    EXPECT_TRUE(console.isEnabled());
}

// "Cargar" pressed straight after creating a load sends that load, not the one the user was on
// before "Nuevo".
TEST_F(PlannerUploadTest, CargarRightAfterANewLoadSendsTheNewLoad) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    // Starting on an existing unsent load makes it visible if that load were sent instead of the
    // new one.
    const QString before = loadWithLines();
    frmMov_DespachosBeeTCon& console = consoleOn(before);
    ASSERT_TRUE(createLoad(console, "1", "PLAN RECIEN CREADO"));
    const QString created = QString::number(frmMov_DespachosBeeTData::instance().carga().value_or(-1));
    frmMov_DespachosBeeTData::instance().close();
    ASSERT_TRUE(waitActive(&console));
    planner->answerWith(201, R"({"id":4242})");
    // Forgets the messages produced while creating the load.
    ui.clear();

    clickTool(console, "C");

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(" / ").toStdString();
    ASSERT_EQ(planner->requests().size(), 1);
    EXPECT_EQ(parse(planner->requests()[0].body)["name"], "PLAN RECIEN CREADO");
    EXPECT_EQ(plannerIdOf(created).toLongLong(), 4242);
    // The load selected before Nuevo keeps no id.
    EXPECT_TRUE(plannerIdOf(before).isNull());
}

// The planner closes the connection without answering: it may have stored the group. One press
// posts once; the user is told there was no answer and nothing is recorded.
TEST_F(PlannerUploadTest, OnePressPostsOnceWhenThePlannerDropsTheConnection) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    const QString load = loadWithLines();
    // Every request is answered by closing the connection.
    planner->dropWithoutAnswer();
    frmMov_DespachosBeeTCon& console = consoleOn(load);

    clickTool(console, "C");
    QTest::qWait(200); // a late resend would still arrive

    // Exactly one request arrives: the upload does not retry after the connection drops.
    EXPECT_EQ(planner->requests().size(), 1);
    EXPECT_EQ(ui.messageTexts(), QStringList{"No se logro conexion con beetrack"});
    EXPECT_TRUE(plannerIdOf(load).isNull());

    // A second press is a second request, and only one.
    ui.clear();
    clickTool(console, "C");
    QTest::qWait(200);
    // The count is cumulative over the planner's lifetime, so 2 means the second press sent
    // exactly one more.
    EXPECT_EQ(planner->requests().size(), 2);
}

// An id past 2^53 is sent to the database exactly; the database's int parameter refuses it, and
// the message gives the user the very id to note (a double would say ...992).
TEST_F(PlannerUploadTest, ALargePlannerIdIsSentAndToldExactly) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    const QString load = loadWithLines();
    // 2^53 + 1, the first integer that a double cannot hold exactly.
    planner->answerWith(201, R"({"id":9007199254740993})");
    frmMov_DespachosBeeTCon& console = consoleOn(load);
    clickTool(console, "C");
    // The record command carries every digit of the id.
    EXPECT_TRUE(gateway.commandTexts().contains(
        "Exec nuvSetDespachosBee @Opcion=5, @IdUsuario='demo', @IdBee=9007199254740993,@IdCarga=" + load));
    // Two messages: first the database's refusal, which contains the id, then the program's
    // notice.
    ASSERT_EQ(ui.messages().size(), 2);
    EXPECT_TRUE(ui.messages()[0].text.contains("9007199254740993"));
    EXPECT_EQ(ui.messages()[1].text,
              "Beetrack recibio la carga " + load +
                  " con el id 9007199254740993, pero no se pudo registrar ese id en la "
                  "carga. Anote el id y consulte con el administrador del sistema.");
    EXPECT_TRUE(plannerIdOf(load).isNull());
}

// How each kind of planner failure ends: the message, nothing recorded, the window usable.
struct FailureCase {
    // Also serves as the test's parameter name.
    const char* name;
    // Sets up the planner's misbehaviour before the load is selected.
    std::function<void(TestPlanner&)> behave;
    // The one message the user may see.
    const char* message;
};

// Reuses the upload fixture, with one FailureCase per instance.
class PlannerFailureTest : public PlannerUploadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PlannerFailureTest, TheRightMessageAndNothingRecorded) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    const QString load = loadWithLines();
    GetParam().behave(*planner);
    frmMov_DespachosBeeTCon& console = consoleOn(load);
    // While the request runs the program keeps going: the console is on screen with the busy
    // cursor and refuses the user's close.
    const bool silent = std::string(GetParam().name) == "Silent";
    bool checked = false;
    bool busy = false;
    bool keptOpen = false;
    if (silent) {
        // Fires 200 ms in, while clickTool is still waiting on the request. Nothing processes
        // events after clickTool returns, so checked being true proves the probe ran during the
        // upload.
        QTimer::singleShot(200, [&] {
            checked = true;
            busy =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // The user's close must be refused, and the window must still be shown.
            keptOpen = !closeByUser(&console) && console.isVisible();
        });
    }

    clickTool(console, "C");

    // Exactly this one message, under the Error title.
    EXPECT_EQ(ui.messageTexts(), QStringList{GetParam().message});
    EXPECT_EQ(ui.messages().first().title, "Error");
    EXPECT_TRUE(plannerIdOf(load).isNull());
    // No command starting with the record prefix may have been sent.
    for (const QString& text : gateway.commandTexts())
        EXPECT_FALSE(text.startsWith(RecordPrefix)) << text.toStdString();
    // All reads still happen before the post, and nothing follows it: no record and no console
    // reload.
    EXPECT_EQ(commandsWithChannels(), uploadReads(load));
    // At most one request, because a planner that is shut down receives none.
    EXPECT_LE(planner->requests().size(), 1);
    EXPECT_TRUE(console.isVisible());
    EXPECT_TRUE(console.isEnabled());
    // The busy cursor must be gone once the upload ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    if (silent) {
        EXPECT_TRUE(checked);
        EXPECT_TRUE(busy);
        EXPECT_TRUE(keptOpen);
    }
}

// Down, Silent, Dropped and Trickling are expected to end as no connection; an HTTP error, an
// unparsable body, id 0 and an oversized body are expected to end as a failed load. Each test is
// named after its case's name.
INSTANTIATE_TEST_SUITE_P(
    Planner, PlannerFailureTest,
    ::testing::Values(
        FailureCase{"Down", [](TestPlanner& planner) { planner.shutDown(); },
                    "No se logro conexion con beetrack"},
        FailureCase{"Silent", [](TestPlanner& planner) { planner.stayQuiet(); },
                    "No se logro conexion con beetrack"},
        FailureCase{"HttpError",
                    [](TestPlanner& planner) { planner.answerWith(422, R"({"error":"invalid stops"})"); },
                    "No se logro cargar la ruta"},
        FailureCase{"Garbage", [](TestPlanner& planner) { planner.answerWith(200, "}{ not json"); },
                    "No se logro cargar la ruta"},
        FailureCase{"IdZero", [](TestPlanner& planner) { planner.answerWith(200, R"({"id":0})"); },
                    "No se logro cargar la ruta"},
        FailureCase{"Dropped", [](TestPlanner& planner) { planner.dropWithoutAnswer(); },
                    "No se logro conexion con beetrack"},
        FailureCase{"Trickling", [](TestPlanner& planner) { planner.trickle(R"({"id":42})", 400); },
                    "No se logro conexion con beetrack"},
        FailureCase{"Oversized",
                    [](TestPlanner& planner) {
                        // A valid id followed by 2 * 1024 * 1024 = 2097152 bytes of spaces.
                        planner.answerWith(200, R"({"id":42})" + QByteArray(2 * 1024 * 1024, ' '));
                    },
                    "No se logro cargar la ruta"}),
    [](const ::testing::TestParamInfo<FailureCase>& testCase) { return std::string(testCase.param.name); });

// The planner presents a certificate from an untrusted issuer while the configured CA file names
// the trusted one, so the test expects no request to arrive and a no-connection message.
TEST_F(PlannerUploadTest, AnUntrustedCertificateIsNoConnection) {
    TestPlanner impostor(&TestCertificate::untrusted());
    configure(impostor);
    // The configured certificate is the trusted one, not the impostor's.
    qputenv("DESPACHOS_PLANNER_CAFILE", TestCertificate::trusted().certificatePath().toUtf8());
    const QString load = loadWithLines();
    frmMov_DespachosBeeTCon& console = consoleOn(load);
    clickTool(console, "C");
    EXPECT_EQ(ui.messageTexts(), QStringList{"No se logro conexion con beetrack"});
    EXPECT_TRUE(impostor.requests().isEmpty());
    EXPECT_TRUE(plannerIdOf(load).isNull());
}

// With both variables cleared and no settings written, the upload is unconfigured; the test
// expects the refusal before any database command and before any connection.
TEST_F(PlannerUploadTest, WithoutConfigurationNothingIsSent) {
    qunsetenv("DESPACHOS_PLANNER_URL");
    qunsetenv("DESPACHOS_PLANNER_AUTH");
    const QString load = loadWithLines();
    frmMov_DespachosBeeTCon& console = consoleOn(load);
    clickTool(console, "C");
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("La conexion con beetrack no esta configurada"));
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    EXPECT_EQ(planner->connections(), 0);
}

// The address and the credential from the [PLANNER] section of Orbe.ini.
TEST_F(PlannerUploadTest, TheSettingsFileServesWhenTheEnvironmentIsSilent) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    qunsetenv("DESPACHOS_PLANNER_URL");
    qunsetenv("DESPACHOS_PLANNER_AUTH");
    // The settings file uses CRLF line endings and holds a 120-character credential.
    writeFile(demo.settingsPath(), "[PLANNER]\r\nURL=" + planner->url().toUtf8() +
                                       "\r\nAUTHORIZATION=Basic " + QByteArray(120, 'A') + "\r\n");
    // The id arrives as a JSON string and is still expected to be recorded as the number 4521.
    planner->answerWith(200, R"({"id":"4521"})");
    const QString load = loadWithLines();
    frmMov_DespachosBeeTCon& console = consoleOn(load);
    clickTool(console, "C");
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(" / ").toStdString();
    ASSERT_EQ(planner->requests().size(), 1);
    EXPECT_EQ(planner->requests()[0].header("authorization"),
              QList<QByteArray>{"Basic " + QByteArray(120, 'A')});
    EXPECT_EQ(plannerIdOf(load).toLongLong(), 4521);
}

// A load that already has a planner id asks for confirmation first: No sends nothing, and Yes
// posts and replaces the id.
TEST_F(PlannerUploadTest, ASentLoadIsPostedAgainOnlyWhenTheUserSaysSo) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    const QString load = loadWithLines(true);
    const QVariant before = plannerIdOf(load);
    planner->answerWith(201, R"({"id":99000111})");
    frmMov_DespachosBeeTCon& console = consoleOn(load);

    ui.setNextAnswer(MessageAnswer::No);
    clickTool(console, "C");
    // After No there is one Yes/No question and nothing else: no command and no connection.
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].title, "Cargar");
    EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Esta carga ya fue enviada a beetrack."));
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    EXPECT_EQ(planner->connections(), 0);

    ui.clear();
    ui.setNextAnswer(MessageAnswer::Yes);
    clickTool(console, "C");
    // After Yes, the question is the only message.
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(planner->requests().size(), 1);
    EXPECT_NE(plannerIdOf(load), before);
    EXPECT_EQ(plannerIdOf(load).toLongLong(), 99000111);
}

// Canned rows: what the database may hand over that the demo never holds.
TEST_F(PlannerUploadTest, StopsWithoutAUsablePositionAreNamedBeforeAnythingIsPosted) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    const QString load = loadWithLines();
    gateway.answer(
        linesCall(load),
        {"IdTabla", "Serie", "Numero", "Fecha", "tNombre", "Direccion", "Horario1", "Horario2",
         "TiempoEntrega", "Prioridad", "Lat", "Lon", "IdCliente", "Telefono", "Mail"},
        {{1, "FA", 1, QVariant(), "UNO", "|BODEGA|", "08:30:00", "12:00:00", 2.5, 3.5, 14.6, -90.5, "C1",
          QVariant(), QVariant()},
         {2, "FA", 2, QVariant(), "DOS", "B", QVariant(), QVariant(), 1, 1, QVariant(), -90.5, "C2", "", ""},
         {3, "FA", 3, QVariant(), "TRES", "C", QVariant(), QVariant(), 1, 1, "14,634", "-90.5", "C3", "", ""},
         {4, "FA", 4, QVariant(), "CUATRO", "D", QVariant(), QVariant(), 1, 1, "", "-90.5", "C4", "", ""}});
    // The trailing comma and space make this text a prefix of every article read. Each read gets
    // two rows: a text quantity with a null factor, and a numeric quantity with the factor as
    // text.
    gateway.answer("Exec nuvGetDespachosBee @Opcion=3, ",
                   {"IdPresentacion", "Descripcion", "Presentacion", "Cantidad", "Factor"},
                   {{"P1", "AGUA", "FARDO", "3", QVariant()}, {"P2", "JUGO", "CAJA", 1.5, "6"}});
    planner->answerWith(201, R"({"id":31})");
    frmMov_DespachosBeeTCon& console = consoleOn(load);

    ui.setNextAnswer(MessageAnswer::No);
    clickTool(console, "C");
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].title, "Cargar");
    // FA-2, FA-3 and FA-4 are listed between blank lines; FA-1 has a usable position, so it is not
    // named.
    EXPECT_TRUE(ui.messages()[0].text.contains("\n\nFA-2\nFA-3\nFA-4\n\n"));
    EXPECT_FALSE(ui.messages()[0].text.contains("FA-1"));
    EXPECT_EQ(planner->connections(), 0);

    ui.clear();
    ui.setNextAnswer(MessageAnswer::Yes);
    // After Yes, all four stops are posted.
    clickTool(console, "C");
    ASSERT_EQ(planner->requests().size(), 1);
    const Json body = parse(planner->requests()[0].body);
    ASSERT_TRUE(body.is_object());
    const Json& first = body["stops"][0];
    EXPECT_EQ(first["address"], "|BODEGA|");
    EXPECT_EQ(first["window_one_start"], "08:30:00");
    // Service time 2.5 is expected as 2, and priority 3.5 as 4.
    EXPECT_EQ(first["service_time"], 2);
    EXPECT_EQ(first["priority"], 4);
    // A null phone is sent as an empty string.
    EXPECT_EQ(first["contact"]["phone"], "");
    // A null factor gives an empty capacities array, and the text quantity "3" is sent as the
    // number 3.
    EXPECT_EQ(first["items"][0]["capacities"], Json::array());
    EXPECT_EQ(first["items"][0]["quantity"], 3);
    EXPECT_EQ(first["items"][1]["capacities"], Json::array({6}));
    EXPECT_EQ(first["items"][1]["description"], "JUGO CAJA");
    // The null latitude is expected as 0, and the text "14,634" as 14634.
    EXPECT_EQ(body["stops"][1]["latitude"], 0);
    EXPECT_EQ(body["stops"][2]["latitude"], 14634);
    // A null schedule becomes an empty window start.
    EXPECT_EQ(body["stops"][1]["window_one_start"], "");
    // The id is recorded even though some stops had no usable position.
    EXPECT_EQ(plannerIdOf(load).toLongLong(), 31);
}

TEST_F(PlannerUploadTest, AnIdThatCannotBeRecordedIsToldToTheUser) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    const QString load = loadWithLines();
    planner->answerWith(201, R"({"id":5550001})");
    // The record command fails, with this database message.
    gateway.failCommand(RecordPrefix, "Se perdio la conexion con el servidor.");
    frmMov_DespachosBeeTCon& console = consoleOn(load);
    clickTool(console, "C");
    ASSERT_EQ(ui.messages().size(), 2);
    // The database's error comes first, then the notice that gives the id to note.
    EXPECT_EQ(ui.messages()[0].text, "Se perdio la conexion con el servidor.");
    EXPECT_EQ(ui.messages()[1].text, "Beetrack recibio la carga " + load +
                                         " con el id 5550001, pero no se pudo registrar ese id en la carga. "
                                         "Anote el id y consulte con el administrador del sistema.");
    EXPECT_TRUE(plannerIdOf(load).isNull());
}

TEST_F(PlannerUploadTest, TheCredentialStaysOutOfTheTraceAndTheMessages) {
    if (const char* why = whyNoHttpsExchange())
        GTEST_SKIP() << why;
    // SQL is traced to a file in the demo folder for this test only, and the previous trace file
    // is restored right after the press.
    const QString trace = demo.folder() + "/trace.log";
    const QString savedTrace = sqlTraceFile();
    setSqlTraceFile(trace);
    const QString load = loadWithLines();
    // A 401 answer counts as a failed load.
    planner->answerWith(401, R"({"error":"Authorization Basic rejected"})");
    frmMov_DespachosBeeTCon& console = consoleOn(load);
    clickTool(console, "C");
    setSqlTraceFile(savedTrace);
    EXPECT_EQ(ui.messageTexts(), QStringList{"No se logro cargar la ruta"});
    const QByteArray traced = fileBytes(trace);
    // The trace did capture the upload's reads, so the absence checks that follow are meaningful.
    EXPECT_TRUE(traced.contains(linesCall(load).toUtf8()));
    // Searches for up to 40 characters of the credential, starting after its first six.
    EXPECT_FALSE(traced.contains(plannerCredential().mid(6, 40)));
    for (const QString& text : ui.messageTexts())
        EXPECT_FALSE(text.toUtf8().contains(plannerCredential().mid(6, 40)));
}

} // namespace
} // namespace despachos::test
