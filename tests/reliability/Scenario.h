#pragma once

#include "ReferenceModel.h"

#include <cstddef>
#include <cstdint>
#include <span>

// How a choice byte picks the operation to run, so that the fuzzer and the
// tests can reach every state the user's choices can leave from plain bytes:
//   bits 0-2  the profile row (taken modulo 5; 4 is "Neznámý typ", empty markers)
//   bit  3    for row 4, the repeat flag it carries from the type chosen
//             before it; rows 0 to 3 have their own
//   bits 4-5  0 the lower panel; 1 the upper panel in unknown-type mode with
//             the drop-down left at that row; 2 the upper panel in normal
//             mode (row 4 there is unknown-type mode: choosing it is); 3 the
//             upper panel in normal mode with no item selected
//   bit  6    whether a not-found report was made before (ErrorShown)
//   bit  7    the file shrinks after it was opened: the next byte tells by
//             how many bytes (1 to 256)
namespace scenario {

inline constexpr std::uint8_t upperUnknownType = 1 << 4;
inline constexpr std::uint8_t upperNormal = 2 << 4;
inline constexpr std::uint8_t upperNoItem = 3 << 4;
inline constexpr std::uint8_t repeat = 1 << 3;
inline constexpr std::uint8_t errorShown = 1 << 6;
inline constexpr std::uint8_t shrinks = 1 << 7;

// Everything after the choice byte (and the shrink byte) is the file.
reference::Setup fromBytes(std::span<const std::uint8_t> input);

// Puts the markers and the window of profile row `row` into `setup`: rows
// 0 to 3 as the drop-downs' types, 4 as "Neznámý typ" (empty markers).
void applyRow(reference::Setup& setup, int row);

} // namespace scenario
