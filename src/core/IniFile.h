#pragma once

// The workstation's settings files (Orbe.ini, International.ini) in the usual INI layout, read
// and written the way the Windows private-profile functions do: section and key names without
// regard to case, values of at most 254 characters, single-byte text in the workstation's code
// page (Latin-1). Unlike those functions a write changes only the line of its key: every other
// line, comments and unknown keys included, stays exactly as it was.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace despachos {

class IniFile {
public:
    // The longest value a read gives back; longer values are cut.
    static constexpr int MaxValueLength = 254;
    // A larger file, or anything that is not a plain file (a device, a named pipe, a folder),
    // is not read at all: it reads as an empty document that a writer must not replace.
    static constexpr qint64 MaxFileSize = qint64{4} * 1024 * 1024;

    IniFile() = default;
    // The document held in `bytes` (a file's whole content).
    explicit IniFile(const QByteArray& bytes);

    // The document of a file; a missing file gives an empty document. A file that exists but
    // cannot be read (no permission), or is no plain file of a sane size, also gives an empty
    // document, with *ok set to false so that a writer does not replace it, and *problem saying
    // which file and why (a warning says the same).
    static IniFile load(const QString& file, bool* ok = nullptr, QString* problem = nullptr);

    // The value of the key's first occurrence, blanks around it removed and cut to 254
    // characters; `defaultValue` when the section or the key is missing.
    QString value(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    bool contains(const QString& section, const QString& key) const;

    // Replaces the value of the key's first occurrence in place, or adds the key at the end of
    // its section, or the section at the end of the document. Carriage returns and line feeds
    // in the value are stored as spaces; characters outside Latin-1 as '?'.
    void setValue(const QString& section, const QString& key, const QString& value);

    // How reading a settings file went.
    enum class Reading { Read, Missing, NoPermission, NotAPlainFile, TooLarge, Failed };
    // Reads the whole file into *bytes. Opened without waiting (a named pipe must not hold the
    // open up), and checked on the open file itself, so that nothing can be swapped in between:
    // anything but a plain file of at most MaxFileSize bytes is not read. A read that fails
    // halfway is Failed: half a file read as the whole would lose the other half at the next
    // save. One implementation per system (IniFile_unix.cpp, IniFile_win.cpp).
    static Reading readFile(const QString& file, QByteArray* bytes);
    // The end of readFile on either system: `size` bytes read into *bytes through `read` (which
    // gives the count it read, 0 at the end of the file, -1 on a failure). A file that shrank
    // meanwhile gives what it still held.
    static Reading readWhole(qint64 size, QByteArray* bytes,
                             const std::function<qint64(char*, qint64)>& read);

    QByteArray bytes() const;
    // Replaces the file whole or not at all (WholeFile), so a failed save, a full disk included,
    // leaves the old file as it was. False, with the reason in *error, when it could not be written.
    bool save(const QString& file, QString* error = nullptr) const;

private:
    struct Line {
        QByteArray text;       // without its terminator
        QByteArray terminator; // "\r\n", "\n", "\r" or empty for a last line without one
    };
    struct Location {
        qsizetype sectionLine = -1; // header of the first section with the name, -1 if none
        qsizetype sectionEnd = -1;  // first line after that section
        qsizetype keyLine = -1;     // line of the key's first occurrence, -1 if none
    };

    // Where sections and keys stand, built on first use after a change: loading a long list
    // looks every key up without reading the document again.
    struct Index {
        QHash<QString, Location> sections; // by lower-case section name: header and end
        QHash<QString, qsizetype> keys;    // by lower-case "section\nkey": first occurrence
        QString lastSection;               // the section the last line belongs to
        bool inSection = false;            // false while no section has started
    };

    const Index& index() const;
    static void indexLine(Index& index, qsizetype line, const QByteArray& text);
    Location locate(const QString& section, const QString& key) const;
    QByteArray newLineTerminator() const;
    void insertLine(qsizetype position, const QByteArray& text);

    QByteArray m_bom;
    QList<Line> m_lines;
    mutable std::optional<Index> m_index;
};

// The stored value of the key, or `defaultValue` when the file, the section or the key is missing.
QString ReadSetting(const QString& file, const QString& section, const QString& key,
                    const QString& defaultValue);

// Creates the file, the section or the key as needed and replaces the value. A failed write
// (read-only folder, full disk) or a file that cannot be read leaves the file as it was and gives
// false with the reason in *error; callers that do not care may ignore the result.
bool WriteSetting(const QString& file, const QString& section, const QString& key, const QString& value,
                  QString* error = nullptr);
// The same for several keys of one section, in one replacement of the file: all or none.
bool WriteSettings(const QString& file, const QString& section, const QList<QPair<QString, QString>>& values,
                   QString* error = nullptr);

} // namespace despachos
