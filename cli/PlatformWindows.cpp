#include "cli/Platform.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <optional>
#include <thread>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace kvarnol::cli {

namespace {

// The mode of the console that `stream` writes to; nothing for a file or
// a pipe.
std::optional<DWORD> consoleMode(DWORD stream) {
    DWORD mode = 0;
    if (::GetConsoleMode(::GetStdHandle(stream), &mode) == 0)
        return std::nullopt;
    return mode;
}

// A console, as opposed to a file or a pipe, that reads the escape
// sequences of the progress line: consoles of Windows 10 on do, once asked
// to (prepareStandardStreams).
bool isConsole(DWORD stream) {
    const auto mode = consoleMode(stream);
    return mode && (*mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void readEscapeSequences(DWORD stream) {
    if (const auto mode = consoleMode(stream))
        ::SetConsoleMode(::GetStdHandle(stream), *mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

} // namespace

void prepareStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
    readEscapeSequences(STD_OUTPUT_HANDLE);
    readEscapeSequences(STD_ERROR_HANDLE);
}

bool standardOutputIsTerminal() {
    return isConsole(STD_OUTPUT_HANDLE);
}

bool standardErrorIsTerminal() {
    return isConsole(STD_ERROR_HANDLE);
}

std::size_t terminalWidth() {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &screen) != 0) {
        const int width = screen.srWindow.Right - screen.srWindow.Left + 1;
        if (width > 0)
            return static_cast<std::size_t>(width);
    }
    return 80;
}

void writeToStandardError(std::string_view text) {
    const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
    while (!text.empty()) {
        DWORD written = 0;
        if (::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ==
                0 ||
            written == 0)
            return;
        text.remove_prefix(written);
    }
}

unsigned processorsToRunOn() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) != 0 && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    return std::thread::hardware_concurrency();
}

} // namespace kvarnol::cli
