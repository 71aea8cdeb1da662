/*
 * Wraps QSaveFile in a subclass that records the first short write, and drives it in order: open,
 * writes, commit. commit() checks for an earlier short write, flushes, syncs to the disk and only
 * then renames. Every failure passes through fail(), which stores the error code, notes whether
 * the size limit caused it and cancels the temporary file. error() turns the stored code into the
 * user's text, falling back to the device's recorded write failure, so a failed write shows before
 * commit().
 */
#include "core/WholeFile.h"

#include "core/FileWriteError.h"

#include <QSaveFile>
#include <cerrno>

namespace despachos {

// QSaveFile that remembers the first write that did not take all its bytes. Qt reports a write
// that goes only partly to the disk as a short count without any error, and one that went into
// the buffer as complete: only the count of each write and the flush at the end tell.
class WholeFile::Device final : public QSaveFile {
public:
    explicit Device(const QString& path) : QSaveFile(path) {}

    QFileDevice::FileError failure() const { return m_failure; }
    bool tooLarge() const { return m_tooLarge; }

protected:
    qint64 writeData(const char* data, qint64 length) override {
        // errno is cleared so that a value left by earlier calls is not read as this write's
        // refusal.
        errno = 0;
        const qint64 written = QSaveFile::writeData(data, length);
        const int systemError = errno;
        // Only the first short write is kept, so later writes do not replace its cause.
        if (written != length && m_failure == QFileDevice::NoError) {
            m_failure = error() == QFileDevice::NoError ? QFileDevice::WriteError : error();
            m_tooLarge = refusedForSize(*this, systemError);
        }
        return written;
    }

private:
    QFileDevice::FileError m_failure = QFileDevice::NoError;
    bool m_tooLarge = false;
};

WholeFile::WholeFile(const QString& path) : m_path(path), m_device(std::make_unique<Device>(path)) {}

WholeFile::~WholeFile() {
    if (m_device && m_device->isOpen())
        m_device->cancelWriting();
}

bool WholeFile::open() {
    if (m_device->open(QIODevice::WriteOnly))
        return true;
    return fail(m_device->error());
}

QIODevice* WholeFile::device() {
    return m_device.get();
}

bool WholeFile::commit() {
    if (m_error != QFileDevice::NoError)
        return false;
    if (!m_device->isOpen())
        return fail(QFileDevice::OpenError);
    if (m_device->failure() != QFileDevice::NoError)
        return fail(m_device->failure());
    errno = 0;
    const bool flushed = m_device->flush();
    const int systemError = errno;
    if (!flushed || m_device->error() != QFileDevice::NoError) {
        m_tooLarge = refusedForSize(*m_device, systemError);
        return fail(m_device->error() == QFileDevice::NoError ? QFileDevice::WriteError : m_device->error());
    }
    if (!syncToDisk(*m_device))
        return fail(QFileDevice::WriteError);
    if (m_device->commit())
        return true;
    m_error = m_device->error() == QFileDevice::NoError ? QFileDevice::RenameError : m_device->error();
    return false;
}

QString WholeFile::error() const {
    QFileDevice::FileError error = m_error;
    if (error == QFileDevice::NoError)
        error = m_device->failure();
    if (error == QFileDevice::NoError)
        return QString();
    return FileWriteError(m_path, error, m_tooLarge || m_device->tooLarge());
}

bool WholeFile::fail(QFileDevice::FileError error) {
    // A failure passed as NoError still becomes UnspecifiedError, so error() never gives an empty
    // reason once a step has failed.
    m_error = error == QFileDevice::NoError ? QFileDevice::UnspecifiedError : error;
    m_tooLarge = m_tooLarge || m_device->tooLarge() || refusedForSize(*m_device, 0);
    if (m_device->isOpen())
        m_device->cancelWriting();
    return false;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    WholeFile file(path);
    // The && chain stops at the first failure: a short write skips commit(), and the destructor
    // then cancels the temporary file.
    const bool written = file.open() && file.device()->write(bytes) == bytes.size() && file.commit();
    if (!written && error)
        *error = file.error();
    return written;
}

} // namespace despachos
