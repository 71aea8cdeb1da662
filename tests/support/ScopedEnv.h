#pragma once

// Sets (or, with a null value, unsets) an environment variable for the life of the object and
// puts back what was there before.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QtGlobal>

namespace despachos::test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// Points the system's temporary folder (TMPDIR; TMP and TEMP on Windows) at `folder` for the life
// of the object.
class ScopedTempFolder {
public:
    explicit ScopedTempFolder(const QString& folder)
        : m_tmpdir("TMPDIR", QDir::toNativeSeparators(folder).toLocal8Bit()),
          m_tmp("TMP", QDir::toNativeSeparators(folder).toLocal8Bit()),
          m_temp("TEMP", QDir::toNativeSeparators(folder).toLocal8Bit()) {}

private:
    ScopedEnv m_tmpdir;
    ScopedEnv m_tmp;
    ScopedEnv m_temp;
};

} // namespace despachos::test
