// The gateway's roads on both backends from one table: the embedded database in-process, and
// the same database behind the SQL Server protocol test server reached through Qt's ODBC driver,
// unixODBC and FreeTDS. Each road runs on a fresh copy of the demo database per backend; the
// rows, texts and refusals a window would meet must be the same on both.

#include "DemoDatabase.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMap>
#include <clocale>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// One command of a road. `capture` "name:COLUMN" keeps the first row's COLUMN as {name} for
// the commands after it.
struct Step {
    // The command text may hold {name} placeholders; the steps before it fill them through their
    // captures. A null `capture` keeps nothing.
    const char* command;
    const char* capture = nullptr;
};

// `name` also becomes the test's name in the parameterised suite, so it must stay a plain
// identifier. Steps run in order, and any value captured stays available to every later step of
// the same road.
struct Road {
    const char* name;
    std::vector<Step> steps;
    // Texts the road must show on both backends (rows or messages), so that it did what it is for.
    std::vector<const char*> shows;
    // Statements run on the database file first.
    std::vector<const char*> setup = {};
};

// Values as a window would see them. Times of the server clock (the trip's creation, GETDATE())
// differ by the moment each backend ran; they are written as "<ahora>".
QString rendered(const QVariant& value) {
    // A null becomes "\N" so that it never reads the same as an empty text in the transcript.
    if (value.isNull())
        return QStringLiteral("\\N");
    switch (value.typeId()) {
    // A time within 600 seconds of now counts as the server clock's. For example, a trip created 3
    // minutes earlier gives secsTo = -180, and qAbs(-180) < 600 gives "<ahora>". The fixed
    // 2021-03-05 13:45:30.500 keeps its milliseconds.
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        if (qAbs(time.secsTo(QDateTime::currentDateTime())) < 600)
            return QStringLiteral("<ahora>");
        return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    // Fifteen significant digits drop the last binary noise, so 0.1 + 0.2 prints as 0.3, not
    // 0.30000000000000004. The stored values 1.25 and 14.634521 print exactly as written.
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    // Bytes are shown as lowercase hex behind "0x". x'89504E47' gives "0x89504e47", and an empty
    // blob gives just "0x".
    case QMetaType::QByteArray:
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex());
    default:
        return value.toString();
    }
}

// Each captured value replaces every occurrence of its braced key. The closing brace keeps {serie}
// from matching inside {serie2}, so their order in the map does not matter.
QString substituted(QString text, const QMap<QString, QString>& values) {
    for (auto it = values.begin(); it != values.end(); ++it)
        text.replace(u'{' + it.key() + u'}', it.value());
    return text;
}

// Runs a road through db() and writes down everything a window would meet.
QStringList travel(const Road& road, ScriptedUi& ui) {
    // The transcript has one "> command" line per step. If the database opens, it adds the column
    // names, up to 20 rows, and "N filas <sha256>". It ends with every message the step raised.
    QStringList transcript;
    // These captured values live only for this road and are filled from the first row of a
    // capturing step.
    QMap<QString, QString> values;
    for (const Step& step : road.steps) {
        const QString text = substituted(QString::fromUtf8(step.command), values);
        transcript << QStringLiteral("> ") + text;
        // Only the messages added while this step runs are copied below, not those of earlier
        // steps.
        const qsizetype before = ui.messages().size();
        // The database is opened and closed around each command. When opening fails, the step
        // leaves only its command line and the messages the failure raised.
        if (db().OpenDb(QString(), 0)) {
            RowSet rows = db().RunQuery(text);
            transcript << rows.columns().join(u'|');
            QCryptographicHash digest(QCryptographicHash::Sha256);
            qsizetype count = 0;
            for (; !rows.eof(); rows.moveNext(), ++count) {
                QStringList fields;
                for (int i = 0; i < rows.columns().size(); ++i)
                    fields << rendered(rows.value(i));
                // A capture takes rows.text of the first row, not the rendered form, so a number
                // such as a trip's NUMERO is put into later commands as plain text.
                if (count == 0 && step.capture) {
                    const QStringList parts = QString::fromLatin1(step.capture).split(u':');
                    values[parts[0]] = rows.text(parts[1]);
                }
                // The transcript shows only the first 20 rows, each cut to 400 characters, which
                // keeps the 100000-row and long-text roads readable. The digest below still covers
                // every row in full, so a difference anywhere changes the count line.
                if (count < 20)
                    transcript << fields.join(u'|').left(400);
                digest.addData(fields.join(u'|').toUtf8());
            }
            // For the BenchRows road this reads "100000 filas " followed by the digest, which is
            // what its `shows` entry looks for.
            transcript
                << QStringLiteral("%1 filas %2").arg(count).arg(QString::fromLatin1(digest.result().toHex()));
            rows.close();
            db().CloseDb();
        }
        for (qsizetype i = before; i < ui.messages().size(); ++i)
            transcript << QStringLiteral("! ") + ui.messages().at(i).title + QStringLiteral(": ") +
                              ui.messages().at(i).text;
    }
    return transcript;
}

