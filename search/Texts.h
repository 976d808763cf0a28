#pragma once

#include "engine/FirmwareNumbers.h"
#include "engine/IdentityComparison.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace kvarnol {

// The status line's texts, each replacing the whole line.
namespace StatusText {
inline constexpr std::string_view Ready = "připraven";
inline constexpr std::string_view ScanningPrefix = "prohledávám soubor: ";
inline constexpr std::string_view Analysing = "analyzuji data";
inline constexpr std::string_view Error = "chyba";
// kept as it stands, "nalzen" for "nalezen": the text users know
inline constexpr std::string_view Found = "nalzen identifikační řetězec";
inline constexpr std::string_view Done = "hotovo";
} // namespace StatusText

// "prohledávám soubor: " and the 1-based position of the byte being read.
std::string progressText(std::int64_t position);

// The size label's text: the size in bytes and " bajtů".
std::string sizeText(std::int64_t size);

// The messages of a scan that found nothing: "V souboru " FILE, then the
// middle and the drop-down's text and the panel's ending, or the middle
// for no control unit at all.
namespace NotFoundText {
inline constexpr std::string_view Start = "V souboru ";
inline constexpr std::string_view ForTheType =
    " se nepodařilo najít identifikační řetězec pro řídící jednotku ";
// kept as it stands, "Neznýmý typ" for the item "Neznámý typ": the text users know
inline constexpr std::string_view UpperPanelEnding =
    ". Pokud si nejste jisti typem řídící jednotky, zvolte možnost \"Neznýmý typ\" v "
    "rozbalovacím menu.";
// kept as it stands, "Neznýmý typ" and the double blank after "menu": the text users know
inline constexpr std::string_view LowerPanelEnding =
    ". Pokud si nejste jisti typem řídící jednotky, zvolte možnost \"Neznýmý typ\" v "
    "rozbalovacím menu  prvního souboru.";
inline constexpr std::string_view ForAnyType =
    " se nepodařilo najít identifikační řetězec pro žádnou řídící jednotku.";
} // namespace NotFoundText

// What the window calls each part of a file's identification: the verdict
// names what differs ("SW", "identifikace"), and the strip writes a
// number's caption in front of it ("SW 1037362287"; the component has none).
std::string_view partName(IdentityPart part);
std::string_view numberCaption(const FirmwareNumberField& field);

// The text of the error box: the error's message with a full stop added
// unless it already ends in one.
std::string errorBoxText(const std::exception& error);

} // namespace kvarnol
