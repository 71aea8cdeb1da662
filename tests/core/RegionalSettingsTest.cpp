/*
 * Tests the check that keeps six regional values in a store, through an in-memory store, the INI
 * file store in the user's config folder and, on Windows, the registry store.
 * EnsureRegionalSettings reads every required name and writes only the differing ones in a single
 * write call. CheckRegionalSettings tells a first setting, an unchanged store, a reconfigured one
 * and a failed write apart. After either call has written, the next call finds nothing to change.
 * setRegionalSettings swaps the store in use and hands back the previous one, which each test puts
 * back.
 */
#include "core/RegionalSettings.h"

#include "FileTestSupport.h"
#include "ScopedEnv.h"
#include "UserFolderVariables.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QSettings>
#endif

using namespace despachos;
using despachos::test::ConfigHomeVariable;
using despachos::test::ProgramFolderName;
using despachos::test::ScopedEnv;
using despachos::test::withSystemLineEnds;

namespace {

// In-memory store that records each name read, each name written in the order given, and how many
// write calls were made. The tests use it to check what EnsureRegionalSettings asks for and
// writes, without touching a file or the registry.
class MemoryStore : public RegionalSettingsStore {
public:
    // An absent name reads as an empty string, which is QMap::value's default, so a missing value
    // counts as differing.
    QString read(const QString& name) override {
        m_reads.append(name);
        return m_values.value(name);
    }
    // A failing write still counts as a call but stores nothing. It fills the error text only when
    // the caller passed a pointer for it.
    bool write(const RegionalValues& values, QString* error) override {
        ++m_writeCalls;
        if (!m_failure.isEmpty()) {
            if (error)
                *error = m_failure;
            return false;
        }
        // Writes are applied in the order of the given values, so m_writes shows the order
        // EnsureRegionalSettings produced.
        for (const auto& [name, value] : values) {
            m_writes.append(name);
            m_values.insert(name, value);
        }
        return true;
    }
    QMap<QString, QString> m_values;
    QStringList m_reads;
    QStringList m_writes;
    int m_writeCalls = 0;
    QString m_failure; // when set, every write fails with it
};

// Built once on first use. QMap keeps its keys sorted, so the expected order comes from AllNames,
// not from this map.
const QMap<QString, QString>& correctValues() {
    static const QMap<QString, QString> values = {
        {"Locale", "0000409"}, {"LocaleName", "en-US"},       {"sShortDate", "dd-MMM-yyyy"},
        {"sDate", "-"},        {"sCountry", "United States"}, {"sLanguage", "ENU"},
    };
    return values;
}

// The order in which the required values must be read and written.
const QStringList AllNames = {"Locale", "LocaleName", "sShortDate", "sDate", "sCountry", "sLanguage"};

// International.ini in the program's folder below `config`, the user's config folder's base.
QString iniBelow(const QTemporaryDir& config) {
    return config.filePath(QString::fromLatin1(ProgramFolderName) + "/International.ini");
}

} // namespace

// RequiredRegionalSettings must yield exactly these names in this order, each with the value the
// tests expect.
TEST(RegionalSettings, RequiredValuesInTheirOrder) {
    QStringList names;
    for (const auto& [name, value] : RequiredRegionalSettings()) {
        names.append(name);
        EXPECT_EQ(value, correctValues().value(name)) << qPrintable(name);
    }
    EXPECT_EQ(names, AllNames);
}

