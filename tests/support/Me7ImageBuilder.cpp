#include "Me7ImageBuilder.h"

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <random>

namespace me7test {

// A key made for the tests alone, of two random primes of 512 bits.
const std::uint8_t signingModulus[128] = {
    0xbd, 0x8d, 0x29, 0xec, 0xb7, 0x28, 0x36, 0xe2, 0x43, 0xa0, 0x5c, 0x33, 0x9f, 0x44, 0x4f, 0xff,
    0x4b, 0x80, 0xcf, 0x78, 0xaf, 0xbd, 0x2f, 0x6e, 0x9b, 0x63, 0xfb, 0x8d, 0xea, 0xd1, 0x4f, 0x62,
    0xb9, 0xb3, 0x01, 0x7c, 0x04, 0x9f, 0xb9, 0xdb, 0xdf, 0xb7, 0x90, 0xdc, 0x33, 0x87, 0x9d, 0x99,
    0x51, 0x90, 0x1e, 0x76, 0x56, 0xa9, 0x06, 0x20, 0xdc, 0x5e, 0xd0, 0xb3, 0x51, 0x9b, 0xf6, 0x9e,
    0xb1, 0x1d, 0x91, 0x3b, 0xef, 0x06, 0x6c, 0x89, 0x97, 0xd8, 0x16, 0x7b, 0xee, 0x97, 0x33, 0xdd,
    0x6f, 0x8f, 0x8b, 0x9a, 0x84, 0x7e, 0x7b, 0x3b, 0xfe, 0x79, 0xbc, 0x03, 0xfa, 0x30, 0x8c, 0x5c,
    0x0f, 0x99, 0x83, 0xbc, 0x82, 0xd8, 0xbe, 0x0e, 0x4d, 0x22, 0x12, 0x7d, 0xab, 0xf6, 0x64, 0xcc,
    0xd2, 0xf8, 0x71, 0xed, 0x98, 0x78, 0xa1, 0x7e, 0x70, 0xdc, 0x9e, 0x78, 0xe1, 0x96, 0xa4, 0xf3,
};

namespace {

const std::uint8_t signingExponent[128] = {
    0x7e, 0x5e, 0x1b, 0xf3, 0x24, 0xc5, 0x79, 0xec, 0x2d, 0x15, 0x92, 0xcd, 0x14, 0xd8, 0x35, 0x54,
    0xdd, 0x00, 0x8a, 0x50, 0x75, 0x28, 0xca, 0x49, 0xbc, 0xed, 0x52, 0x5e, 0x9c, 0x8b, 0x8a, 0x41,
    0xd1, 0x22, 0x00, 0xfd, 0x58, 0x6a, 0x7b, 0xe7, 0xea, 0x7a, 0x60, 0x92, 0xcd, 0x05, 0x13, 0xbb,
    0x8b, 0xb5, 0x69, 0xa4, 0x39, 0xc6, 0x04, 0x15, 0xe8, 0x3f, 0x35, 0xcc, 0xe1, 0x12, 0xa4, 0x68,
    0xa5, 0x34, 0x5a, 0xba, 0x2f, 0x81, 0x6a, 0x68, 0xd5, 0xff, 0x25, 0xdb, 0x5c, 0xf1, 0x2b, 0xb4,
    0x2f, 0x6a, 0xf3, 0xae, 0xaa, 0xbf, 0xc9, 0x4e, 0xfa, 0xb3, 0x85, 0x42, 0x0a, 0x53, 0x1b, 0x59,
    0xf1, 0x3c, 0x84, 0x48, 0x8e, 0xb1, 0x97, 0xa5, 0x2d, 0xd3, 0xa2, 0x70, 0xa2, 0x45, 0xdc, 0x3d,
    0xe2, 0xf3, 0x1a, 0xda, 0x26, 0xe6, 0xed, 0x9a, 0x2c, 0xca, 0xc3, 0x70, 0xc1, 0x2f, 0xfb, 0xdb,
};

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

void writeWithComplement(std::span<std::uint8_t> image, std::int64_t at, std::uint32_t value) {
    writeDoubleWord(image, at, value);
    writeDoubleWord(image, at + 4, ~value);
}

// Instructions of the unit's processor (of the C16x family), written one
// after another from `at`.
class Code {
public:
    Code(std::span<std::uint8_t> image, std::int64_t at) : image_(image), at_(at) {}

