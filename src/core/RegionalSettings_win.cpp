/*
 * Reads and writes the user's regional values as string values of a key under HKEY_CURRENT_USER.
 * read asks RegGetValueW for a REG_SZ value and grows its buffer until the value fits. write opens
 * or creates the key, and with rawValue records each value's old type and bytes just before
 * overwriting it. On the first failed write, restore takes those records and undoes them newest
 * first, and reasonFor turns the failing status into the reason in the error text.
 * systemRegionalSettings returns one static store for the default key.
 */
#include "core/RegionalSettings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace despachos {

namespace {

// A value as it was before a write: its type and bytes, or nothing when it did not exist.
struct StoredValue {
    std::wstring name;
    // An empty optional means the value did not exist, so restoring it means deleting it.
    std::optional<std::pair<DWORD, std::vector<BYTE>>> contents;
};

std::optional<std::pair<DWORD, std::vector<BYTE>>> rawValue(HKEY key, const std::wstring& name) {
    std::vector<BYTE> bytes;
    // The first call passes no buffer and only learns the size; later calls retry with that size
    // until the data fits, even if the value grew in between.
    for (;;) {
        DWORD type = 0;
        auto size = static_cast<DWORD>(bytes.size());
        const LSTATUS status = ::RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                                  bytes.empty() ? nullptr : bytes.data(), &size);
        // Success with an empty buffer is only the size answer, unless the value really is zero
        // bytes long.
        if (status == ERROR_SUCCESS && (!bytes.empty() || size == 0)) {
            bytes.resize(size);
            return std::make_pair(type, bytes);
        }
        // The size asked first, or a value that grew since.
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
            return std::nullopt;
        // At least one byte, so the next call passes a real buffer and is not read as another size
        // query.
        bytes.resize(std::max<DWORD>(size, 1));
    }
}

LSTATUS setString(HKEY key, const std::wstring& name, const QString& value) {
    const std::wstring text = value.toStdWString();
    // The byte count includes the terminating null: "en-US" is 5 characters, 6 wchar_t, and 12
    // bytes with Windows' 2-byte wchar_t.
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes);
}

// Puts back the values as they were before, the last written first.
void restore(HKEY key, const std::vector<StoredValue>& before) {
    // Reverse order means a name written twice ends with its earliest recorded value, the one from
    // before the whole write.
    for (auto value = before.rbegin(); value != before.rend(); ++value) {
        // Return codes are not checked here; the caller is already reporting the original failure.
        if (!value->contents) {
            ::RegDeleteValueW(key, value->name.c_str());
            continue;
        }
        const auto& [type, bytes] = *value->contents;
        ::RegSetValueExW(key, value->name.c_str(), 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
    }
}

QString reasonFor(LSTATUS status) {
    switch (status) {
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("no tiene permiso para cambiarlo");
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_DISK_FULL:
        return QStringLiteral(
            "el registro no tiene lugar para más datos; revise que haya espacio en el disco");
    default:
        // Any other status is shown by its numeric code.
        return QStringLiteral("el sistema no lo permitió (código %1)").arg(status);
    }
}

} // namespace

RegistryRegionalSettings::RegistryRegionalSettings(const QString& subKey) : m_subKey(subKey) {}

QString RegistryRegionalSettings::read(const QString& name) {
    const std::wstring subKey = m_subKey.toStdWString();
    const std::wstring valueName = name.toStdWString();
    std::vector<wchar_t> text(64);
    for (;;) {
        auto size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), valueName.c_str(),
                                              RRF_RT_REG_SZ, nullptr, text.data(), &size);
        if (status == ERROR_SUCCESS)
            // The size counts the terminating null, which RegGetValueW guarantees.
            return QString::fromWCharArray(text.data(), std::max<qsizetype>(size / sizeof(wchar_t), 1) - 1);
        if (status != ERROR_MORE_DATA)
            return QString();
        // ERROR_MORE_DATA leaves the needed byte count in size; the buffer grows to that plus one
        // character.
        text.resize(size / sizeof(wchar_t) + 1);
    }
}

bool RegistryRegionalSettings::write(const RegionalValues& values, QString* error) {
    const QString keyName = QStringLiteral("HKEY_CURRENT_USER\\") + m_subKey;
    HKEY key = nullptr;
    // Query rights are needed for rawValue's records, and set rights for the writes and for
    // restore.
    LSTATUS status =
        ::RegCreateKeyExW(HKEY_CURRENT_USER, m_subKey.toStdWString().c_str(), 0, nullptr,
                          REG_OPTION_NON_VOLATILE, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        if (error)
            *error = QStringLiteral("No se pudo abrir la clave %1 del registro de Windows: %2.")
                         .arg(keyName, reasonFor(status));
        return false;
    }
    std::vector<StoredValue> before;
    for (const auto& [name, value] : values) {
        const std::wstring valueName = name.toStdWString();
        // Recorded before the write but added to before only after the write succeeds, so restore
        // never touches the value that failed.
        StoredValue old{valueName, rawValue(key, valueName)};
        status = setString(key, valueName, value);
        if (status != ERROR_SUCCESS) {
            // Earlier values are put back before the key is closed, because restore needs the open
            // handle.
            restore(key, before);
            ::RegCloseKey(key);
            if (error)
                *error = QStringLiteral(
                             "No se pudo escribir el valor %1 en la clave %2 del registro de Windows: %3.")
                             .arg(name, keyName, reasonFor(status));
            return false;
        }
        before.push_back(std::move(old));
    }
    ::RegCloseKey(key);
    return true;
}

RegionalSettingsStore& systemRegionalSettings() {
    // Built with the default subkey, the user's own regional settings.
    static RegistryRegionalSettings store;
    return store;
}

} // namespace despachos