TEST(RegionalSettings, WritesOnlyTheValuesThatDiffer) {
    const struct {
        const char* name;
        QMap<QString, QString> changes; // applied to the correct values; "<none>" removes the value
        QStringList written;
    } cases[] = {
        {"all correct", {}, {}},
        {"eight-digit locale", {{"Locale", "00000409"}}, {"Locale"}},
        {"only sDate", {{"sDate", "/"}}, {"sDate"}},
        {"case differs",
         {{"LocaleName", "EN-US"}, {"sShortDate", "dd-mmm-yyyy"}},
         {"LocaleName", "sShortDate"}},
        {"missing value", {{"sLanguage", "<none>"}}, {"sLanguage"}},
        {"blank around a value", {{"sCountry", "United States "}}, {"sCountry"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore store;
        store.m_values = correctValues();
        // Each case starts from the correct values and edits them. For example, "eight-digit
        // locale" makes Locale 00000409, so only Locale differs and only it is rewritten.
        for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it) {
            if (it.value() == "<none>")
                store.m_values.remove(it.key());
            else
                store.m_values.insert(it.key(), it.value());
        }
        // Returns true only when something was written. The "case differs" and "blank around a
        // value" cases show the comparison is case-sensitive and does not trim.
        EXPECT_EQ(EnsureRegionalSettings(store), !c.written.isEmpty());
        // Every required name is read on every call, whether or not it ends up written.
        EXPECT_EQ(store.m_reads, AllNames);
        EXPECT_EQ(store.m_writes, c.written);
        EXPECT_EQ(store.m_writeCalls, c.written.isEmpty() ? 0 : 1); // all in one write
        // Whatever was changed, the store ends holding exactly the correct values.
        EXPECT_EQ(store.m_values, correctValues());
    }
}

// All six names read as empty, so all six are written in their order. A second pass then finds
// them equal and returns false.
TEST(RegionalSettings, EmptyStoreGetsAllSixInOrder) {
    MemoryStore store;
    EXPECT_TRUE(EnsureRegionalSettings(store));
    EXPECT_EQ(store.m_writes, AllNames);
    store.m_writes.clear();
    EXPECT_FALSE(EnsureRegionalSettings(store)); // the next login passes
    EXPECT_TRUE(store.m_writes.isEmpty());
}

TEST(RegionalSettings, IniFileInTheUsersConfigFolder) {
    QTemporaryDir config;
    // Points the config home at the temporary folder, so the store's file path resolves below it.
    ScopedEnv env(ConfigHomeVariable, config.path().toUtf8());
    const QString file = iniBelow(config);
    IniRegionalSettings store;
    EXPECT_EQ(store.filePath(), file);
    // Reading before the file exists gives an empty value, not an error.
    EXPECT_EQ(store.read("Locale"), "");

    EXPECT_TRUE(EnsureRegionalSettings(store));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // withSystemLineEnds adapts the expected text to the platform's line ends. The keys appear in
    // the International section in AllNames order.
    EXPECT_EQ(written.readAll(),
              withSystemLineEnds("[International]\nLocale=0000409\nLocaleName=en-US\n"
                                 "sShortDate=dd-MMM-yyyy\nsDate=-\nsCountry=United States\n"
                                 "sLanguage=ENU\n"));
    // A fresh store reads the written file from disk and finds nothing to change.
    IniRegionalSettings again;
    EXPECT_FALSE(EnsureRegionalSettings(again));
}

TEST(RegionalSettings, IniFileKeepsOtherValues) {
    QTemporaryDir config;
    ScopedEnv env(ConfigHomeVariable, config.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(config.filePath(ProgramFolderName)));
    QFile file(iniBelow(config));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The Locale written here has eight digits and so differs. iCountry is not a required value
    // and must survive the rewrite.
    file.write("[International]\niCountry=1\nLocale=00000409\nLocaleName=en-US\nsShortDate=dd-MMM-yyyy\n"
               "sDate=-\nsCountry=United States\nsLanguage=ENU\n");
    file.close();

    IniRegionalSettings store;
    EXPECT_TRUE(EnsureRegionalSettings(store));
    EXPECT_EQ(store.read("Locale"), "0000409");
    EXPECT_EQ(store.read("iCountry"), "1");
    EXPECT_FALSE(EnsureRegionalSettings(store));
}

TEST(RegionalSettings, DefaultFolderWithoutXdgConfigHome) {
#ifdef Q_OS_WIN
    // On Windows the test is skipped.
    GTEST_SKIP() << "Debian's folders; Windows' are tried with the rules themselves (UserFoldersFor)";
#endif
    // An empty or relative XDG_CONFIG_HOME is ignored and the default folder below home is used.
    const QString expected = QDir::homePath() + "/.config/despachos/International.ini";
    {
        ScopedEnv env("XDG_CONFIG_HOME", QByteArray());
        EXPECT_EQ(IniRegionalSettings::defaultFilePath(), expected);
    }
    {
        ScopedEnv env("XDG_CONFIG_HOME", "relativo/config");
        EXPECT_EQ(IniRegionalSettings::defaultFilePath(), expected);
    }
}

TEST(RegionalSettings, InstalledStoreIsTheOneInUse) {
    // Installing nullptr puts the system store back in use. The previous store is returned so the
    // test can restore it at the end.
    RegionalSettingsStore* const before = setRegionalSettings(nullptr);
    EXPECT_EQ(&regionalSettings(), &systemRegionalSettings());
    MemoryStore store;
    EXPECT_EQ(setRegionalSettings(&store), nullptr);
    EXPECT_EQ(&regionalSettings(), &store);
    MemoryStore inner;
    // Each install returns the store it replaced.
    EXPECT_EQ(setRegionalSettings(&inner), &store); // for whoever puts it back
    EXPECT_EQ(&regionalSettings(), &inner);
    setRegionalSettings(before);
    EXPECT_NE(&regionalSettings(), &store);
}

// A file counts as new, and the result is FirstSet, only when no required value is in its
// International section. A single required value present, as in "one left", makes the outcome
// Reconfigured.
TEST(RegionalSettings, FirstValuesOfAUserAreToldApartFromValuesChangedBehindTheProgramsBack) {
    const QByteArray allRight = "[International]\nLocale=0000409\nLocaleName=en-US\nsShortDate=dd-MMM-yyyy\n"
                                "sDate=-\nsCountry=United States\nsLanguage=ENU\n";
    const struct {
        const char* name;
        QByteArray before; // the file before the check; null: no file
        RegionalCheck expected;
    } cases[] = {
        {"no file", QByteArray(), RegionalCheck::FirstSet},
        {"empty file", QByteArray(""), RegionalCheck::FirstSet},
        {"other values only", QByteArray("[International]\niCountry=1\n"), RegionalCheck::FirstSet},
        {"the values in another section", QByteArray("[Otra]\nLocale=0000409\n"), RegionalCheck::FirstSet},
        {"all right", allRight, RegionalCheck::Unchanged},
        {"one changed", QByteArray(allRight).replace("sDate=-", "sDate=/"), RegionalCheck::Reconfigured},
        {"one left", QByteArray("[International]\nsDate=-\n"), RegionalCheck::Reconfigured},
        {"one emptied", QByteArray(allRight).replace("sLanguage=ENU", "sLanguage="),
         RegionalCheck::Reconfigured},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        const QString path = config.filePath("despachos/International.ini");
        // A null QByteArray means no file is created. QByteArray("") is empty but not null, so
        // that case writes an empty file.
        if (!c.before.isNull()) {
            ASSERT_TRUE(QDir().mkpath(config.filePath("despachos")));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.before);
        }
        IniRegionalSettings store(path);
        // isNew must agree with the outcome before the check runs.
        EXPECT_EQ(store.isNew(), c.expected == RegionalCheck::FirstSet);
        EXPECT_EQ(CheckRegionalSettings(store), c.expected);
        for (const auto& [name, value] : RequiredRegionalSettings())
            EXPECT_EQ(store.read(name), value) << qPrintable(name);
        // Once the check has written the values, the file is no longer new and a second check
        // passes unchanged.
        EXPECT_FALSE(store.isNew());
        EXPECT_EQ(CheckRegionalSettings(store), RegionalCheck::Unchanged); // the next login passes
    }
}

