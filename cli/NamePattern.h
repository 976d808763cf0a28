#pragma once

#include <string_view>

namespace kvarnol::cli {

// Whether the file name `name` matches the shell pattern `pattern`, ASCII
// letter case ignored, as --include matches: `*` any characters, `?` any
// one, `[...]` one of a set (ranges, classes such as [:digit:], `!` or `^`
// first for none of them), and `\` takes the character after it as it is
// (a pattern that ends in one matches nothing).
// The same rule everywhere: POSIX's fnmatch with FNM_CASEFOLD on a
// name, and on Windows, which has no such call.
bool matchesNamePattern(std::string_view pattern, std::string_view name);

} // namespace kvarnol::cli
