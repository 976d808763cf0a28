#include "Me7ImageBuilder.h"

#include <algorithm>
#include <iterator>
#include <random>

namespace me7test {

namespace {

constexpr std::uint32_t flashBase = 0x800000;
constexpr std::int64_t blockSize = 16 * 1024;
constexpr std::int64_t pageSize = 8 * 1024;

std::uint32_t address(std::int64_t offset) {
    return flashBase + static_cast<std::uint32_t>(offset);
}

std::uint32_t word(std::span<const std::uint8_t> bytes, std::int64_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

void fillWithRandomBytes(std::span<std::uint8_t> bytes) {
    std::mt19937 random(20240607);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
}

// A table of ranges: the first and last address of each.
void writeRanges(std::span<std::uint8_t> image, std::int64_t at, const std::vector<Range>& ranges) {
    for (const Range& range : ranges) {
        writeDoubleWord(image, at, address(range.first));
        writeDoubleWord(image, at + 4, address(range.last));
        at += 8;
    }
}

// The routine that checks the data ranges loads each range's first
// address into r8:r9 and its last into r4:r5, with other instructions
// between (here "nop" words, 0xCC 0x00).
void writeRangesInCode(std::span<std::uint8_t> image, std::int64_t at,
                       const std::vector<Range>& ranges) {
    const auto load = [&](int reg, std::uint32_t value) {
        const std::uint8_t bytes[] = {0xE6,
                                      static_cast<std::uint8_t>(0xF0 + reg),
                                      static_cast<std::uint8_t>(value),
                                      static_cast<std::uint8_t>(value >> 8),
                                      0xE6,
                                      static_cast<std::uint8_t>(0xF1 + reg),
                                      static_cast<std::uint8_t>(value >> 16),
                                      static_cast<std::uint8_t>(value >> 24)};
        std::copy(std::begin(bytes), std::end(bytes), image.begin() + at);
        at += 8;
    };
    const auto nops = [&](int count) {
        for (int i = 0; i < count; ++i, at += 2) {
            image[at] = 0xCC;
            image[at + 1] = 0x00;
        }
    };
    for (const Range& range : ranges) {
        load(8, address(range.first));
        nops(12);
        load(4, address(range.last));
        nops(20);
    }
}

void writeWithComplement(std::span<std::uint8_t> image, std::int64_t at, std::uint32_t value) {
    writeDoubleWord(image, at, value);
    writeDoubleWord(image, at + 4, ~value);
}

void writeCrcTable(std::span<std::uint8_t> image, std::int64_t at) {
    for (std::uint32_t entry = 0; entry < 256; ++entry) {
        std::uint32_t value = entry;
        for (int bit = 0; bit < 8; ++bit)
            value = (value >> 1) ^ ((value & 1) ? 0xEDB88320 : 0);
        writeDoubleWord(image, at + entry * 4, value);
    }
}

void writeTables(std::span<std::uint8_t> image, const Me7Layout& layout,
                 const Me7ImageOptions& options) {
    writeDoubleWord(image, layout.romsys + 0x10, address(layout.paramSumAt));
    writeDoubleWord(image, layout.romsys + 0x30, address(layout.paramPage.first));
    writeDoubleWord(image, layout.romsys + 0x34, address(layout.paramPage.last - 1));
    writeDoubleWord(image, layout.programEndField, address(layout.size - 1));
    writeRanges(image, layout.programTableAt, layout.programRanges);
    if (options.dataRangesInCode)
        writeRangesInCode(image, layout.dataTableAt, layout.dataRanges);
    else
        writeRanges(image, layout.dataTableAt, layout.dataRanges);
    if (options.dataCrcs)
        writeCrcTable(image, layout.crcTableAt);
    // A sum kept with its complement adds the same to every sum over it,
    // whatever its value: the pairs are written before the sums over them.
    for (std::size_t entry = 0; entry < layout.multipointBlocks.size(); ++entry) {
        const std::int64_t at = layout.multipointTableAt + static_cast<std::int64_t>(entry) * 16;
        writeRanges(image, at, {layout.multipointBlocks[entry]});
        writeWithComplement(image, at + 8, 0);
    }
    writeWithComplement(image, layout.programSumAt, 0);
}

void writeDataChecksums(std::span<std::uint8_t> image, const Me7Layout& layout,
                        const Me7ImageOptions& options) {
    std::uint32_t sum = 0;
    for (std::size_t range = 0; range < layout.dataRanges.size(); ++range) {
        if (options.dataCrcs)
            writeDoubleWord(image, layout.dataCrcAt[range], crc32(image, layout.dataRanges[range]));
        sum += byteSum(image, layout.dataRanges[range]);
    }
    if (options.dataSum)
        writeWithComplement(image, layout.dataSumAt, sum);
}

void writeBootSums(std::span<std::uint8_t> image, const Me7Layout& layout) {
    const auto firstPlusLast = [&](Range range) {
        return word(image, range.first) + word(image, range.last - 1);
    };
    writeDoubleWord(image, layout.paramSumAt, firstPlusLast(layout.paramPage));
    writeDoubleWord(image, layout.romsys + 0x38, firstPlusLast(layout.startupSection));
    std::uint32_t pages = 0;
    for (std::int64_t page = 0; page < layout.size; page += pageSize)
        if (page < layout.paramPage.first || page > layout.paramPage.last)
            pages += firstPlusLast({page, page + pageSize - 1});
    writeDoubleWord(image, layout.romsys + 0x3C, pages);
}

void writeProgramSum(std::span<std::uint8_t> image, const Me7Layout& layout) {
    std::uint32_t sum = 0;
    for (const Range& range : layout.programRanges)
        sum += wordSum(image, range);
    writeWithComplement(image, layout.programSumAt, sum);
}

void writeMultipointSums(std::span<std::uint8_t> image, const Me7Layout& layout) {
    std::vector<std::uint32_t> sums;
    for (const Range& block : layout.multipointBlocks)
        sums.push_back(wordSum(image, block));
    for (std::size_t entry = 0; entry < sums.size(); ++entry)
        writeWithComplement(image,
                            layout.multipointTableAt + static_cast<std::int64_t>(entry) * 16 + 8,
                            sums[entry]);
}

} // namespace

Me7Layout me7Layout(const Me7ImageOptions& options) {
    Me7Layout layout;
    layout.size = options.flashSize;
    for (std::int64_t block = 0; block < layout.size; block += blockSize)
        layout.multipointBlocks.push_back({block, block + blockSize - 1});
    layout.programRanges = {{0x0, 0xFBFF}, {0x20000, layout.size - 1}};
    layout.programSumAt = layout.size - 0x20;
    layout.dataSumAt = layout.size / 2 + 0xFF04;
    return layout;
}

// The sums are written in the order in which they depend on each other:
// each covers only sums written before it (the parameter page's sum lies in
// a data range, the data's in the program) or pairs of a sum and its
// complement.
std::vector<std::uint8_t> buildMe7Image(const Me7ImageOptions& options) {
    const Me7Layout layout = me7Layout(options);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(layout.size));
    fillWithRandomBytes(image);
    writeTables(image, layout, options);
    writeBootSums(image, layout);
    writeDataChecksums(image, layout, options);
    writeProgramSum(image, layout);
    writeMultipointSums(image, layout);
    return image;
}

std::vector<std::uint8_t> padded(std::vector<std::uint8_t> image, std::int64_t size) {
    image.resize(static_cast<std::size_t>(size), 0xFF);
    return image;
}

std::uint32_t wordSum(std::span<const std::uint8_t> bytes, Range range) {
    std::uint32_t sum = 0;
    for (std::int64_t at = range.first; at < range.last; at += 2)
        sum += word(bytes, at);
    return sum;
}

std::uint32_t byteSum(std::span<const std::uint8_t> bytes, Range range) {
    std::uint32_t sum = 0;
    for (std::int64_t at = range.first; at <= range.last; ++at)
        sum += bytes[at];
    return sum;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes, Range range) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::int64_t at = range.first; at <= range.last; ++at) {
        crc ^= bytes[at];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320 : 0);
    }
    return ~crc;
}

std::uint32_t readDoubleWord(std::span<const std::uint8_t> bytes, std::int64_t at) {
    return word(bytes, at) | word(bytes, at + 2) << 16;
}

void writeDoubleWord(std::span<std::uint8_t> bytes, std::int64_t at, std::uint32_t value) {
    for (int byte = 0; byte < 4; ++byte)
        bytes[at + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
}

} // namespace me7test
