#include "maps/TextEncoding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace kvarnol::maps {

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; the rest of the page is Latin-1.
constexpr std::array<char32_t, 32> cp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// How many continuation bytes follow a lead byte, or -1 for a byte that
// cannot begin a character.
int continuationCount(std::uint8_t lead) {
    if (lead < 0x80)
        return 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 1;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 2;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 3;
    return -1;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // Definitions are mostly ASCII: 64 bytes at a time where none has
        // its high bit set.
        if (text.size() - at >= 64) {
            std::uint64_t w[8];
            std::memcpy(w, text.data() + at, sizeof w);
            const std::uint64_t any = w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7];
            if ((any & 0x8080808080808080u) == 0) {
                at += 64;
                continue;
            }
        }
        const int following = continuationCount(static_cast<std::uint8_t>(text[at]));
        if (following < 0 || text.size() - at <= static_cast<std::size_t>(following))
            return false;
        for (int i = 1; i <= following; ++i)
            if ((static_cast<std::uint8_t>(text[at + i]) & 0xC0) != 0x80)
                return false;
        at += 1 + following;
    }
    return true;
}

std::string utf8FromCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x80 && byte < 0xA0)
            appendUtf8(out, cp1252High[byte - 0x80]);
        else
            appendUtf8(out, byte);
    }
    return out;
}

} // namespace kvarnol::maps
