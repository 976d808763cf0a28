#include "engine/IdCharTable.h"

#include <optional>

namespace kvarnol {

namespace {

constexpr std::string_view hexDigits = "0123456789ABCDEF";

constexpr std::optional<std::uint8_t> digitValue(char digit) {
    const auto at = hexDigits.find(digit);
    if (at == std::string_view::npos)
        return std::nullopt;
    return static_cast<std::uint8_t>(at);
}

// IdCharTable turned around for the scan: the character each byte gives, 0 for none.
constexpr std::array<char, 256> characterOfByte = [] {
    std::array<char, 256> characters{};
    for (const IdCharEntry& entry : IdCharTable) {
        const auto high = *digitValue(entry.HexText[0]);
        const auto low = *digitValue(entry.HexText[1]);
        characters[high * 16u + low] = entry.Character;
    }
    return characters;
}();

} // namespace

std::string identificationText(std::span<const std::uint8_t> window) {
    std::string text;
    text.reserve(window.size());
    for (const std::uint8_t byte : window)
        if (const char character = characterOfByte[byte])
            text += character;
    return text;
}

bool givesIdentificationCharacter(std::uint8_t byte) {
    return characterOfByte[byte] != 0;
}

} // namespace kvarnol