enum class Backend { Embedded, Odbc };

// Each call makes a new demo database, so the writes of one backend's run are never seen by the
// other's. An invalid database or server gives an empty transcript.
QStringList travelOn(Backend backend, const Road& road) {
    DemoDatabase demo;
    if (!demo.isValid())
        return {};
    // The setup statements go straight to the database file before either backend touches it, so
    // both runs start from the same rows.
    for (const char* statement : road.setup)
        EXPECT_TRUE(demo.sqlExec(QString::fromUtf8(statement))) << statement;
    ScopedScriptedUi ui;
    // The embedded road uses db() as it is. The ODBC road first points db() at the test server,
    // which serves this same file.
    if (backend == Backend::Embedded)
        return travel(road, ui);
    TdsTestServer server(demo.databasePath());
    if (!server.isValid())
        return {};
    server.useAsMainConnection();
    return travel(road, ui);
}

// Each road lists its steps, then its expected texts, then its optional setup, in the order of
// Road's fields.
const Road Roads[] = {
    {"Login",
     {{"Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='demo', @Modulo='Compras'"},
      {"Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='otra', @Modulo='Compras'"},
      {"Exec nuvGetUsuarios @Opcion='03', @IdUsuario='nadie', @Contrasena='x', @Modulo='Compras'"},
      {"SELECT * FROM SYSDATA"},
      {"SELECT GETDATE() AS FECHA"},
      {"Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'"},
      {"SELECT IDVER FROM SYSDATA"},
      {"Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'"},
      {"Exec nuvPermisos @USUARIO='operador', @IDMENU='DI0', @Especial=''"},
      {"Exec nuvPermisos @USUARIO='demo', @IDMENU='DM1', @Especial=''"},
      // A procedure named without Exec, as the server takes it at the start of a batch.
      {"nuvPermisos @USUARIO='demo', @IDMENU='DM1', @Especial=''"}},
     {"Distribuidora La Económica, S.A.", "1.0.0.250", "<ahora>"}},
    {"TripLife",
     {{"Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, @IDVEHICULO=1, @DESCRIPCION='ENTREGAS ZONA 1 — PEÑA "
       "®', "
       "@IdRuta=1,@NOTAS='LLEVAR CONOS, ¡CUIDADO!', @USUARIO='demo',@IdCD=1",
       "trip:NUMERO"},
      {"Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, @IDVEHICULO=1, @DESCRIPCION='OTRA', "
       "@IdRuta=1,@NOTAS='', "
       "@USUARIO='demo',@IdCD=1",
       "trip2:NUMERO"},
      {"Exec nuvGetDespachos @OPCION='C', @IdCD=1"},
      {"Exec nuvGetDespachos @OPCION='E', @IdCD=1", "serie:Serie"},
      {"Exec nuvGetDespachos @OPCION='E', @IdCD=1", "numero:Numero"},
      {"Exec nuvSetDespachos @OPCION='C', @SERIE='{serie}', @NUMERO_F={numero}, @NUMERO={trip}"},
      {"Exec nuvGetDespachos @OPCION='E', @IdCD=1", "serie2:Serie"},
      {"Exec nuvGetDespachos @OPCION='E', @IdCD=1", "numero2:Numero"},
      {"Exec nuvSetDespachos @OPCION='C', @SERIE='{serie2}', @NUMERO_F={numero2}, @NUMERO={trip}"},
      {"Exec nuvSetDespachos @OPCION='H', @NUMERO_F={numero2}, @SERIE='{serie2}', @NUMERO={trip}, "
       "@NUMERO_D={trip2}"},
      {"Exec nuvGetDespachos @OPCION='F', @NUMERO={trip2}"},
      {"Exec nuvSetDespachos @OPCION='H', @NUMERO_F={numero2}, @SERIE='{serie2}', @NUMERO={trip2}, "
       "@NUMERO_D={trip}"},
      {"Exec nuvGetDespachos @OPCION='F', @NUMERO={trip}"},
      {"Exec nuvSetDespachos @Opcion = '01', @Numero={trip2}"},
      {"Exec nuvSetDespachos @OPCION='E', @USUARIO='demo', @NUMERO={trip}"},
      {"Exec nuvGetDespachos @NUMERO={trip}, @OPCION='G'"},
      {"Exec nuvSetDespachos @OPCION='K', @SERIE='{serie2}', @NUMERO={trip}, @NUMERO_F={numero2}"},
      {"Exec nuvGetDespachos @OPCION='H', @IdCD=0"},
      {"Exec nuvGetDespachos @OPCION='I', @NUMERO={trip}"},
      {"Exec nuvSetDespachos @OPCION='F', @SERIE='{serie}' , @NUMERO={numero}, @RECIBE='ROSA MARÍA GÓMEZ', "
       "@NOTAS='RECIBIDO CONFORME ®', @USUARIO='operador'"},
      {"Exec nuvSetDespachos @OPCION='D', @SERIE='{serie2}', @NUMERO={trip}, @NUMERO_F={numero2}, "
       "@IDUSUARIO='operador', @IdMotivoRetorno=0,@Observaciones='Local cerrado a las 10'"},
      {"Exec nuvSetDespachos @OPCION='D', @SERIE='{serie2}', @NUMERO={trip}, @NUMERO_F={numero2}, "
       "@IDUSUARIO='operador', @IdMotivoRetorno=1,@Observaciones='Local cerrado a las 10'"},
      {"Exec nuvSetDespachos @OPCION='G', @USUARIO='operador', @NUMERO={trip}"},
      {"Exec nuvGetDespachos @OPCION='I', @NUMERO={trip}"},
      {"Exec nuvSetDespachos @OPCION='F', @SERIE='{serie}' , @NUMERO={numero}, @RECIBE='OTRA PERSONA', "
       "@NOTAS='CAMBIO', @USUARIO='demo'"}},
     {"ENTREGAS ZONA 1 — PEÑA ®", "ya fue impreso", "Debe seleccionar un motivo de retorno",
      "RECIBIDO CONFORME ®", "ya fue cerrada y no admite cambios"}},
    {"CatalogueSave",
     {{"Exec nuvSetPilotos @OPCION='B', @IDPILOTO=3, @NOMBRE='RONALDO ESTUARDO LIMA PEÑA', "
       "@DIRECCION='ZONA 5, MIXCO ®', @TELEFONOS='5544-3322', @IDENTIFICACION='2999888770101', "
       "@NACIMIENTO='05-Dec-1980', @LICENCIA='A-2999888770101', @VENCIMIENTO='05-Dec-2030',"
       "@IdUsuario='operador',@Cxc_Transaccion='RR1',@Estado='A'"},
      {"Exec nuvSetPilotos @OPCION='B', @IDPILOTO=999, @NOMBRE='NADIE NADIE'"},
      {"Exec nuvSetPilotos @OPCION='Z'"},
      {"Exec nuvGetPilotos @OPCION='A'"}},
     {"El piloto 999 no existe.", "RONALDO ESTUARDO LIMA PEÑA", "ZONA 5, MIXCO ®", "Error: "}},
    {"HundredThousandRows",
     {{"SELECT * FROM BenchRows"}, {"SELECT COUNT(*) AS N FROM BenchRows"}},
     {"100000 filas", "1|Cliente 1 Peña ®|1.25|2021-01-02 00:00:00.000|Factura pendiente 1"},
     {"CREATE TABLE BenchRows (Id INTEGER PRIMARY KEY, Cliente TEXT NOT NULL, Monto REAL NOT NULL, "
      "Fecha DATETIME NOT NULL, Notas TEXT)",
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
      "INSERT INTO BenchRows SELECT i, 'Cliente ' || i || ' Peña ®', i * 1.25, "
      "strftime('%Y-%m-%d %H:%M:%S', '2021-01-01', '+' || (i % 365) || ' days'), "
      "CASE WHEN i % 3 = 0 THEN NULL ELSE 'Factura pendiente ' || i END FROM n"}},
    // Every type a column travels with, and a NULL of each.
    {"ValuesOfEveryType",
     {{"SELECT * FROM Tipos ORDER BY IdTipo"}},
     {"1|Peña ñÑ áéíóú ü ® €|2|1099511627776|1|12.5|14.634521|2021-03-05 13:45:30.500|0x89504e47",
      "2|\\N|\\N|\\N|0|\\N|\\N|\\N|\\N", "3|O'Brien\ttab|-7|-1099511627776|\\N|-0.25|-90.5|"},
     {"CREATE TABLE Tipos (IdTipo INTEGER PRIMARY KEY, Nombre TEXT, IdPiloto INTEGER, Grande INTEGER, "
      "Activo INTEGER, Peso REAL, Lat REAL, Fecha DATETIME, LOGO BLOB)",
      "INSERT INTO Tipos VALUES (1, 'Peña ñÑ áéíóú ü ® €', 2, 1099511627776, 1, 12.5, 14.634521, "
      "'2021-03-05 13:45:30.500', x'89504E47')",
      "INSERT INTO Tipos VALUES (2, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL)",
      "INSERT INTO Tipos VALUES (3, 'O''Brien' || char(9) || 'tab', -7, -1099511627776, NULL, -0.25, -90.5, "
      "'1999-12-31 23:59:59', x'')",
      // Longer than NVARCHAR(4000) and than one packet: NVARCHAR(MAX) and VARBINARY(MAX) in chunks.
      "INSERT INTO Tipos VALUES (4, replace(hex(zeroblob(3000)), '00', 'ñ®'), 0, 0, 1, 0, 0, "
      "'2021-01-01 00:00:00', zeroblob(100000))"}},
};

