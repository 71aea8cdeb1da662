#include "core/RegionalSettings.h"

#include "core/IniFile.h"
#include "core/SettingsFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace despachos {

namespace {

const QString Section = QStringLiteral("International");

RegionalSettingsStore* g_store = nullptr;

RegionalSettingsStore& platformStore() {
#ifdef Q_OS_WIN
    static RegistryRegionalSettings store;
#else
    static IniRegionalSettings store;
#endif
    return store;
}

} // namespace

IniRegionalSettings::IniRegionalSettings(const QString& filePath) : m_filePath(filePath) {}

QString IniRegionalSettings::defaultFilePath() {
    return filePathIn(UserConfigFolder());
}

QString IniRegionalSettings::filePathIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("International.ini"));
}

QString IniRegionalSettings::filePath() const {
    return m_filePath.isEmpty() ? defaultFilePath() : m_filePath;
}

QString IniRegionalSettings::read(const QString& name) {
    return ReadSetting(filePath(), Section, name, QString());
}

void IniRegionalSettings::write(const QString& name, const QString& value) {
    const QString file = filePath();
    QDir().mkpath(QFileInfo(file).absolutePath());
    WriteSetting(file, Section, name, value);
}

bool IniRegionalSettings::isNew() {
    const IniFile ini = IniFile::load(filePath());
    const auto& required = RequiredRegionalSettings();
    return std::none_of(required.cbegin(), required.cend(),
                        [&ini](const auto& value) { return ini.contains(Section, value.first); });
}

#ifdef Q_OS_WIN
namespace {
const QString RegistryKey = QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\International");
}

QString RegistryRegionalSettings::read(const QString& name) {
    QSettings registry(RegistryKey, QSettings::NativeFormat);
    return registry.value(name).toString();
}

void RegistryRegionalSettings::write(const QString& name, const QString& value) {
    QSettings registry(RegistryKey, QSettings::NativeFormat);
    registry.setValue(name, value);
    registry.sync();
}
#endif

RegionalSettingsStore& regionalSettings() {
    return g_store ? *g_store : platformStore();
}

void setRegionalSettings(RegionalSettingsStore* store) {
    g_store = store;
}

const QList<QPair<QString, QString>>& RequiredRegionalSettings() {
    static const QList<QPair<QString, QString>> required = {
        {QStringLiteral("Locale"), QStringLiteral("0000409")},
        {QStringLiteral("LocaleName"), QStringLiteral("en-US")},
        {QStringLiteral("sShortDate"), QStringLiteral("dd-MMM-yyyy")},
        {QStringLiteral("sDate"), QStringLiteral("-")},
        {QStringLiteral("sCountry"), QStringLiteral("United States")},
        {QStringLiteral("sLanguage"), QStringLiteral("ENU")},
    };
    return required;
}

bool EnsureRegionalSettings(RegionalSettingsStore& store) {
    bool changed = false;
    for (const auto& [name, required] : RequiredRegionalSettings()) {
        if (store.read(name) != required) {
            store.write(name, required);
            changed = true;
        }
    }
    return changed;
}

RegionalCheck CheckRegionalSettings(RegionalSettingsStore& store) {
    const bool firstStart = store.isNew();
    if (!EnsureRegionalSettings(store))
        return RegionalCheck::Unchanged;
    return firstStart ? RegionalCheck::FirstSet : RegionalCheck::Reconfigured;
}

} // namespace despachos
