/*
 * Splits a name into UTF-8 characters and decides for each whether a terminal may show it. A first
 * pass looks for a byte that must be escaped; without one the name is returned unchanged.
 * Otherwise a second pass builds the quoted form with the same test, so the two cannot disagree.
 * The test reads the first byte unasked and must be given text that is not empty.
 */
#include "cli/TerminalText.h"

#include <cstdint>
#include <optional>

namespace kvarnol::cli {

namespace {

// The length of the UTF-8 character that begins `text`, if it is a valid
// one and no control character.
std::optional<std::size_t> printableCharacter(std::string_view text) {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    if (lead < 0x20 || lead == 0x7F)
        return std::nullopt;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    // 0xC0 and 0xC1 are left out because they could begin only overlong forms of ASCII, and leads
    // above 0xF4 because they lie past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (text.size() < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    // The bytes 0xE0 0x9F 0xBF decode to 0x7FF, which two bytes can hold, so they are refused.
    const bool overlong =
        (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    const bool control = codePoint >= 0x80 && codePoint <= 0x9F; // C1, as ESC [ on some terminals
    if (overlong || surrogate || control || codePoint > 0x10FFFF)
        return std::nullopt;
    return length;
}

bool needsEscaping(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const auto length = printableCharacter(name.substr(at));
        if (!length)
            return true;
        at += *length;
    }
    return false;
}

// One byte as the shell writes it inside $'...'.
std::string escaped(std::uint8_t byte) {
    switch (byte) {
    case '\a':
        return "\\a";
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\v':
        return "\\v";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    default:
        // Three octal digits, the top two bits first: 0x9B gives 2, 3 and 3, so \233.
        return {'\\', static_cast<char>('0' + (byte >> 6)),
                static_cast<char>('0' + (byte >> 3 & 7)), static_cast<char>('0' + (byte & 7))};
    }
}

} // namespace

std::string nameForTerminal(std::string_view name) {
    if (!needsEscaping(name))
        return std::string(name);
    // Printable runs in single quotes, escapes in $'...', side by side.
    std::string shown;
    enum class Open { None, Quotes, Escapes } open = Open::None;
    const auto switchTo = [&](Open wanted) {
        if (open == wanted)
            return;
        if (open != Open::None)
            shown += '\'';
        shown += wanted == Open::Quotes ? "'" : "$'";
        open = wanted;
    };
    for (std::size_t at = 0; at < name.size();) {
        if (const auto length = printableCharacter(name.substr(at))) {
            switchTo(Open::Quotes);
            const std::string_view character = name.substr(at, *length);
            // No single quote can stand inside single quotes, so the run is closed, an escaped
            // quote added and the run reopened: a'b before a line break becomes 'a'\''b'$'\n'.
            shown += character == "'" ? "'\\''" : std::string(character);
            at += *length;
        } else {
            switchTo(Open::Escapes);
            shown += escaped(static_cast<std::uint8_t>(name[at]));
            // Going on by one byte escapes each part of a refused character: U+0085, the bytes
            // 0xC2 0x85, becomes \302\205.
            ++at;
        }
    }
    shown += '\'';
    return shown;
}

} // namespace kvarnol::cli
