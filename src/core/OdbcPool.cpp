#include "core/OdbcPool.h"

#include "core/ConnectionEntry.h"
#include "core/DbWorker.h"
#include "core/IniFile.h"
#include "core/RunContext.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace despachos {

namespace {

// The words of a command text outside its quoted values, upper-cased; '@' and '#' belong to a
// word, so that a parameter or a temporary table name is one word of its own, and so do '.',
// '[' and ']', so that a table's whole name is one word.
QStringList wordsOutsideQuotes(const QString& text) {
    QStringList words;
    QString word;
    bool quoted = false;
    const auto flush = [&] {
        if (!word.isEmpty())
            words.append(word.toUpper());
        word.clear();
    };
    for (const QChar c : text) {
        if (c == u'\'') {
            flush();
            quoted = !quoted; // a doubled quote inside a value closes and opens again
            continue;
        }
        if (quoted)
            continue;
        if (c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'.' || c == u'[' ||
            c == u']')
            word += c;
        else
            flush();
    }
    flush();
    return words;
}

} // namespace

bool MayChangeSession(const QString& text) {
    static const QStringList always = {
        QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"), QStringLiteral("SAVE"), QStringLiteral("USE"),
        QStringLiteral("CREATE"), QStringLiteral("DECLARE"),  QStringLiteral("OPEN")};
    static const QStringList transactions = {QStringLiteral("TRAN"), QStringLiteral("TRANSACTION"),
                                             QStringLiteral("DISTRIBUTED")};
    const QStringList words = wordsOutsideQuotes(text);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (word.startsWith(u'#') || always.contains(word))
            return true;
        // BEGIN TRAN opens a transaction; BEGIN ... END of a block does not.
        if (word == u"BEGIN" && i + 1 < words.size() && transactions.contains(words.at(i + 1)))
            return true;
        // SET of a session option, not the SET of an UPDATE's columns.
        if (word == u"SET" && !(i >= 2 && words.at(i - 2) == u"UPDATE"))
            return true;
    }
    return false;
}

OdbcPool::Settings OdbcPool::settings() {
    const IniFile ini = IniFile::load(SettingsFilePathFor(runContext().ProgramFolder));
    const QString section = QStringLiteral("ODBC");
    const auto seconds = [&](const char* key, int fallback) {
        bool ok = false;
        const int value = ini.value(section, QLatin1String(key)).toInt(&ok);
        return ok && value > 0 ? value : fallback;
    };
    Settings settings;
    const QString pooling = ini.value(section, QStringLiteral("Pooling")).trimmed().toLower();
    settings.enabled = !(pooling == u"0" || pooling == u"off" || pooling == u"no" || pooling == u"false");
    settings.idleSeconds = seconds("PoolIdleSeconds", DefaultIdleSeconds);
    return settings;
}

