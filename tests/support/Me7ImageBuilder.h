#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Bosch Motronic ME7 flash images for the tests and the benchmarks, laid out
// as docs/ME7-CHECKSUMS.md tells, with every checksum correct. The bytes
// between the structures are random (from a fixed seed). Everything here
// is computed the plain way, independent of the engine, so that the tests
// hold the engine to it.
namespace me7test {

// A stretch of an image: its 0-based first and last byte.
struct Range {
    std::int64_t first;
    std::int64_t last;
};

// Where a built image keeps each structure (0-based offsets). Addresses in
// its tables are the processor's: the offset plus 0x800000.
struct Me7Layout {
    std::int64_t size;
    std::int64_t romsys = 0x8000; // the boot sector's descriptor of its sums
    Range startupSection{0x8000, 0xFFFF};
    Range paramPage{0x10000, 0x1FFFF};
    std::int64_t paramSumAt = 0x1BE18;
    std::int64_t multipointTableAt = 0x1FBE0;
    std::vector<Range> multipointBlocks; // 16 KiB each, the whole flash
    std::int64_t programTableAt = 0x1F702;
    std::vector<Range> programRanges;      // the flash without 0xFC00-0x1FFFF
    std::int64_t programSumAt;             // 0x20 before the flash's end, with its complement
    std::int64_t programEndField = 0x8014; // in the boot descriptor: the flash's last address
    std::int64_t dataTableAt = 0x1679C;    // the table, or the code that loads the ranges
    std::vector<Range> dataRanges{
        {0x10002, 0x13FFE}, {0x14252, 0x17F4E}, {0x18192, 0x1FBDC}, {0x26A00, 0x2FFFC}};
    std::int64_t crcTableAt = 0x1E76A;                                       // the CRC-32 table
    std::vector<std::int64_t> dataCrcAt{0x7A866, 0x7A86C, 0x7A872, 0x7A878}; // one per range
    std::int64_t dataSumAt;                                                  // with its complement
};

struct Me7ImageOptions {
    std::int64_t flashSize = 1024 * 1024; // or 512 KiB
    bool dataCrcs = true;                 // the CRC-32 table and a CRC per data range
    bool dataSum = true;                  // the byte sum over the data ranges
    // The data ranges as the routine that checks them loads them, pairs of
    // "mov Rn, #low; mov Rn+1, #high" (as in ME7.1 images), not as a table.
    bool dataRangesInCode = false;
};

// The layout of an image built with `options`.
Me7Layout me7Layout(const Me7ImageOptions& options = {});

// An image with every structure of the layout and correct checksums.
std::vector<std::uint8_t> buildMe7Image(const Me7ImageOptions& options = {});

// `image` in a file of `size` bytes, the rest erased (0xFF), as a 512 KiB
// flash read into a 1 MiB file.
std::vector<std::uint8_t> padded(std::vector<std::uint8_t> image, std::int64_t size);

// The plain reference computations over one range of `bytes`.
std::uint32_t wordSum(std::span<const std::uint8_t> bytes, Range range);
std::uint32_t byteSum(std::span<const std::uint8_t> bytes, Range range);
std::uint32_t crc32(std::span<const std::uint8_t> bytes, Range range); // bit by bit

std::uint32_t readDoubleWord(std::span<const std::uint8_t> bytes, std::int64_t at);
void writeDoubleWord(std::span<std::uint8_t> bytes, std::int64_t at, std::uint32_t value);

} // namespace me7test
