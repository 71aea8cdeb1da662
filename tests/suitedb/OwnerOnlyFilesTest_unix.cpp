// The permissions the suite database gives its files. They are Unix modes: Windows keeps a
// file's access in its folder's access list instead, so this file is built on Unix only.

#include "SuiteDbFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class OwnerOnlyFiles : public SuiteDbFixture {};

// The file holds the users' password hashes and the business's data: nobody but its owner may
// read it, nor its write-ahead log and shared memory while it is open, whatever the umask lets by.
TEST_F(OwnerOnlyFiles, ACreatedFileAndItsCompanionsAreTheOwnersAlone) {
    const mode_t umaskBefore = ::umask(022);
    const std::string path = pathOf("nueva.db");
    suitedb::Database::create(path);
    ::umask(umaskBefore);
    const auto mode = [](const std::string& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 0777 : 0U;
    };
    auto db = suitedb::Database::open(path);
    db->execute("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'");
    for (const char* suffix : {"", "-wal", "-shm"}) {
        EXPECT_EQ(mode(path + suffix), 0600U) << suffix;
    }
}

} // namespace
