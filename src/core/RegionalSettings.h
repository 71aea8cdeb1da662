#pragma once

// The user's regional settings, which the login forces to the values the client's date texts
// need. On Windows they are the string values under HKEY_CURRENT_USER\Control Panel\International;
// elsewhere, where no such store exists, the program keeps them itself: the keys of section
// [International] of International.ini in the user's config folder (UserConfigFolder).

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
    // The file of the current user, looked up on every access: International.ini in the user's
    // config folder (UserConfigFolder).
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
// String values of a key of HKEY_CURRENT_USER, read and written through the Windows API
// (RegionalSettings_win.cpp).
class RegistryRegionalSettings : public RegionalSettingsStore {
public:
    // The key below HKEY_CURRENT_USER: the user's regional settings unless another is named.
    explicit RegistryRegionalSettings(const QString& subKey = QStringLiteral("Control Panel\\International"));

    // The value's text when it is a string value (REG_SZ); a missing value, or one of another
    // type, reads as empty text.
    QString read(const QString& name) override;
    // Each value written as a string value (REG_SZ), the key created when missing. When one
    // cannot be written, those already written get their old values back (or are removed when
    // they had none), and *error names the value and the key and says why.
    bool write(const RegionalValues& values, QString* error) override;

private:
    QString m_subKey;
};
#endif

// The system's own store: the registry on Windows, International.ini of the user's config
// folder elsewhere (RegionalSettings_win.cpp, RegionalSettings_unix.cpp).
RegionalSettingsStore& systemRegionalSettings();

// The store in use: the system's own unless one was installed.
RegionalSettingsStore& regionalSettings();
// Installs a store (not owned); nullptr goes back to the system's own. Gives back the store
// installed before (nullptr when none was), for whoever puts it back.
RegionalSettingsStore* setRegionalSettings(RegionalSettingsStore* store);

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
