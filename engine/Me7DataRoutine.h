#pragma once

#include "engine/ByteRange.h"
#include "engine/Me7Image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kvarnol::me7 {

// What the routine that checks the calibration data says of it, read off
// its code: the ranges it reads, in its order, and where it reads the
// stored value of each check it makes. The routine is a state machine: each
// state's block of code tests a state variable, does one step and sets the
// next state. A range's block reads the range in chunks and, at its end,
// names the next state: the block that compares the CRC so far with its
// stored value, or the next range's block, whose CRC then goes on from this
// one's. docs/ME7-CHECKSUMS.md tells the forms of code it is read from.
struct DataRoutine {
    // A short stretch whose CRC starts the ranges' CRCs. Where the routine
    // has one, each range's CRC goes on from the CRC before it; otherwise
    // each starts afresh.
    std::optional<ByteRange> preBlock;
    std::vector<ByteRange> ranges;
    // Per range, the 0-based offset of its stored CRC; nothing where the
    // routine compares none after it.
    std::vector<std::optional<std::int64_t>> crcPlaces;
    // The 0-based offset of the byte sum over all ranges, stored with its
    // complement; nothing where the routine keeps none.
    std::optional<std::int64_t> sumPlace;
};

// The routine as the image's code holds it, or nothing where no routine of
// at least two ranges is found.
std::optional<DataRoutine> readDataRoutine(const Me7Image& image);

} // namespace kvarnol::me7
