/*
 * Logs in through Qt's SQL module under a name of its own, takes the ODBC connection handle from
 * under Qt's driver to set the command time-out and later ask whether the connection is dead, and
 * runs the session text once before handing the link out. The destructor closes and removes the Qt
 * connection by that name, and handTo moves its driver to the thread that will use it.
 */
#include "core/OdbcLink.h"

#include "core/OdbcApi.h"
#include "core/OdbcErrorText.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace despachos {

namespace {

QString nextConnectionName() {
    // Links are opened on the pool's log-in threads as well as the caller's, so the counter is
    // atomic and no two connections share a name.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("despachos-odbc-%1").arg(++counter);
}

// The ODBC connection handle under a connection of Qt's ODBC driver; nullptr for another driver.
SQLHANDLE handleOf(const QSqlDatabase& database) {
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    // Only Qt's ODBC driver hands out an SQLHANDLE; anything else gives nullptr, which the later
    // calls skip.
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return nullptr;
    return *static_cast<const SQLHANDLE*>(handle.constData());
}

// The command time-out as the default of the connection's statements, for a driver that takes
// it there; FreeTDS refuses it and has it from its "Timeout" attribute (OdbcConnectionText).
void setQueryTimeout(SQLHANDLE connection, int seconds) {
    if (connection == nullptr || seconds <= 0)
        return;
    // The result is ignored: a driver that refuses the attribute keeps its own default.
    static_cast<void>(SQLSetConnectAttr(connection, SQL_ATTR_QUERY_TIMEOUT,
                                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)),
                                        SQL_IS_UINTEGER));
}

} // namespace

std::unique_ptr<PhysicalLink> PhysicalLink::open(const Settings& settings, QString* error) {
    const QString name = nextConnectionName();
    QString failure;
    SQLHANDLE connection = nullptr;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(settings.qtDriver, name);
        database.setDatabaseName(settings.databaseName);
        database.setConnectOptions(settings.connectOptions);
        if (database.open()) {
            connection = handleOf(database);
            setQueryTimeout(connection, settings.querySeconds);
        } else {
            failure = OdbcErrorText::driverText(database.lastError());
        }
        // A failed open whose driver text is empty still yields a reason, so failure is never
        // empty on failure.
        if (failure.isEmpty() && !database.isOpen())
            failure = QStringLiteral("el controlador no dio el motivo.");
    }
    if (!failure.isEmpty()) {
        QSqlDatabase::removeDatabase(name);
        if (error)
            *error = failure;
        return nullptr;
    }
    // Made before the session text runs, so that returning nullptr on its refusal destroys the
    // link and removes its connection.
    std::unique_ptr<PhysicalLink> link(new PhysicalLink(name, settings, connection));
    if (!settings.sessionText.isEmpty()) {
        QSqlQuery query(QSqlDatabase::database(name, false));
        query.setForwardOnly(true);
        if (!query.exec(settings.sessionText)) {
            if (error)
                *error = OdbcErrorText::driverText(query.lastError());
            return nullptr;
        }
    }
    return link;
}

PhysicalLink::~PhysicalLink() {
    {
        QSqlDatabase database = QSqlDatabase::database(m_name, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// Log-in options and server are left out: two settings differing only in log-in time-out share
// pooled links.
QString PhysicalLink::keyOf(const Settings& settings) {
    return settings.qtDriver + u'\n' + settings.databaseName + u'\n' + settings.sessionText + u'\n' +
           settings.trust + u'\n' + QString::number(settings.querySeconds);
}

void PhysicalLink::handTo(QThread* thread) {
    const QSqlDatabase database = QSqlDatabase::database(m_name, false);
    if (database.driver())
        database.driver()->moveToThread(thread);
}

bool PhysicalLink::looksAlive() const {
    if (broken)
        return false;
    // With no handle there is nothing to ask, so the link counts as alive.
    if (m_connection == nullptr)
        return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    // Only a successful query answering SQL_CD_TRUE counts as dead; a failed query leaves it
    // alive.
    return !(SQL_SUCCEEDED(SQLGetConnectAttr(m_connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
             dead == SQL_CD_TRUE);
}

} // namespace despachos