TEST(RegionalSettings, AStoreThatIsNeverNewAlwaysEndsTheLoginOnAChange) {
    // Because this store is never new, even an empty one reports Reconfigured rather than
    // FirstSet.
    MemoryStore store; // as the registry: the user's own values are always there
    EXPECT_FALSE(store.isNew());
    EXPECT_EQ(CheckRegionalSettings(store), RegionalCheck::Reconfigured);
    EXPECT_EQ(CheckRegionalSettings(store), RegionalCheck::Unchanged);
}

TEST(RegionalSettings, AStoreThatCannotWriteChangesNothingAndSaysWhy) {
    MemoryStore store;
    store.m_values = correctValues();
    store.m_values.insert("sDate", "/");
    store.m_failure = "No se pudo escribir el archivo International.ini: no se pudo grabar completo; revise "
                      "que haya espacio en el disco.";
    QString error;
    // A failing write gives NotWritten and the store's own text as the error.
    EXPECT_EQ(CheckRegionalSettings(store, &error), RegionalCheck::NotWritten);
    EXPECT_EQ(error, store.m_failure);
    error.clear();
    EXPECT_FALSE(EnsureRegionalSettings(store, &error));
    EXPECT_EQ(error, store.m_failure);
    // Nothing changed in the store: the differing sDate is still "/".
    EXPECT_EQ(store.m_values.value("sDate"), "/");
}

#ifdef Q_OS_WIN
namespace {

// A key of the test's own below HKEY_CURRENT_USER, removed with everything in it at the end: the
// user's own regional values are never touched.
class RegistryKeyOfTheTest {
public:
    // The process id keeps runs of the test in separate subkeys.
    RegistryKeyOfTheTest()
        : m_subKey(
              QStringLiteral("Software\\Despachos-pruebas\\%1").arg(QCoreApplication::applicationPid())) {}
    ~RegistryKeyOfTheTest() {
        // Removes the whole Despachos-pruebas branch, including any subkey inside it.
        QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
            .remove(QStringLiteral("Despachos-pruebas"));
    }
    const QString& subKey() const { return m_subKey; }
    // The value as another reader of the registry sees it; "<none>" when there is none.
    QString stored(const QString& name) const {
        // Reads through its own QSettings, independent of the store under test.
        const QVariant value =
            QSettings(QStringLiteral("HKEY_CURRENT_USER\\") + m_subKey, QSettings::NativeFormat).value(name);
        return value.isValid() ? value.toString() : QStringLiteral("<none>");
    }

private:
    QString m_subKey;
};

} // namespace

