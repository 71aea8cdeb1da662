// A distant centre's day over a slow link: the real windows, driven offscreen as a user drives
// them, through the program's gateway, Qt's ODBC driver, unixODBC and FreeTDS to
// `despachos-db serve --require-encryption` (TLS with a certificate of its own, trusted through
// the settings file), with a relay between them that delays each direction by half a round trip
// (DelayRelay.h). At round trips of 0, 20, 50 and 100 ms it times each step of the day:
//
//   login to the menu; opening the trips console (DM1); opening the assignment window from a
//   trip's contents; 10 marked invoices added with Enter and the contents refreshed; one invoice
//   settled (Grabar, the list refreshed); opening a catalogue console (DC0).
//
// and counts, per step, the logins and requests the server received (its counts file, `serve
// --counts`) and the round trips the client waited for (connections plus the turns of each
// conversation, as the relay saw them). Each iteration is a whole day from a new login, as the
// program starts (no connection kept), every window made anew, and the database put back as it
// was afterwards (the ten invoices off the trip, the settled one open again), so that every
// iteration does the same work. The counters are the means over the iterations; the table
// printed at the end gives each step's median time, logins, requests and round trips.
//
// Aims at 50 ms: login under 0.6 s, a console under 0.3 s, the ten adds with the refresh under
// 1.0 s, settling one invoice under 0.25 s. `--benchmark_filter=rtt_ms:50/` runs one round trip
// only; DESPACHOS_BENCH_REPEATS sets the iterations (3 unless set); DESPACHOS_BENCH_IDLE_PAUSE
// pauses that many seconds before the catalogue console, whose logins then show whether the
// kept connection outlived the pause.

#include "BenchSupport.h"
#include "DelayRelay.h"
#include "access/fLogin.h"
#include "access/frmMenu.h"
#include "app/MenuWindowList.h"
#include "catalogs/frmCat_PilotosCon.h"
#include "core/IniFile.h"
#include "core/OdbcPool.h"
#include "core/RegionalSettings.h"
#include "core/RunContext.h"
#include "core/UiSeam.h"
#include "delivery/frmMov_RecepcionesCon.h"
#include "delivery/frmMov_RecepcionesData.h"
#include "delivery/frmMov_RecepcionesRec.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "dispatch/frmMov_DespachosCon.h"
#include "dispatch/frmMov_DespachosData.h"
#include "suitedb/SuiteDb.h"
#include "widgets/AppWindow.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/DropDown.h"
#include "widgets/ReportList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace despachos;

namespace {

constexpr int kRoundTripsMs[] = {0, 20, 50, 100};
constexpr int kAddedInvoices = 10;
constexpr int kWaitMs = 120000;

enum Step { Login, TripsConsole, AssignmentWindow, AddTen, SettleOne, CatalogueConsole, StepCount };

struct StepName {
    const char* counter;
    const char* text;
};
constexpr std::array<StepName, StepCount> kSteps = {{
    {"1_login", "login to the menu"},
    {"2_dm1", "open the trips console (DM1)"},
    {"3_assign", "open the assignment window"},
    {"4_add10", "add 10 marked invoices (Enter) and the contents' refresh"},
    {"5_settle", "settle one invoice (Grabar, list refreshed)"},
    {"6_catalogue", "open a catalogue console"},
}};

// What the server received, from the totals line of its counts file (`serve --counts`).
struct ServerCounts {
    std::int64_t logins = 0;
    std::int64_t requests = 0;
    ServerCounts operator-(const ServerCounts& before) const {
        return {logins - before.logins, requests - before.requests};
    }
};

struct Sample {
    double seconds = 0;
    bench::DelayRelay::Counts link;
    ServerCounts server;
};
using Day = std::array<Sample, StepCount>;

// Every message of the windows, said on stderr and kept, so that a day that met one is reported
// instead of being timed. Questions are answered with their first button, as a user who agrees.
class BenchUi : public UiSeam {
public:
    MessageAnswer message(const QString& text, const QString& title, MessageIcon,
                          MessageButtons buttons) override {
        std::fprintf(stderr, "message \"%s\": %s\n", qPrintable(title), qPrintable(text));
        messages.append(text);
        switch (buttons) {
        case MessageButtons::Ok:
        case MessageButtons::OkCancel:
            return MessageAnswer::Ok;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel:
            return MessageAnswer::Yes;
        }
        return MessageAnswer::Ok;
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    bool startProcess(const QString&, const QStringList&, bool) override { return false; }
    void endProgram() override { setProgramEnding(true); }

    QStringList messages;
};

BenchUi& benchUi() {
    static BenchUi seam;
    return seam;
}

class DayFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Waits for `window` to be the active one, then lets the work its activation queued run.
// A message on the way is a day gone wrong: it is reported at once.
void waitActive(QWidget* window, const char* what) {
    const QStringList& messages = benchUi().messages;
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == window || !messages.isEmpty(); }, kWaitMs);
    if (!messages.isEmpty())
        throw DayFailed(std::string("a message while waiting for ") + what + ": " +
                        messages.join(u'|').toStdString());
    if (QApplication::activeWindow() != window)
        throw DayFailed(std::string(what) + " did not come up");
    settle();
}

