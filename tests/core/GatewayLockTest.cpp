// The gateway on the embedded database while another process holds its write lock: a list
// refresh shows its rows at once, a write gives up after a few seconds with the busy message,
// and the gateway goes on working afterwards.

#include "DemoDatabase.h"
#include "ScriptedUi.h"
#include "core/DbGateway.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace despachos;
using namespace despachos::test;

namespace {

const QString Busy =
    QStringLiteral("Tiempo de espera agotado: la base de datos está ocupada por otro proceso; "
                   "inténtelo de nuevo en unos segundos.");

TEST(GatewayLock, ListsRefreshAtOnceAndWritesGiveUpWithTheBusyMessage) {
    DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    ScopedScriptedUi ui;
    const QString favourite =
        QStringLiteral("Exec nuvSetMenu @Opcion='A', @IdUsuario='demo', @IdTabla=") +
        demo.sqlValue(QStringLiteral("SELECT MIN(IdTabla) FROM Menu WHERE Tipo = 'O' AND IdTabla NOT IN "
                                     "(SELECT IdTabla FROM Favoritos WHERE IdUsuario = 'demo')"))
            .toString();
    const QString favourites = QStringLiteral("SELECT COUNT(*) FROM Favoritos WHERE IdUsuario = 'demo'");
    const qlonglong before = demo.sqlValue(favourites).toLongLong();

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(demo.databasePath()).constData(), &holder,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE; DELETE FROM Favoritos;", nullptr, nullptr, nullptr),
              SQLITE_OK);

    // The menu's folder list, as the menu window refreshes it.
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    RowSet folders = db().RunQuery(QStringLiteral("Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'"));
    EXPECT_TRUE(folders.ok());
    EXPECT_GT(folders.rowCount(), 0);
    db().CloseDb();
    EXPECT_TRUE(ui.messages().isEmpty());

    ASSERT_TRUE(db().OpenDb(QString(), 1));
    EXPECT_FALSE(db().RunCommand(favourite));
    db().CloseDb();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().text, Busy);
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("Error"));

    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(demo.sqlValue(favourites).toLongLong(), before);

    ASSERT_TRUE(db().OpenDb(QString(), 0));
    EXPECT_TRUE(db().RunCommand(favourite));
    db().CloseDb();
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(demo.sqlValue(favourites).toLongLong(), before + 1);
}

} // namespace