    std::int64_t at() const { return at_; }

    void bytes(std::initializer_list<std::uint32_t> values) {
        for (const std::uint32_t value : values)
            image_[at_++] = static_cast<std::uint8_t>(value);
    }
    void word(std::uint32_t value) { bytes({value & 0xFF, value >> 8 & 0xFF}); }

    // "mov Rn, #low; mov Rn+1, #high"
    void loadPair(int reg, std::uint32_t value) {
        bytes({0xE6, 0xF0u + reg});
        word(value & 0xFFFF);
        bytes({0xE6, 0xF1u + reg});
        word(value >> 16);
    }
    void nops(int count) {
        for (int i = 0; i < count; ++i)
            bytes({0xCC, 0x00});
    }
    // "calls segment, address"
    void farCall(std::uint32_t target) {
        bytes({0xDA, target >> 16 & 0xFF});
        word(target & 0xFFFF);
    }
    // "movb RL4, variable; cmpb RL4, #state", then a jump past the block
    void testState(std::uint32_t variable, std::uint32_t state) {
        bytes({0xF3, 0xF8});
        word(variable);
        bytes({0x47, 0xF8, state, 0x00, 0xEA, 0x30, 0x00, 0x00});
    }
    // "movb RL4, #state; movb variable, RL4", then a jump back
    void setState(std::uint32_t variable, std::uint32_t state) {
        bytes({0xE7, 0xF8, state, 0x00, 0xF7, 0xF8});
        word(variable);
        bytes({0xEA, 0x00, 0x00, 0x00});
    }

private:
    std::span<std::uint8_t> image_;
    std::int64_t at_;
};

constexpr std::uint32_t stateVariable = 0xF97C;
constexpr std::uint32_t readDoubleWordRoutine = 0x007D62;
constexpr std::uint32_t chunkRoutine = 0x89C8F8;

// The block of one range: its first and last byte, read in chunks; at its
// end, the next state.
void writeRangeBlock(Code& code, const Range& range, std::uint32_t state, std::uint32_t next,
                     const Me7ImageOptions& options) {
    code.testState(stateVariable, state);
    if (options.rangesAddedToChunks) {
        // "add R8, #low; addc R9, #high", later "mov R4, R8; mov R5, #end;
        // sub R5, R4": what is left of the range after the chunk at R8.
        code.bytes({0x06, 0xF8});
        code.word(address(range.first) & 0xFFFF);
        code.bytes({0x16, 0xF9});
        code.word(address(range.first) >> 16);
        code.nops(6);
        code.bytes({0xF0, 0x48, 0xE6, 0xF5});
        code.word(address(range.last + 1) & 0xFFFF);
        code.bytes({0x20, 0x54});
    } else {
        code.loadPair(8, address(range.first));
        code.nops(12);
        code.loadPair(4, address(range.last));
    }
    code.nops(4);
    code.setState(stateVariable, next);
    code.bytes({0xF0, 0xC8, 0xF0, 0xD9});
    code.farCall(chunkRoutine);
    code.nops(8);
}

// The block that reads a stored value, after a CRC's bits are inverted or
// as the sum is.
void writeCompareBlock(Code& code, std::int64_t storedAt, bool crc, std::uint32_t state,
                       std::uint32_t next) {
    code.testState(stateVariable, state);
    if (crc)
        code.loadPair(4, 0xFFFFFFFF);
    code.nops(4);
    code.loadPair(4, address(storedAt));
    code.farCall(readDoubleWordRoutine);
    code.nops(6);
    code.setState(stateVariable, next);
    code.nops(4);
}

// The state machine that checks the data, the states numbered as real
// images number them: 0x11 the first range, 0x22 its CRC's comparison,
// 0x33 the second range and so on; the sum's comparison last.
void writeDataRoutine(std::span<std::uint8_t> image, const Me7Layout& layout,
                      const Me7ImageOptions& options) {
    Code code(image, layout.dataRoutineAt);
    const auto rangeState = [](std::size_t range) {
        return static_cast<std::uint32_t>(0x11 * (2 * range + 1));
    };
    const auto compareState = [](std::size_t range) {
        return static_cast<std::uint32_t>(0x22 * (range + 1));
    };
    const std::size_t count = layout.dataRanges.size();
    const std::uint32_t sumState = 0xEE;
    const auto afterRange = [&](std::size_t range) {
        if (layout.dataCrcAt[range] >= 0)
            return compareState(range);
        return range + 1 < count ? rangeState(range + 1) : sumState;
    };
    for (std::size_t range = 0; range < count; ++range)
        writeRangeBlock(code, layout.dataRanges[range], rangeState(range), afterRange(range),
                        options);
    for (std::size_t range = 0; range < count; ++range)
        if (layout.dataCrcAt[range] >= 0)
            writeCompareBlock(code, layout.dataCrcAt[range], true, compareState(range),
                              range + 1 < count ? rangeState(range + 1) : sumState);
    if (options.dataSum)
        writeCompareBlock(code, layout.dataSumAt, false, sumState, 0xFF);
    if (options.chainedCrcs) {
        // The first state: the pre-block's CRC, "mov R12, #low; mov R13,
        // #high; mov R14, #length", then the first range's state.
        code.testState(stateVariable, 0x00);
        code.loadPair(12, address(layout.preBlock.first));
        code.bytes({0xE0, 0x0Eu | static_cast<std::uint32_t>(
                                      (layout.preBlock.last - layout.preBlock.first + 1) << 4)});
        code.farCall(chunkRoutine);
        code.setState(stateVariable, rangeState(0));
    }
}

// The copies of the signature, the modulus and the exponent into memory:
// "mov R4, #length; mov [-R0], R4", the block's address, "calls".
void writeKeyCopies(std::span<std::uint8_t> image, const Me7Layout& layout) {
    constexpr std::uint32_t copyRoutine = 0x8D8DB4;
    Code code(image, layout.keyCopiesAt);
    const auto copy = [&](std::int64_t from, std::uint32_t length) {
        if (length < 16)
            code.bytes({0xE0, length << 4 | 4});
        else {
            code.bytes({0xE6, 0xF4});
            code.word(length);
        }
        code.bytes({0x88, 0x40});
        code.loadPair(4, address(from));
        code.bytes({0x88, 0x50, 0x88, 0x40});
        code.farCall(copyRoutine);
        code.bytes({0x08, 0x06});
    };
    copy(layout.signatureAt, 128);
    copy(layout.modulusAt, 128);
    copy(layout.exponentAt, 4);
    // "mov DPP1, #0x205": the data page of 0x814000 to 0x817FFF; "mov R4,
    // mem": the table's first word in it.
    Code page(image, layout.dataPageSetAt);
    page.bytes({0xE6, 0x01, 0x05, 0x02});
    Code read(image, layout.signedRangesReadAt);
    read.bytes({0xF2, 0xF4});
    read.word(0x4000 | (address(layout.signedRangesTableAt) & 0x3FFF));
}

void writeKey(std::span<std::uint8_t> image, const Me7Layout& layout) {
    for (std::size_t i = 0; i < layout.dataRanges.size(); ++i) {
        writeDoubleWord(image, layout.signedRangesTableAt + 4 * static_cast<std::int64_t>(i),
                        address(layout.dataRanges[i].first));
        writeDoubleWord(image, layout.signedRangesTableAt + 16 + 4 * static_cast<std::int64_t>(i),
                        address(layout.dataRanges[i].last));
    }
    std::copy(std::begin(signingModulus), std::end(signingModulus),
              image.begin() + layout.modulusAt);
    const std::uint8_t exponent[] = {0x00, 0x00, 0x00, 0x03};
    std::copy(std::begin(exponent), std::end(exponent), image.begin() + layout.exponentAt);
}

void writeTables(std::span<std::uint8_t> image, const Me7Layout& layout,
                 const Me7ImageOptions& options) {
    writeDoubleWord(image, layout.romsys + 0x10, address(layout.paramSumAt));
    writeDoubleWord(image, layout.romsys + 0x30, address(layout.paramPage.first));
    writeDoubleWord(image, layout.romsys + 0x34, address(layout.paramPage.last - 1));
    writeDoubleWord(image, layout.programEndField, address(layout.size - 1));
    writeRanges(image, layout.programTableAt, layout.programRanges);
    writeDataRoutine(image, layout, options);
    if (options.signature) {
        writeKeyCopies(image, layout);
        writeKey(image, layout);
    }
    // A sum kept with its complement adds the same to every sum over it,
    // whatever its value: the pairs are written before the sums over them.
    for (std::size_t entry = 0; entry < layout.multipointBlocks.size(); ++entry) {
        const std::int64_t at = layout.multipointTableAt + static_cast<std::int64_t>(entry) * 16;
        writeRanges(image, at, {layout.multipointBlocks[entry]});
        writeWithComplement(image, at + 8, 0);
    }
    writeWithComplement(image, layout.programSumAt, 0);
    if (options.dataSum)
        writeWithComplement(image, layout.dataSumAt, 0);
}

void writeDataChecksums(std::span<std::uint8_t> image, const Me7Layout& layout,
                        const Me7ImageOptions& options) {
    std::uint32_t sum = 0;
    std::uint32_t crc = options.chainedCrcs ? crc32(image, layout.preBlock) : 0;
    for (std::size_t range = 0; range < layout.dataRanges.size(); ++range) {
        const Range& bytes = layout.dataRanges[range];
        crc = options.chainedCrcs ? crc32(crc, image, bytes) : crc32(image, bytes);
        if (layout.dataCrcAt[range] >= 0)
            writeDoubleWord(image, layout.dataCrcAt[range], crc);
        sum += byteSum(image, bytes);
    }
    if (options.dataSum)
        writeWithComplement(image, layout.dataSumAt, sum);
}

// The signature: the padded MD5 of the data ranges raised to the private
// exponent, modulo the modulus.
void writeSignature(std::span<std::uint8_t> image, const Me7Layout& layout) {
    std::vector<std::uint8_t> signedBytes;
    for (const Range& range : layout.dataRanges)
        signedBytes.insert(signedBytes.end(), image.begin() + range.first,
                           image.begin() + range.last + 1);
    std::uint8_t block[128];
    std::fill(std::begin(block), std::end(block), 0xFF);
    block[0] = 0x00;
    block[1] = 0x01;
    block[128 - 17] = 0x00;
    unsigned int length = 0;
    EVP_Digest(signedBytes.data(), signedBytes.size(), block + 128 - 16, &length, EVP_md5(),
               nullptr);
    BIGNUM* message = BN_bin2bn(block, 128, nullptr);
    BIGNUM* modulus = BN_bin2bn(signingModulus, 128, nullptr);
    BIGNUM* exponent = BN_bin2bn(signingExponent, 128, nullptr);
    BIGNUM* signature = BN_new();
    BN_CTX* context = BN_CTX_new();
    BN_mod_exp(signature, message, exponent, modulus, context);
    BN_bn2binpad(signature, image.data() + layout.signatureAt, 128);
    BN_CTX_free(context);
    BN_free(signature);
    BN_free(exponent);
    BN_free(modulus);
    BN_free(message);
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
    for (std::size_t range = 0; range < layout.dataRanges.size(); ++range) {
        const bool stored = options.dataCrcs && !(options.chainedCrcs && range == 2);
        layout.dataCrcAt.push_back(stored ? 0x7A866 + 6 * static_cast<std::int64_t>(range) : -1);
    }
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
    if (options.signature)
        writeSignature(image, layout);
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
    return crc32(0, bytes, range);
}

std::uint32_t crc32(std::uint32_t previous, std::span<const std::uint8_t> bytes, Range range) {
    std::uint32_t crc = ~previous;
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
