#pragma once

#include "engine/FileLayer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvarnol::cli {

// Where an identification came from, for a technician to check by eye: the
// marker and the bytes on either side of it.
struct Evidence {
    std::int64_t dumpFirst;          // 1-based position of bytes.front()
    std::vector<std::uint8_t> bytes; // the marker and up to N bytes on either side of it
};

// The marker whose first byte is at the 1-based `position` in `file`, which
// has `size` bytes, with `contextBytes` bytes on either side of it, as far
// as the file goes.
Evidence readEvidence(InputFile& file, std::int64_t size, std::int64_t position, int contextBytes);

// The bytes as two-digit lower-case hex numbers, separated by spaces.
std::string hexBytes(const std::vector<std::uint8_t>& bytes);

// The bytes as a hex dump: 16 a line, each line led by the 1-based position
// of its first byte and followed by the bytes as characters ("." for those
// that are no printable ASCII).
std::vector<std::string> hexDumpLines(const Evidence& evidence);

} // namespace kvarnol::cli
