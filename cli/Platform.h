#pragma once

#include <cstddef>
#include <string_view>

// What kvarnol-id asks of the operating system beyond its files (which
// come through engine/FileLayer.h): its standard streams, the terminal and
// the processors, by POSIX calls (PlatformPosix.cpp) or by Windows' own
// (PlatformWindows.cpp).
namespace kvarnol::cli {

// Makes the standard streams carry the program's bytes as they are: no
// "\r" added before each "\n" where the system would, and UTF-8 on a
// console that shows another code page. Called first thing in main().
void prepareStandardStreams();

bool standardOutputIsTerminal();
bool standardErrorIsTerminal();

// The width in characters of the terminal that standard error shows on;
// 80 where it does not tell.
std::size_t terminalWidth();

// Writes `text` to standard error at once, past the C++ streams; a failure
// is left untold.
void writeToStandardError(std::string_view text);

// The processors this process may run on: those of its affinity, which a
// container, `taskset` or `start /affinity` may make fewer than the
// machine's.
unsigned processorsToRunOn();

} // namespace kvarnol::cli