template <class T> T* control(const QObject* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw DayFailed(std::string("no control ") + name + " in " + window->objectName().toStdString());
    return found;
}

int findRow(const ReportList* list, int column, const QString& text) {
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->text(row, column) == text)
            return row;
    }
    throw DayFailed("no row " + text.toStdString() + " in " + list->objectName().toStdString());
}

void clickRow(ReportList* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->topLevelItem(row)).center());
    settle();
}

// Enter (or another key) on a list's row, as the keyboard gives it.
void keyOnRow(ReportList* list, int row, Qt::Key key) {
    list->selectRow(row);
    list->setFocus();
    QTest::keyClick(list, key);
    settle();
}

// The program's windows, as the user leaves them at the end of a day: hidden and deleted, so
// that the next day makes each one anew.
void deleteWindows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
        if (qobject_cast<AppWindow*>(window))
            windows.append(window);
    }
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setProgramEnding(false);
}

// The distant centre: a demo database served with forced encryption behind the relay, the
// settings file and regional settings a user's workstation has, and the records the day works on.
class Site {
public:
    Site() {
        try {
            build();
            ok = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot set up the distant centre: %s\n", e.what());
        }
    }
    ~Site() {
        deleteWindows();
        setUi(nullptr);
        relay.reset();
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(10000))
                m_server.kill();
        }
    }

    bool ok = false;
    std::unique_ptr<bench::DelayRelay> relay;
    qint64 trip = 0;       // an open trip of centre 1, for the adds
    qint64 onTheRoad = 0;  // a printed trip with its reception open, for the settle
    qint64 roadCentre = 0; // its centre
    QString settleSerie;   // and its invoice to settle
    qint64 settleNumero = 0;

    // Puts the database back as it was before the day: the day's adds off the trip, the
    // settled invoice open again.
    // The totals the server wrote after its last login or request (it writes them before it
    // answers, so a step that got its answers finds its own requests counted).
    ServerCounts serverCounts() const {
        QFile file(countsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression totals(
            QStringLiteral("^sessions \\d+ logins (\\d+) requests (\\d+)"));
        const QRegularExpressionMatch match = totals.match(QString::fromUtf8(file.readLine()));
        return match.hasMatch() ? ServerCounts{match.captured(1).toLongLong(), match.captured(2).toLongLong()}
                                : ServerCounts{};
    }

    void putBack() {
        m_database->execute("DELETE FROM DespachosDetalle WHERE Numero = " + std::to_string(trip) +
                            " AND IdTabla > " + std::to_string(m_lastLine));
        m_database->execute("UPDATE DespachosDetalle SET Estado = 'P', Recibe = NULL, Notas = NULL, "
                            "FechaEntrega = NULL, IdUsuarioEntrega = NULL WHERE Numero = " +
                            std::to_string(onTheRoad) + " AND Serie = '" + settleSerie.toStdString() +
                            "' AND NumeroF = " + std::to_string(settleNumero));
    }

private:
    void build() {
        if (!m_folder.isValid())
            throw std::runtime_error("no temporary folder");
        const QString path = m_folder.filePath(QStringLiteral("demo.sqlite"));
        suitedb::Database::create(QFile::encodeName(path).toStdString());
        m_database = suitedb::Database::open(QFile::encodeName(path).toStdString());
        chooseRecords();
        makeCertificate();
        startServer(path);
        relay = std::make_unique<bench::DelayRelay>(m_serverPort, std::chrono::microseconds(0));
        writeSettings();
        setUi(&benchUi());
        RegisterMenuWindows();
    }

    std::string first(const std::string& sql) {
        const suitedb::Result result = m_database->execute(sql);
        if (result.rows.empty())
            throw std::runtime_error("the demo database has nothing for: " + sql);
        return suitedb::toText(result.rows[0][0]);
    }

    void chooseRecords() {
        trip = std::stoll(first("SELECT MIN(Numero) FROM Despachos WHERE Impreso = 0 AND IdCD = 1"));
        m_lastLine = std::stoll(first("SELECT COALESCE(MAX(IdTabla), 0) FROM DespachosDetalle"));
        const suitedb::Result open = m_database->execute(
            "SELECT t.Numero, t.IdCD, d.Serie, d.NumeroF FROM Despachos t JOIN DespachosDetalle d ON "
            "d.Numero = t.Numero WHERE t.Impreso = 1 AND t.RecepcionCerrada = 0 AND d.Estado = 'P' "
            "ORDER BY t.Numero, d.IdTabla LIMIT 1");
        if (open.rows.empty())
            throw std::runtime_error("the demo database has no trip on the road with an open invoice");
        onTheRoad = std::stoll(suitedb::toText(open.rows[0][0]));
        roadCentre = std::stoll(suitedb::toText(open.rows[0][1]));
        settleSerie = QString::fromStdString(suitedb::toText(open.rows[0][2]));
        settleNumero = std::stoll(suitedb::toText(open.rows[0][3]));
    }

    QString certificatePath() const { return m_folder.filePath(QStringLiteral("cert.pem")); }
    QString keyPath() const { return m_folder.filePath(QStringLiteral("key.pem")); }
    QString countsPath() const { return m_folder.filePath(QStringLiteral("counts.txt")); }

    void makeCertificate() {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1/O=Despachos centro distante"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyPath(),
                       QStringLiteral("-out"), certificatePath()});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            throw std::runtime_error("openssl could not make a certificate: " +
                                     openssl.readAll().toStdString());
    }

    void startServer(const QString& path) {
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral(DESPACHOS_DB_EXE),
                       {QStringLiteral("serve"), path, QStringLiteral("--listen"),
                        QStringLiteral("127.0.0.1:0"), QStringLiteral("--tls-cert"), certificatePath(),
                        QStringLiteral("--tls-key"), keyPath(), QStringLiteral("--require-encryption"),
                        QStringLiteral("--counts"), countsPath()});
        QString line;
        while (!line.endsWith(u'\n') && m_server.waitForReadyRead(30000))
            line += QString::fromUtf8(m_server.readAllStandardOutput());
        const QRegularExpressionMatch listening =
            QRegularExpression(QStringLiteral("^Escuchando en 127\\.0\\.0\\.1:(\\d+)\n$")).match(line);
        if (!listening.hasMatch())
            throw std::runtime_error("despachos-db serve did not start: " + line.toStdString());
        m_serverPort = std::uint16_t(listening.captured(1).toUInt());
    }

    // The workstation: its one connection goes through the relay, encrypted, the server's
    // certificate checked against the one made above; its regional settings as the login wants.
    void writeSettings() {
        const QString settingsPath = m_folder.filePath(QStringLiteral("Orbe.ini"));
        IniFile ini;
        const auto set = [&ini](const char* section, const char* key, const QString& value) {
            ini.setValue(QString::fromLatin1(section), QString::fromLatin1(key), value);
        };
        set("GENERAL", "CONEXIONES", QStringLiteral("1"));
        set("CONEXION1", "NOMBRE", QStringLiteral("CENTRO DISTANTE"));
        set("CONEXION1", "SERVER", QStringLiteral("127.0.0.1,%1").arg(relay->port()));
        set("CONEXION1", "DATABASE", QStringLiteral("BrevaliaOne"));
        set("CONEXION1", "WS1", QString());
        set("CONEXION1", "WS2", QString());
        set("CONEXION1", "WEBSERVICE", QStringLiteral("0"));
        set("ODBC", "ENCRYPTION", QStringLiteral("require"));
        set("ODBC", "CAFILE", certificatePath());
        if (!ini.save(settingsPath))
            throw std::runtime_error("cannot write " + settingsPath.toStdString());
        qputenv("DESPACHOS_INI", QFile::encodeName(settingsPath));
        const QString config = m_folder.filePath(QStringLiteral("config"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        IniRegionalSettings regional;
        EnsureRegionalSettings(regional);

        RunContext& context = runContext();
        context.ProgramVersion = QStringLiteral("1.0.0.250");
        context.VersionDate = QStringLiteral("15-Mar-2021");
        context.ModuleId = QStringLiteral("ID");
        context.ProgramFolder = m_folder.path();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<suitedb::Database> m_database;
    QProcess m_server;
    std::uint16_t m_serverPort = 0;
    qint64 m_lastLine = 0;
};

// Made on first use; gone before the application (it deletes windows and stops the server).
std::unique_ptr<Site>& siteHolder() {
    static std::unique_ptr<Site> centre;
    return centre;
}

Site& site() {
    if (!siteHolder())
        siteHolder() = std::make_unique<Site>();
    return *siteHolder();
}

// Times one step: from the user's action to the window it brings up active with its lists read.
class StepClock {
public:
    explicit StepClock(Sample* sample)
        : m_sample(sample), m_before(site().relay->counts()), m_serverBefore(site().serverCounts()) {
        m_timer.start();
    }
    // From now: the time of a step whose counts began earlier (the login's log-in, made while the
    // user types).
    void restartTime() { m_timer.start(); }
    void stop() {
        m_sample->seconds = double(m_timer.nsecsElapsed()) / 1e9;
        m_sample->link = site().relay->counts() - m_before;
        m_sample->server = site().serverCounts() - m_serverBefore;
    }

private:
    Sample* m_sample;
    bench::DelayRelay::Counts m_before;
    ServerCounts m_serverBefore;
    QElapsedTimer m_timer;
};

// The user name and password typed as a quick typist types them, a key every 150 ms.
void typeAsAUser(QLineEdit* box, const QString& text) {
    box->setFocus();
    QTest::keyClicks(box, text, Qt::NoModifier, 150);
}

// The login window logs in to the server while the user types: the step counts that log-in and
// times from the click on "Ingresar" to the menu.
frmMenu& logIn(Sample* sample) {
    StepClock clock(sample);
    fLogin& login = fLogin::instance();
    login.show();
    waitActive(&login, "the login");
    typeAsAUser(control<QLineEdit>(&login, "tUsuario"), QStringLiteral("demo"));
    typeAsAUser(control<QLineEdit>(&login, "tClave"), QStringLiteral("demo"));
    clock.restartTime();
    control<QPushButton>(&login, "cLogIn")->click();
    frmMenu& menu = frmMenu::instance();
    waitActive(&menu, "the menu");
    clock.stop();
    return menu;
}

// The option `code` of the folder `folder`; the folder is listed first, untimed.
template <class Window>
Window& openFromMenu(frmMenu& menu, const QString& folder, const QString& code, Sample* sample) {
    auto* folders = control<ReportList>(&menu, "lvMenu");
    clickRow(folders, findRow(folders, 0, folder));
    auto* options = control<ReportList>(&menu, "lvOpciones");
    const int row = findRow(options, 1, code);
    std::optional<StepClock> clock;
    if (sample)
        clock.emplace(sample);
    clickRow(options, row);
    Window& window = Window::instance();
    waitActive(&window, qPrintable(code));
    if (clock)
        clock->stop();
    return window;
}

void addTenInvoices(frmMov_DespachosData& contents, Day& day) {
    auto* invoices = control<ReportList>(&contents, "lvData");
    const int before = invoices->rowCount();
    StepClock opening(&day[AssignmentWindow]);
    invoices->setFocus();
    QTest::keyClick(invoices, Qt::Key_Insert);
    frmMov_DespachosAdd& assignment = frmMov_DespachosAdd::instance();
    waitActive(&assignment, "the assignment window");
    opening.stop();

    auto* grid = control<CheckGrid>(&assignment, "vsData");
    CheckGridModel& rows = *grid->gridModel();
    if (rows.rowCount() < kAddedInvoices)
        throw DayFailed("fewer than ten pending invoices");
    for (int row = 0; row < kAddedInvoices; ++row)
        rows.setChecked(row, frmMov_DespachosAdd::ColSeleccionar, true);
    grid->setFocus();
    StepClock adding(&day[AddTen]);
    QTest::keyClick(grid, Qt::Key_Return);
    waitActive(&contents, "the contents after the adds");
    adding.stop();
    if (invoices->rowCount() != before + kAddedInvoices)
        throw DayFailed("the contents list " + std::to_string(invoices->rowCount() - before) +
                        " new invoices, not ten");
}

void settleOneInvoice(frmMenu& menu, Sample* sample) {
    Site& centre = site();
    auto& console =
        openFromMenu<frmMov_RecepcionesCon>(menu, QStringLiteral("DM"), QStringLiteral("DM2"), nullptr);
    auto* centres = control<DropDown>(&console, "idCD");
    const int index = centres->findKey(QString::number(centre.roadCentre));
    if (index < 0)
        throw DayFailed("the reception console does not list centre " + std::to_string(centre.roadCentre));
    centres->setCurrentIndex(index);
    emit centres->activated(index);
    settle();
    auto* trips = control<ReportList>(&console, "lvData");
    keyOnRow(trips, findRow(trips, 0, QString::number(centre.onTheRoad)), Qt::Key_Return);
    frmMov_RecepcionesData& liquidation = frmMov_RecepcionesData::instance();
    waitActive(&liquidation, "the liquidation");
    auto* invoices = control<ReportList>(&liquidation, "lvData");
    keyOnRow(invoices, findRow(invoices, 1, QString::number(centre.settleNumero)), Qt::Key_Return);
    frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
    waitActive(&confirmation, "the confirmation");
    auto* receiver = control<QLineEdit>(&confirmation, "Recibe");
    receiver->setFocus();
    QTest::keyClicks(receiver, QStringLiteral("juan perez"));
    auto* notes = control<QPlainTextEdit>(&confirmation, "Notas");
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("todo en orden"));

    StepClock clock(sample);
    control<QPushButton>(&confirmation, "btActualizar")->click();
    waitActive(&liquidation, "the liquidation after Grabar");
    clock.stop();
    if (confirmation.isVisible())
        throw DayFailed("the confirmation stayed open");
    liquidation.close();
    waitActive(&console, "the reception console");
    console.close();
    waitActive(&menu, "the menu after the reception");
}

// One day, every step timed; the windows deleted and the database put back whatever happened.
Day runDay() {
    Site& centre = site();
    Day day;
    benchUi().messages.clear();
    // A day starts as the program does: with no connection kept from before.
    OdbcPool::instance().clear();
    try {
        frmMenu& menu = logIn(&day[Login]);
        auto& trips = openFromMenu<frmMov_DespachosCon>(menu, QStringLiteral("DM"), QStringLiteral("DM1"),
                                                        &day[TripsConsole]);
        auto* list = control<ReportList>(&trips, "lvData");
        keyOnRow(list, findRow(list, 0, QString::number(centre.trip)), Qt::Key_Return);
        frmMov_DespachosData& contents = frmMov_DespachosData::instance();
        waitActive(&contents, "the trip's contents");
        addTenInvoices(contents, day);
        contents.close();
        waitActive(&trips, "the trips console");
        trips.close();
        waitActive(&menu, "the menu after the trips");
        settleOneInvoice(menu, &day[SettleOne]);
        // A dispatcher's pause before the last step (DESPACHOS_BENCH_IDLE_PAUSE seconds, none unless
        // set): within the kept connections' idle period it costs no log-in.
        if (const int pause = qEnvironmentVariableIntValue("DESPACHOS_BENCH_IDLE_PAUSE"); pause > 0)
            QTest::qWait(pause * 1000);
        openFromMenu<frmCat_PilotosCon>(menu, QStringLiteral("DC"), QStringLiteral("DC0"),
                                        &day[CatalogueConsole]);
        if (!benchUi().messages.isEmpty())
            throw DayFailed("a message: " + benchUi().messages.join(u'|').toStdString());
    } catch (...) {
        deleteWindows();
        centre.putBack();
        throw;
    }
    deleteWindows();
    centre.putBack();
    return day;
}

// Every day run, by round trip, for the table at the end.
std::map<int, std::vector<Day>>& daysByRoundTrip() {
    static std::map<int, std::vector<Day>> days;
    return days;
}

int repeats() {
    const int given = qEnvironmentVariableIntValue("DESPACHOS_BENCH_REPEATS");
    return given > 0 ? given : 3;
}

void BM_DistantCentreDay(benchmark::State& state) {
    Site& centre = site();
    if (!centre.ok) {
        state.SkipWithError("no distant centre");
        return;
    }
    const int roundTrip = int(state.range(0));
    // The first day of the program pays for loading the driver and the TLS library: not timed.
    static bool warmed = false;
    if (!warmed) {
        warmed = true;
        centre.relay->setRoundTrip(std::chrono::microseconds(0));
        try {
            runDay();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    centre.relay->setRoundTrip(std::chrono::milliseconds(roundTrip));
    std::vector<Day>& days = daysByRoundTrip()[roundTrip];
    for (auto _ : state) {
        Day day;
        try {
            day = runDay();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        double seconds = 0;
        for (const Sample& sample : day)
            seconds += sample.seconds;
        state.SetIterationTime(seconds);
        days.push_back(day);
    }
    for (int step = 0; step < StepCount; ++step) {
        double seconds = 0;
        double trips = 0;
        double requests = 0;
        for (const Day& day : days) {
            seconds += day[step].seconds;
            trips += double(day[step].link.roundTrips());
            requests += double(day[step].server.requests);
        }
        const double count = days.empty() ? 1.0 : double(days.size());
        state.counters[std::string(kSteps[step].counter) + "_s"] = seconds / count;
        state.counters[std::string(kSteps[step].counter) + "_rt"] = trips / count;
        state.counters[std::string(kSteps[step].counter) + "_req"] = requests / count;
    }
}

void registerDays() {
    auto* days = benchmark::RegisterBenchmark("BM_DistantCentreDay", BM_DistantCentreDay);
    for (int roundTrip : kRoundTripsMs)
        days->Arg(roundTrip);
    days->ArgName("rtt_ms")->Iterations(repeats())->UseManualTime()->Unit(benchmark::kMillisecond);
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each step's median time over the days run, beside the logins and requests the server received
// and the round trips the client waited for (the same on every day; the last day's are shown).
void printTable() {
    const auto& days = daysByRoundTrip();
    if (days.empty())
        return;
    std::printf("\nMedian time of each step (logins / requests / round trips), TLS with forced "
                "encryption:\n\n| Step |");
    for (const auto& [roundTrip, runs] : days)
        std::printf(" %d ms (%zu days) |", roundTrip, runs.size());
    std::printf("\n|---|");
    for (std::size_t i = 0; i < days.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (int step = 0; step < StepCount; ++step) {
        std::printf("| %s |", kSteps[step].text);
        for (const auto& [roundTrip, runs] : days) {
            if (runs.empty()) {
                std::printf(" - |");
                continue;
            }
            std::vector<double> seconds;
            for (const Day& day : runs)
                seconds.push_back(day[step].seconds);
            const Sample& last = runs.back()[step];
            std::printf(
                " %.3f s (%lld / %lld / %lld) |", median(seconds), static_cast<long long>(last.server.logins),
                static_cast<long long>(last.server.requests), static_cast<long long>(last.link.roundTrips()));
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    registerDays();
    return despachos::bench::runBenchmarks<QApplication>(argc, argv, [] {
        printTable();
        siteHolder().reset();
    });
}
