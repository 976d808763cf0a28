#pragma once

#include <string_view>

namespace kvarnol {

// The status line's texts, each replacing the whole line.
namespace StatusText {
inline constexpr std::string_view Ready = "připraven";
inline constexpr std::string_view ScanningPrefix = "prohledávám soubor: ";
inline constexpr std::string_view Analysing = "analyzuji data";
inline constexpr std::string_view Error = "chyba";
inline constexpr std::string_view Found = "nalzen identifikační řetězec";
inline constexpr std::string_view Done = "hotovo";
} // namespace StatusText

inline constexpr std::string_view SizeSuffix = " bajtů";

} // namespace kvarnol
