#pragma once

// The user's regional settings, which the login forces to the values the client's date texts
// need. On Windows they are the string values under HKEY_CURRENT_USER\Control Panel\International;
// elsewhere the keys of section [International] of $XDG_CONFIG_HOME/despachos/International.ini.

#include <QList>
#include <QPair>
#include <QString>

namespace despachos {

// Names and values in the order they are checked.
using RegionalValues = QList<QPair<QString, QString>>;

class RegionalSettingsStore {
public:
    virtual ~RegionalSettingsStore() = default;
    // The stored text of a value; a missing value reads as empty text.
    virtual QString read(const QString& name) = 0;
    // Stores the values, all of them or (where the store allows) none. False when they could not
    // be stored, with *error naming the place and saying why in the user's words.
    virtual bool write(const RegionalValues& values, QString* error) = 0;
    // True when the store holds none of the values yet: this user has not started the program
    // before (a new home folder, a new user of a shared workstation). The values are then set
    // without ending the program; only a change behind its back ends it. The registry always
    // holds the user's own values, so it is never new.
    virtual bool isNew() { return false; }
};

// Section [International] of an INI file; the folder is created on the first write.
class IniRegionalSettings : public RegionalSettingsStore {
public:
    // The file of the current user, looked up on every access: $XDG_CONFIG_HOME/despachos/
    // International.ini, with ~/.config when XDG_CONFIG_HOME is unset or not an absolute path.
    IniRegionalSettings() = default;
    explicit IniRegionalSettings(const QString& filePath);

    static QString defaultFilePath();
    // International.ini in the config folder `folder`.
    static QString filePathIn(const QString& folder);
    QString filePath() const;

    QString read(const QString& name) override;
    // One replacement of the whole file (WholeFile): a full disk leaves the old file as it was.
    bool write(const RegionalValues& values, QString* error) override;
    // No file yet, or a file whose [International] section holds none of the required values.
    bool isNew() override;

private:
    QString m_filePath; // empty: the current user's file
};

#ifdef Q_OS_WIN
// HKEY_CURRENT_USER\Control Panel\International; values are written as strings.
class RegistryRegionalSettings : public RegionalSettingsStore {
public:
    QString read(const QString& name) override;
    bool write(const RegionalValues& values, QString* error) override;
};
#endif

// The store in use: the platform's own unless one was installed.
RegionalSettingsStore& regionalSettings();
// Installs a store (not owned); nullptr goes back to the platform's own.
void setRegionalSettings(RegionalSettingsStore* store);

// The values the client requires, in the order they are checked: Locale, LocaleName,
// sShortDate, sDate, sCountry, sLanguage.
const RegionalValues& RequiredRegionalSettings();

// Reads each required value in order and writes those that differ (exact, case-sensitive
// comparison; a missing value reads as empty) in one write. True when they were written; false
// when none differed, or when the write failed, then with *error saying where and why.
bool EnsureRegionalSettings(RegionalSettingsStore& store, QString* error = nullptr);

// What the login's check did to the regional values.
enum class RegionalCheck {
    Unchanged,    // every value was right
    FirstSet,     // a new store was given its values: the login goes on
    Reconfigured, // values set before were changed back: the user must log in again
    NotWritten    // values that differ could not be written (a full disk): nothing changed
};

// EnsureRegionalSettings, telling a user's first values apart from values changed behind the
// program's back. On NotWritten *error names the file (or the registry key) and says why.
RegionalCheck CheckRegionalSettings(RegionalSettingsStore& store, QString* error = nullptr);

} // namespace despachos
