#pragma once

// Faults of the disk and of permissions, made for real rather than pretended:
//
// - FileSizeLimit: while it lives, no file of this process grows past a given size (the
//   process's file size limit, RLIMIT_FSIZE). A write that would goes short, then fails with
//   EFBIG, the way a write goes on a disk that fills up in the middle of it.
// - OnSmallDisk: a tmpfs of a few KiB that the test fills with FillDisk. Mounting one needs a
//   mount namespace, which a test cannot enter from its own process (it has threads). The test
//   therefore runs itself again, the same program filtered to the test in progress, inside a
//   new user and mount namespace made by unshare(1) with the tmpfs mounted on a folder; the run
//   outside waits for it and takes its outcome.
// - AsPlainUser: file permissions bind a plain user, not the superuser. Run as the superuser,
//   the test runs itself again the same way as an unprivileged user of a user namespace.
//
// Where the system allows no such namespace the test is skipped, with the reason. Windows has no
// file size limit (FileSizeLimitsExist), and neither namespaces nor a superuser: there
// OnSmallDisk and AsPlainUser skip the test. One implementation per system (DiskFaults_unix.cpp,
// DiskFaults_win.cpp).
//
//     TEST(Files, KeepTheOldFileOnAFullDisk) {
//         const QString disk = test::OnSmallDisk(64 * 1024);
//         if (disk.isEmpty())
//             return; // the run inside did the test, or it was skipped
//         ... write the old file, test::FillDisk(disk), write again, check ...
//     }

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>

namespace despachos::test {

// False where no process has a file size limit (Windows): a test of one is skipped there.
bool FileSizeLimitsExist();

class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t m_oldSoft = 0;
    std::uint64_t m_oldHard = 0;
    void (*m_oldSignal)(int) = nullptr;
};

// Inside the run on a small disk: the folder where a tmpfs of `bytes` is mounted. Outside: runs
// the test in progress there, takes its outcome (or skips it) and gives an empty text.
QString OnSmallDisk(qint64 bytes);

// Fills the disk of `folder` with one file until nothing more fits but `room` bytes (rounded to
// the tmpfs's 4 KiB pages).
void FillDisk(const QString& folder, qint64 room = 0);

// While it lives, the disk of `folder` takes no more bytes of any file: filled up to `room`
// bytes (FullDisk, for a small disk of OnSmallDisk), or no file of this process may grow past 16
// bytes (FileSizeLimit, anywhere). Either way a write fails the way it does on a full disk.
enum class DiskFault { FullDisk, FileSizeLimit };

class RefusedWrites {
public:
    RefusedWrites(DiskFault fault, const QString& folder, qint64 room = 0);
    ~RefusedWrites();
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;

private:
    QString m_filler;
    std::optional<FileSizeLimit> m_limit;
};

// True in a run where file permissions bind this process. Run as the superuser, it runs the
// test in progress again as a plain user, takes its outcome (or skips it) and gives false.
bool AsPlainUser();

} // namespace despachos::test
