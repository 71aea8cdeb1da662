/*
 * Keeps the regional values the client needs in the [International] section of an INI file, and
 * decides through any RegionalSettingsStore which required values must be rewritten. differing
 * reads each required value and keeps those whose text does not match. EnsureRegionalSettings and
 * CheckRegionalSettings then write only that list, in one write call. CheckRegionalSettings must
 * ask isNew before writing, because the write adds the very values isNew looks for. A process-wide
 * pointer set by setRegionalSettings replaces the system store that regionalSettings returns.
 */
#include "core/RegionalSettings.h"

#include "core/IniFile.h"
#include "core/SettingsFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace despachos {

namespace {

// Every read, write and isNew check of the INI store uses this one section name.
const QString Section = QStringLiteral("International");

// Not owned; while it is null, regionalSettings falls back to systemRegionalSettings.
RegionalSettingsStore* g_store = nullptr;

} // namespace

IniRegionalSettings::IniRegionalSettings(const QString& filePath) : m_filePath(filePath) {}

QString IniRegionalSettings::defaultFilePath() {
    return filePathIn(UserConfigFolder());
}

QString IniRegionalSettings::filePathIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("International.ini"));
}

QString IniRegionalSettings::filePath() const {
    // The default constructor leaves the path empty, so the current user's file is worked out
    // again on every call.
    return m_filePath.isEmpty() ? defaultFilePath() : m_filePath;
}

QString IniRegionalSettings::read(const QString& name) {
    return ReadSetting(filePath(), Section, name, QString());
}

bool IniRegionalSettings::write(const RegionalValues& values, QString* error) {
    const QString file = filePath();
    // A folder that cannot be made is told by the write, which names it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    return WriteSettings(file, Section, values, error);
}

bool IniRegionalSettings::isNew() {
    const IniFile ini = IniFile::load(filePath());
    const auto& required = RequiredRegionalSettings();
    // The file is new only when not one required name is present; a file holding even one of them
    // counts as set before, so a later mismatch is Reconfigured.
    return std::none_of(required.cbegin(), required.cend(),
                        [&ini](const auto& value) { return ini.contains(Section, value.first); });
}

RegionalSettingsStore& regionalSettings() {
    return g_store ? *g_store : systemRegionalSettings();
}

RegionalSettingsStore* setRegionalSettings(RegionalSettingsStore* store) {
    // std::exchange returns the previous pointer, so a caller can put it back later.
    return std::exchange(g_store, store);
}

const RegionalValues& RequiredRegionalSettings() {
    static const RegionalValues required = {
        {QStringLiteral("Locale"), QStringLiteral("0000409")},
        {QStringLiteral("LocaleName"), QStringLiteral("en-US")},
        {QStringLiteral("sShortDate"), QStringLiteral("dd-MMM-yyyy")},
        {QStringLiteral("sDate"), QStringLiteral("-")},
        {QStringLiteral("sCountry"), QStringLiteral("United States")},
        {QStringLiteral("sLanguage"), QStringLiteral("ENU")},
    };
    return required;
}

namespace {

RegionalValues differing(RegionalSettingsStore& store) {
    RegionalValues values;
    for (const auto& required : RequiredRegionalSettings()) {
        // The comparison is exact, so "EN-US" is rewritten as "en-US". A missing value reads as
        // empty and always differs, because every required value is non-empty.
        if (store.read(required.first) != required.second)
            values.append(required);
    }
    return values;
}

} // namespace

bool EnsureRegionalSettings(RegionalSettingsStore& store, QString* error) {
    const RegionalValues values = differing(store);
    // With nothing differing, no write happens and the result is false, the same as a failed
    // write; only the failed write sets *error.
    return !values.isEmpty() && store.write(values, error);
}

RegionalCheck CheckRegionalSettings(RegionalSettingsStore& store, QString* error) {
    // Taken before the write, because the write itself would make the store look set.
    const bool firstStart = store.isNew();
    const RegionalValues values = differing(store);
    if (values.isEmpty())
        return RegionalCheck::Unchanged;
    if (!store.write(values, error))
        return RegionalCheck::NotWritten;
    return firstStart ? RegionalCheck::FirstSet : RegionalCheck::Reconfigured;
}

} // namespace despachos
