#pragma once

// Every file the program writes (a workbook, a PDF, a settings file) ends up whole or not at all,
// on any disk. The content goes to a temporary file beside the target (QSaveFile); the target is
// replaced only after every write, the flush of what is still buffered and the sync to the disk
// have all succeeded. On any failure the old file stays as it was, byte for byte, the temporary
// file is removed, and error() says why in the user's words (FileWriteError): a full disk, or a
// file larger than the system lets this program write (its file size limit), among others.
//
// The wait for the disk is the system's own (WholeFile_unix.cpp: fdatasync; WholeFile_win.cpp:
// FlushFileBuffers); the replacement is QSaveFile's, a rename within the target's folder
// (rename(2); MoveFileExW with MOVEFILE_REPLACE_EXISTING).
//
// QSaveFile alone is not enough on Qt 6.4: content smaller than its 16 KiB buffer reaches the disk
// only inside commit(), which loses the error of that last write (a full disk) and puts an empty
// or cut file in the target's place.
//
//     WholeFile file(path);
//     if (!file.open())
//         return fail(file.error());
//     writer.writeTo(file.device()); // any number of writes: each one is checked
//     if (!file.commit())
//         return fail(file.error());
//
// Content already in memory is written with WriteWholeFile(path, bytes, &error).

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <memory>

class QIODevice;

namespace despachos {

class WholeFile {
public:
    explicit WholeFile(const QString& path);
    // A file that was not committed leaves the target untouched.
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Creates the temporary file beside the target; false when it cannot be created.
    bool open();
    // Where the content goes; valid from open() to commit().
    QIODevice* device();
    // Puts the content in the target's place when every byte of it is on the disk; else keeps the
    // old file and gives false.
    bool commit();
    // Why the file could not be written, naming it; empty while nothing has failed. A failed write
    // shows here at once, before commit().
    QString error() const;

private:
    class Device;

    bool fail(QFileDevice::FileError error);

    // Whether the system refused the last write for the file's size (the process's file size
    // limit, EFBIG) rather than for want of room. A write that went partly reports only a short
    // count, the refusal in errno; one that went not at all is an error that keeps only the
    // system's text. Never on Windows, which has no such limit.
    static bool refusedForSize(const QFileDevice& file, int systemError);
    // Waits until the file's content is on the disk. Some file systems (network ones, full
    // quotas) only report a failed write here. A file that cannot be synced at all (a kind of
    // file without that notion) is no failure.
    static bool syncToDisk(QFileDevice& file);

    QString m_path;
    std::unique_ptr<Device> m_device;
    QFileDevice::FileError m_error = QFileDevice::NoError;
    bool m_tooLarge = false; // the system refused the file's size: no full disk
};

// Writes `bytes` as the whole content of the file. False, with the reason in *error, when the
// file could not be written; the old file is then left as it was.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace despachos
