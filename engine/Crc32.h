#pragma once

#include <cstdint>
#include <span>

namespace kvarnol {

// The standard CRC-32 (polynomial 0x04C11DB7 bit-reversed, 0xEDB88320;
// initial value and final exclusive-or 0xFFFFFFFF), as zip and Ethernet
// use it. Computed by libdeflate, which takes the processor's carry-less
// multiplication where it has it.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

// The CRC-32 of bytes that follow those whose CRC-32 is `previous`: the
// CRC of both stretches, as if they were one.
std::uint32_t crc32(std::uint32_t previous, std::span<const std::uint8_t> bytes);

} // namespace kvarnol
