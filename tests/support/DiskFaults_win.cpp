/*
 * Gives the Windows answers of the disk-fault helpers: FileSizeLimitsExist reports none, and the
 * helpers for a small disk or a plain user skip the calling test.
 */
#include "DiskFaults.h"

#include <gtest/gtest.h>

namespace despachos::test {

namespace {

void skip(const char* why) {
    GTEST_SKIP() << why;
}

} // namespace

bool FileSizeLimitsExist() {
    return false;
}

// Building a limit here counts as a test failure, since FileSizeLimitsExist() says false.
FileSizeLimit::FileSizeLimit(qint64 /*bytes*/) {
    ADD_FAILURE() << "Windows has no file size limit: the test must ask FileSizeLimitsExist() first";
}

FileSizeLimit::~FileSizeLimit() = default;

QString OnSmallDisk(qint64 /*bytes*/) {
    skip("no small disk can be mounted on Windows");
    return {};
}

bool AsPlainUser() {
    skip("file permissions of a plain user are POSIX's; Windows keeps them in access lists");
    return false;
}

} // namespace despachos::test
