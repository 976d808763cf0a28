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
    // The routine that checks the data: its states' blocks of code, one
    // after another, each range's, then each stored value's.
    std::int64_t dataRoutineAt = 0x7AB00;
    std::vector<Range> dataRanges{
        {0x10002, 0x13FFE}, {0x14252, 0x17F4E}, {0x18192, 0x1FBDC}, {0x26A00, 0x2FFFC}};
    std::vector<std::int64_t> dataCrcAt; // per range, -1 where none is stored
    std::int64_t dataSumAt;              // with its complement
    Range preBlock{0x183E9, 0x183F2};    // where the CRCs are chained
    // The RSA signature over the MD5 of the data ranges: the code that
    // copies the signature and the key, the key (the exponent after the
    // modulus), the table of the signed ranges and the code that reads it
    // through the data page register DPP1, which the start-up code sets.
    std::int64_t keyCopiesAt = 0x7B400;
    std::int64_t signatureAt = 0x7B800;
    std::int64_t signedRangesTableAt = 0x16B2A;
    std::int64_t modulusAt = 0x16B4E;
    std::int64_t exponentAt = 0x16BCE;
    std::int64_t dataPageSetAt = 0x7B300;
    std::int64_t signedRangesReadAt = 0x7B310;
};

struct Me7ImageOptions {
    std::int64_t flashSize = 1024 * 1024; // or 512 KiB
    bool dataCrcs = true;                 // a CRC per data range
    bool dataSum = true;                  // the byte sum over the data ranges
    // Each CRC going on from the one before, from a pre-block's, and the
    // third range's CRC not stored, as ME7.1.1 images keep them.
    bool chainedCrcs = false;
    // The ranges' first bytes added to the chunk's offset and their ends
    // told as what is left after the chunk, as 512 KiB ME7.1 images load
    // them, instead of each address loaded whole.
    bool rangesAddedToChunks = false;
    bool signature = false; // an RSA signature over the MD5 of the data ranges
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
// The CRC of `range` going on from `previous`, the CRC of the bytes before.
std::uint32_t crc32(std::uint32_t previous, std::span<const std::uint8_t> bytes, Range range);

// The modulus and private exponent of the key that built images are signed
// with (the public exponent is 3), as big-endian bytes.
extern const std::uint8_t signingModulus[128];

std::uint32_t readDoubleWord(std::span<const std::uint8_t> bytes, std::int64_t at);
void writeDoubleWord(std::span<std::uint8_t> bytes, std::int64_t at, std::uint32_t value);

} // namespace me7test
