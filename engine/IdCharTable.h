#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kvarnol {

struct IdCharEntry {
    std::string_view HexText;
    char Character;
};

// The bytes an identification keeps, and the character each one gives.
// Note "40" gives "_", not "@"; "_" (5F) and ")" (29) are not kept, and "l"
// is the only lower-case letter that is.
inline constexpr std::array<IdCharEntry, 44> IdCharTable{{
    {"20", ' '}, {"30", '0'}, {"31", '1'}, {"32", '2'}, {"33", '3'}, {"34", '4'}, {"35", '5'},
    {"36", '6'}, {"37", '7'}, {"38", '8'}, {"39", '9'}, {"28", '('}, {"2E", '.'}, {"2D", '-'},
    {"40", '_'}, {"41", 'A'}, {"42", 'B'}, {"43", 'C'}, {"44", 'D'}, {"45", 'E'}, {"46", 'F'},
    {"47", 'G'}, {"48", 'H'}, {"49", 'I'}, {"4A", 'J'}, {"4B", 'K'}, {"4C", 'L'}, {"4D", 'M'},
    {"4E", 'N'}, {"4F", 'O'}, {"50", 'P'}, {"51", 'Q'}, {"52", 'R'}, {"53", 'S'}, {"54", 'T'},
    {"55", 'U'}, {"56", 'V'}, {"57", 'W'}, {"58", 'X'}, {"59", 'Y'}, {"5A", 'Z'}, {"2F", '/'},
    {"2C", ','}, {"6C", 'l'},
}};

// The identification text of a window: the character of every byte that
// IdCharTable lists, in file order; other bytes give nothing.
std::string identificationText(std::span<const std::uint8_t> window);

// Whether `byte` gives a character of an identification text.
bool givesIdentificationCharacter(std::uint8_t byte);

} // namespace kvarnol