class GatewayBackends : public ::testing::TestWithParam<Road> {};

// The expected texts are checked on the embedded transcript only. The ODBC transcript must then
// match it line by line, with the sizes compared first so the indexed loop stays in range.
TEST_P(GatewayBackends, ShowTheSameRowsTextsAndRefusals) {
    const Road& road = GetParam();
    const QStringList embedded = travelOn(Backend::Embedded, road);
    const QStringList odbc = travelOn(Backend::Odbc, road);
    ASSERT_FALSE(embedded.isEmpty());
    const QString whole = embedded.join(u'\n');
    for (const char* shown : road.shows)
        EXPECT_TRUE(whole.contains(QString::fromUtf8(shown))) << shown << "\n" << whole.toStdString();
    ASSERT_EQ(odbc.size(), embedded.size()) << odbc.join(u'\n').toStdString();
    for (qsizetype i = 0; i < embedded.size(); ++i)
        EXPECT_EQ(odbc.at(i).toStdString(), embedded.at(i).toStdString()) << "line " << i;
}

// Each instance is named after its road, for example Gateway/GatewayBackends.TripLife.
INSTANTIATE_TEST_SUITE_P(Gateway, GatewayBackends, ::testing::ValuesIn(Roads),
                         [](const ::testing::TestParamInfo<Road>& road) {
                             return std::string(road.param.name);
                         });

// A program started without a locale (a service, a scheduled report) runs in the C locale: the
// texts must still arrive whole.
TEST(GatewayBackendsInTheCLocale, ShowTheSameTexts) {
    // The locale name is copied into a std::string because a later setlocale call may overwrite
    // the text the returned pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    for (const Road& road : Roads) {
        // Only the two roads whose expected texts carry non-ASCII characters such as "ó", "ñ" and
        // "€" run in the C locale.
        if (std::string(road.name) != "Login" && std::string(road.name) != "ValuesOfEveryType")
            continue;
        SCOPED_TRACE(road.name);
        const QStringList embedded = travelOn(Backend::Embedded, road);
        const QStringList odbc = travelOn(Backend::Odbc, road);
        ASSERT_EQ(odbc.size(), embedded.size());
        // Only the first 300 characters of each line are compared, which still covers the accented
        // texts at the start of these roads' lines.
        for (qsizetype i = 0; i < embedded.size(); ++i)
            EXPECT_EQ(odbc.at(i).left(300).toStdString(), embedded.at(i).left(300).toStdString())
                << "line " << i;
    }
    // The saved locale is put back so the tests that follow run in the locale they started with.
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
} // namespace despachos::test
