/*
 * Flushes the C++ stream and then C's stdout beneath it, so that a write that fails late in either
 * buffer is still noticed.
 */
#include "cli/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace kvarnol::cli {

bool standardOutputWritten() {
    static bool failureTold = false;
    std::cout.flush();
    if (std::cout && std::fflush(stdout) == 0)
        return true;
    const int error = errno;
    if (!failureTold)
        std::cerr << "kvarnol-id: error: cannot write the output: " << std::strerror(error) << '\n';
    failureTold = true;
    return false;
}

} // namespace kvarnol::cli
