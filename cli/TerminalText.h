#pragma once

#include <string>
#include <string_view>

namespace kvarnol::cli {

// A file name as it may be shown on a terminal. A name with a control
// character in it (an escape sequence, a bell, a line break), or with bytes
// that are no UTF-8, could recolour, retitle or clear the terminal, or pass
// for another name: it is shown quoted the way ls shows it, each such
// character written as an escape, 'a'$'\033''[2Jb'. Any other name is
// shown as it is.
std::string nameForTerminal(std::string_view name);

} // namespace kvarnol::cli