TEST(RegistryRegionalSettings, WritesStringValuesAndReadsThemBack) {
    RegistryKeyOfTheTest key;
    RegistryRegionalSettings store(key.subKey());
    // Reading from a key that does not exist yet gives an empty string.
    EXPECT_EQ(store.read("sDate"), ""); // neither the key nor the value exist yet
    EXPECT_FALSE(store.isNew());        // the registry always holds the user's own values
    EXPECT_EQ(CheckRegionalSettings(store), RegionalCheck::Reconfigured);
    for (const auto& [name, value] : RequiredRegionalSettings()) {
        EXPECT_EQ(store.read(name), value) << qPrintable(name);
        EXPECT_EQ(key.stored(name), value) << qPrintable(name);
    }
    EXPECT_EQ(CheckRegionalSettings(store), RegionalCheck::Unchanged);

    // Text beyond Latin-1 and an empty value go and come back as they are.
    QString error;
    // Writes text outside Latin-1 and an empty value, then checks both come back unchanged.
    ASSERT_TRUE(store.write({{"sCountry", QStringLiteral("Guatemala \u00d1u\u00f1oa \u20ac")}, {"sDate", ""}},
                            &error))
        << error.toStdString();
    EXPECT_EQ(store.read("sCountry"), QStringLiteral("Guatemala \u00d1u\u00f1oa \u20ac"));
    EXPECT_EQ(key.stored("sDate"), "");
    // The check sees the changed values and restores the required ones.
    EXPECT_EQ(CheckRegionalSettings(store), RegionalCheck::Reconfigured);
    EXPECT_EQ(store.read("sCountry"), "United States");
}

TEST(RegistryRegionalSettings, AValueOfAnotherTypeReadsAsEmptyAndIsWrittenAsText) {
    RegistryKeyOfTheTest key;
    // A value of another type than text is ignored on read, so Ensure rewrites it as a string.
    QSettings(QStringLiteral("HKEY_CURRENT_USER\\") + key.subKey(), QSettings::NativeFormat)
        .setValue("Locale", 409); // a number (REG_DWORD), not the text
    RegistryRegionalSettings store(key.subKey());
    EXPECT_EQ(store.read("Locale"), "");
    EXPECT_TRUE(EnsureRegionalSettings(store));
    EXPECT_EQ(store.read("Locale"), "0000409");
}

TEST(RegistryRegionalSettings, AKeyThatCannotBeMadeIsToldWithItsName) {
    RegistryKeyOfTheTest key;
    // A key name is at most 255 characters long.
    const QString tooLong = key.subKey() + "\\" + QString(300, u'x');
    RegistryRegionalSettings store(tooLong);
    QString error;
    EXPECT_EQ(CheckRegionalSettings(store, &error), RegionalCheck::NotWritten);
    // The error names the full key path, followed by the system's reason.
    EXPECT_TRUE(error.startsWith("No se pudo abrir la clave HKEY_CURRENT_USER\\" + tooLong +
                                 " del registro de Windows: "))
        << error.toStdString();
}

TEST(RegistryRegionalSettings, AValueThatCannotBeWrittenPutsBackThoseWrittenBefore) {
    RegistryKeyOfTheTest key;
    RegistryRegionalSettings store(key.subKey());
    QString error;
    // This first write succeeds and stays, outside the batch that fails below.
    ASSERT_TRUE(store.write({{"sDate", "/"}}, &error)) << error.toStdString();
    // A value name is at most 16,383 characters long.
    const QString tooLong(20000, u'v');
    // The batch fails on its third value. The two values written before it in the same batch are
    // put back: sDate returns to "/", and sLanguage, absent before, is removed.
    EXPECT_FALSE(store.write({{"sDate", "-"}, {"sLanguage", "ENU"}, {tooLong, "x"}}, &error));
    EXPECT_TRUE(error.startsWith("No se pudo escribir el valor " + tooLong +
                                 " en la clave HKEY_CURRENT_USER\\" + key.subKey() +
                                 " del registro de Windows: "))
        << error.left(200).toStdString();
    EXPECT_EQ(key.stored("sDate"), "/");
    EXPECT_EQ(key.stored("sLanguage"), "<none>");
}
#endif
