#pragma once

#include <gtest/gtest.h>

// The first line of a test that needs what only a POSIX system has (its
// error numbers, named pipes, links, any byte but '/' in a name,
// /dev/full): on Windows the test is skipped, saying why.
#ifdef _WIN32
#define SKIP_UNLESS_POSIX(reason) GTEST_SKIP() << "needs POSIX: " << (reason)
#else
#define SKIP_UNLESS_POSIX(reason) static_cast<void>(0)
#endif