OdbcPool& OdbcPool::instance() {
    if (OdbcPool* kept = DbWorker::instance().pool())
        return *kept;
    // A program without a database thread keeps its connections here.
    static OdbcPool pool;
    static const bool cleared = [] {
        // Qt's SQL connections must be closed while the application still stands.
        qAddPostRoutine([] { pool.closeAtEnd(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return pool;
}

std::unique_ptr<PhysicalLink> OdbcPool::take(const QString& key, int idleSeconds, QString* error,
                                             bool* refused) {
    dropFinished();
    if (m_ahead && m_ahead->key == key) {
        const bool underWay = !m_ahead->done.load();
        m_ahead->thread.join();
        const std::shared_ptr<Ahead> ahead = std::move(m_ahead);
        if (ahead->link)
            return std::move(ahead->link);
        // Refused while the caller waited: that is the answer, not a reason for a second wait.
        // One refused earlier may no longer hold: the caller logs in anew.
        if (underWay && refused) {
            *refused = true;
            if (error)
                *error = ahead->error;
            return nullptr;
        }
    }
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        std::unique_ptr<PhysicalLink>& link = *it;
        // Idle too long, or known dead by the driver: closed now, no round trip.
        if (link->idle.hasExpired(qint64(idleSeconds) * 1000) || !link->looksAlive()) {
            it = m_kept.erase(it);
            continue;
        }
        if (link->key() != key) {
            ++it;
            continue;
        }
        std::unique_ptr<PhysicalLink> taken = std::move(link);
        m_kept.erase(it);
        if (taken->mayHoldTransaction) {
            QSqlQuery reset(QSqlDatabase::database(taken->name(), false));
            reset.setForwardOnly(true);
            if (!reset.exec(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION")))
                return nullptr;
            taken->mayHoldTransaction = false;
        }
        return taken;
    }
    return nullptr;
}

void OdbcPool::giveBack(std::unique_ptr<PhysicalLink> link, const Settings& settings) {
    if (!link || !settings.enabled || link->broken || link->sessionChanged || link->notKept ||
        !link->looksAlive())
        return; // closed as it goes out of scope
    if (QCoreApplication::instance() == nullptr)
        return;
    link->idle.start();
    m_kept.push_back(std::move(link));
    while (m_kept.size() > MostKept)
        m_kept.erase(m_kept.begin());
    m_idleSeconds = settings.idleSeconds;
    armIdleTimer();
}

void OdbcPool::closeIdle() {
    std::erase_if(m_kept, [this](const std::unique_ptr<PhysicalLink>& link) {
        return link->idle.hasExpired(qint64(m_idleSeconds) * 1000);
    });
    armIdleTimer();
}

void OdbcPool::armIdleTimer() {
    if (m_kept.empty()) {
        if (m_idleTimer)
            m_idleTimer->stop();
        return;
    }
    if (!m_idleTimer) {
        m_idleTimer = std::make_unique<QTimer>();
        m_idleTimer->setSingleShot(true);
        m_idleTimer->setTimerType(Qt::CoarseTimer);
        QObject::connect(m_idleTimer.get(), &QTimer::timeout, [this] { closeIdle(); });
    }
    qint64 longestIdle = 0;
    for (const auto& link : m_kept)
        longestIdle = std::max(longestIdle, link->idle.elapsed());
    const qint64 left = std::max<qint64>(0, qint64(m_idleSeconds) * 1000 - longestIdle);
    // The timer's own slack is not the period's end: a few milliseconds more and it is past.
    m_idleTimer->start(std::chrono::milliseconds(left + 50));
}

void OdbcPool::prepare(const PhysicalLink::Settings& settings) {
    dropFinished();
    const QString key = PhysicalLink::keyOf(settings);
    // One under way is let be, whatever it is for: two at once cost the server and the link two
    // log-ins where the user waits for one.
    if (preparing())
        return;
    if (m_ahead && m_ahead->key == key)
        return;
    for (const auto& link : m_kept)
        if (link->key() == key && link->looksAlive())
            return;
    if (m_ahead)
        m_dropped.push_back(std::move(m_ahead));
    ++m_aheadStarted;
    auto ahead = std::make_shared<Ahead>();
    ahead->key = key;
    QThread* home = QThread::currentThread();
    ahead->thread = std::thread([ahead, settings, home] {
        QString error;
        std::unique_ptr<PhysicalLink> link = PhysicalLink::open(settings, &error);
        const std::lock_guard lock(ahead->mutex);
        if (ahead->abandoned)
            return; // the link, still this thread's, is closed here
        if (link)
            link->handTo(home);
        ahead->link = std::move(link);
        ahead->error = std::move(error);
        ahead->done = true;
    });
    m_ahead = std::move(ahead);
}

void OdbcPool::dropFinished() {
    std::erase_if(m_dropped, [](const std::shared_ptr<Ahead>& ahead) {
        if (!ahead->done.load())
            return false;
        ahead->thread.join();
        return true;
    });
}

void OdbcPool::clear() {
    if (m_ahead)
        m_dropped.push_back(std::move(m_ahead));
    // A log-in under way ends within its own time-out; what it made is closed with it.
    for (auto& ahead : m_dropped)
        if (ahead->thread.joinable())
            ahead->thread.join();
    m_dropped.clear();
    m_kept.clear();
    // The timer belongs to the thread that keeps the connections and is deleted there.
    if (m_idleTimer && m_idleTimer->thread() == QThread::currentThread())
        m_idleTimer.reset();
}

void OdbcPool::closeAtEnd() {
    if (m_ahead)
        m_dropped.push_back(std::move(m_ahead));
    for (auto& ahead : m_dropped) {
        const std::lock_guard lock(ahead->mutex);
        if (!ahead->done.load()) {
            ahead->abandoned = true;
            ahead->thread.detach();
        }
    }
    clear();
}

OdbcPool::OdbcPool() = default;

OdbcPool::~OdbcPool() {
    closeAtEnd();
}

} // namespace despachos
