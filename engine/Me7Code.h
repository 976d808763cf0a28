#pragma once

#include "engine/Me7Image.h"

#include <cstdint>
#include <optional>

namespace kvarnol::me7 {

// The few instructions of the unit's processor (of Infineon's C16x family)
// through which an image's code tells where its checks read their ranges
// and keep their values. An instruction is two or four bytes long, at an
// even offset, its first byte telling which; a register is named in an
// instruction as 0xF0 plus its number, R0 to R15.

// The processor's address of the flash's first byte, and of the data window
// where the calibration data and the tables the checks read lie.
inline constexpr std::uint32_t flashBase = 0x800000;

// The offset of a flash address the code names: 0x800000 to 0x8FFFFF, the
// 1 MiB the processor sees the flash at; nothing for any other value.
inline std::optional<std::int64_t> offsetOfCodeAddress(std::uint32_t address) {
    if (address < flashBase || address - flashBase >= Me7Image::largeFlash)
        return std::nullopt;
    return address - flashBase;
}

// The length in bytes of the instruction whose first byte is `opcode`.
constexpr int instructionLength(std::uint8_t opcode) {
    const int low = opcode & 0x0F;
    if (opcode < 0x80) // the arithmetic rows: with a memory operand or an immediate, 4
        return low >= 0x2 && low <= 0x7 ? 4 : (low == 0xA ? 4 : 2);
    if (low == 0xA) // the bit fields, jumps and calls with a 16-bit address
        return 4;
    switch (opcode) {
    case 0x82:
    case 0x84:
    case 0x86:
    case 0x87:
    case 0x92:
    case 0x94:
    case 0x96:
    case 0x97:
    case 0xA2:
    case 0xA4:
    case 0xA5:
    case 0xA6:
    case 0xA7:
    case 0xB2:
    case 0xB4:
    case 0xB5:
    case 0xB6:
    case 0xB7:
    case 0xC2:
    case 0xC4:
    case 0xC5:
    case 0xC6:
    case 0xD2:
    case 0xD4:
    case 0xD5:
    case 0xD6:
    case 0xD7:
    case 0xE2:
    case 0xE4:
    case 0xE6:
    case 0xE7:
    case 0xF2:
    case 0xF3:
    case 0xF4:
    case 0xF6:
    case 0xF7:
        return 4;
    default:
        return 2;
    }
}

// "mov Rn, #low; mov Rn+1, #high" (0xE6, 0xF0 + n, the word; 0xE6,
// 0xF1 + n, the word): a double word loaded into a pair of registers, as
// the code loads an address of the flash, eight bytes from `at`.
struct PairLoad {
    int reg; // n, the register of the low word
    std::uint32_t value;
};

inline std::optional<PairLoad> pairLoadAt(const Me7Image& image, std::int64_t at) {
    constexpr std::uint32_t moveWordImmediate = 0xE6;
    if (!image.holds(at, 8) || at % 2 != 0 || image.byteAt(at) != moveWordImmediate ||
        image.byteAt(at + 4) != moveWordImmediate)
        return std::nullopt;
    const std::uint32_t low = image.byteAt(at + 1);
    const std::uint32_t high = image.byteAt(at + 5);
    if ((low & 0xF0) != 0xF0 || high != low + 1)
        return std::nullopt;
    return PairLoad{static_cast<int>(low & 0x0F), image.wordAt(at + 2) | image.wordAt(at + 6)
                                                                             << 16};
}

// "calls segment, address" (0xDA): a call of a routine anywhere in the
// flash; its target as the processor's address.
inline std::optional<std::uint32_t> farCallAt(const Me7Image& image, std::int64_t at) {
    constexpr std::uint32_t callSegment = 0xDA;
    if (!image.holds(at, 4) || image.byteAt(at) != callSegment)
        return std::nullopt;
    return image.byteAt(at + 1) << 16 | image.wordAt(at + 2);
}

// The target of the first far call among the `count` instructions from `at`.
inline std::optional<std::uint32_t> farCallAmong(const Me7Image& image, std::int64_t at,
                                                 int count) {
    for (int instruction = 0; instruction < count && image.holds(at, 2); ++instruction) {
        if (const auto target = farCallAt(image, at))
            return target;
        at += instructionLength(static_cast<std::uint8_t>(image.byteAt(at)));
    }
    return std::nullopt;
}

} // namespace kvarnol::me7
