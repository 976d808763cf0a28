#pragma once

#include <string>
#include <string_view>

namespace kvarnol::maps {

bool isValidUtf8(std::string_view text);

// Windows-1252 text as UTF-8. The five bytes that code page leaves
// undefined become U+FFFD.
std::string utf8FromCp1252(std::string_view text);

} // namespace kvarnol::maps
