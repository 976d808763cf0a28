/*
 * Feeds a table of errno values and paths to IoError::fromErrno and compares the code and the
 * message text that come back.
 */
#include "engine/FileLayer.h"
#include "PosixOnly.h"
#include "engine/IoError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(IoError, MapsSystemErrorsToTheMessagesTheUserSees) {
    SKIP_UNLESS_POSIX("Linux's error numbers");
    struct Case {
        int error;
        std::string path;
        int code;
        std::string message;
    };
    // For ENOENT the path decides: a file absent from an existing folder gives code 2, an absent
    // folder gives 3. EIO keeps its own number, also 5, so only the message tells it from a denied
    // access.
    const std::vector<Case> cases{
        {ENOENT, "/tmp/missing.bin", 2, "File not found"},
        {ENOENT, "missing.bin", 2, "File not found"},
        {ENOENT, "/no/such/folder/x.bin", 3, "Invalid filename"},
        {ENOTDIR, "/etc/hostname/x.bin", 3, "Invalid filename"},
        {EMFILE, "x", 4, "Too many open files"},
        {ENFILE, "x", 4, "Too many open files"},
        {EACCES, "x", 5, "File access denied"},
        {EPERM, "x", 5, "File access denied"},
        {EROFS, "x", 5, "File access denied"},
        {EIO, "x", EIO, "I/O error 5"},
        {ETXTBSY, "x", ETXTBSY, "I/O error 26"},
    };
    for (const auto& c : cases) {
        const auto error = kvarnol::IoError::fromErrno(c.error, c.path);
        EXPECT_EQ(error.code(), c.code) << c.path;
        EXPECT_STREQ(error.what(), c.message.c_str()) << c.path;
    }
}

} // namespace
