/*
 * Asks the kernel directly about the terminal and the processors; the width and the processor
 * count have a fallback for when the call fails.
 */
#include "cli/Platform.h"

#include <thread>

#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kvarnol::cli {

void prepareStandardStreams() {}

bool standardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

std::size_t terminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void writeToStandardError(std::string_view text) {
    // write() may take only part of the text, so the rest is offered again until none is left, or
    // a call fails or takes nothing.
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

unsigned processorsToRunOn() {
    cpu_set_t processors;
    if (::sched_getaffinity(0, sizeof processors, &processors) == 0)
        return static_cast<unsigned>(CPU_COUNT(&processors));
    return std::thread::hardware_concurrency();
}

} // namespace kvarnol::cli
