// The code forms read here, and the images they were read off, are told in
// docs/ME7-CHECKSUMS.md. MD5 and the modular arithmetic are OpenSSL's
// libcrypto.

#include "engine/Me7Signature.h"

#include "engine/Me7Code.h"

// MD5_Init and its kin are marked deprecated; see md5Of.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bn.h>
#include <openssl/md5.h>

#include <algorithm>
#include <array>
#include <memory>

namespace kvarnol::me7 {

namespace {

// A copy of a block of the flash into memory, as the code prepares it:
// "mov Rk, #length; mov [-R0], Rk" (the length pushed), the block's
// address loaded into a pair of registers, and a far call a few
// instructions on. `at` is the length's instruction.
struct Copy {
    std::int64_t at;
    std::int64_t length;
    std::int64_t from;
    std::uint32_t routine;
};

std::optional<Copy> copyAt(const Me7Image& image, std::int64_t at) {
    if (at < 0 || !image.holds(at, 4))
        return std::nullopt;
    std::int64_t length = 0;
    std::uint32_t reg = 0;
    std::int64_t push = 0;
    if (image.byteAt(at) == 0xE6 && image.byteAt(at + 1) >= 0xF0) {
        reg = image.byteAt(at + 1) & 0x0F;
        length = image.wordAt(at + 2);
        push = at + 4;
    } else if (image.byteAt(at) == 0xE0) {
        reg = image.byteAt(at + 1) & 0x0F;
        length = image.byteAt(at + 1) >> 4;
        push = at + 2;
    } else {
        return std::nullopt;
    }
    constexpr std::uint32_t pushWord = 0x88; // mov [-R0], Rk
    if (length == 0 || !image.holds(push, 2) || image.byteAt(push) != pushWord ||
        image.byteAt(push + 1) != reg << 4)
        return std::nullopt;
    const auto load = pairLoadAt(image, push + 2);
    if (!load)
        return std::nullopt;
    const auto from = offsetOfCodeAddress(load->value);
    const auto routine = farCallAmong(image, push + 10, 8);
    if (!from || !routine)
        return std::nullopt;
    return Copy{at, length, *from, *routine};
}

// The copies close after `copy` in the code, at most `count`.
std::vector<Copy> copiesAfter(const Me7Image& image, const Copy& copy, int count) {
    constexpr std::int64_t farthest = 0x60;
    std::vector<Copy> copies;
    for (std::int64_t at = copy.at + 2;
         at < copy.at + farthest && static_cast<int>(copies.size()) < count; at += 2)
        if (const auto next = copyAt(image, at))
            copies.push_back(*next);
    return copies;
}

// The key is copied right after the signature, by the same routine: the
// modulus, then the exponent that stands right after it.
std::optional<SignatureLayout> keyAfter(const Me7Image& image, const Copy& signature) {
    const auto next = copiesAfter(image, signature, 2);
    if (next.size() != 2)
        return std::nullopt;
    const Copy& modulus = next[0];
    const Copy& exponent = next[1];
    if (modulus.length != SignatureLayout::keySize ||
        exponent.length != SignatureLayout::exponentSize ||
        exponent.from != modulus.from + SignatureLayout::keySize ||
        modulus.routine != signature.routine || exponent.routine != signature.routine)
        return std::nullopt;
    return SignatureLayout{signature.from, modulus.from, exponent.from, {}};
}

// The table of the signed ranges: four first addresses, then four last
// ones, ranges in order in the data window.
std::optional<std::vector<ByteRange>> signedRangesAt(const Me7Image& image, std::int64_t at) {
    constexpr int count = 4;
    if (!image.holds(at, 8 * count))
        return std::nullopt;
    std::vector<ByteRange> ranges;
    for (int i = 0; i < count; ++i) {
        const auto first = offsetOfCodeAddress(image.doubleWordAt(at + 4 * i));
        const auto last = offsetOfCodeAddress(image.doubleWordAt(at + 4 * (count + i)));
        if (!first || !last || *first < 0x10000 || *last > 0x3FFFF || *last < *first ||
            (!ranges.empty() && *first <= ranges.back().lastOffset()))
            return std::nullopt;
        ranges.push_back(ByteRange::fromOffsets(*first, *last));
    }
    return ranges;
}

// Whether the code reads the table at `at` as the processor addresses the
// data: through the data page register DPP1, which the start-up code sets
// to the table's 16 KiB page ("mov DPP1, #page", 0xE6, 0x01, the page),
// with an instruction that takes the table's word in that page as its
// operand ("mov Rn, mem" 0xF2 or "mov Rn, [Rm + #mem]" 0xD4).
bool codeReadsThroughDataPage(const Me7Image& image, std::int64_t at) {
    const std::uint32_t address = flashBase + static_cast<std::uint32_t>(at);
    const auto page = static_cast<std::uint16_t>(address >> 14);
    const auto inPage = static_cast<std::uint16_t>(0x4000 | (address & 0x3FFF));
    constexpr std::uint16_t setDataPage1 = 0x01E6;
    bool pageSet = false;
    bool read = false;
    image.findAnyWord({setDataPage1, inPage, inPage, inPage}, [&](std::int64_t word) {
        if (image.wordAt(word) == setDataPage1 && image.word(word + 2) == page)
            pageSet = true;
        else if (image.wordAt(word) == inPage && word >= 2 &&
                 (image.byteAt(word - 2) == 0xF2 || image.byteAt(word - 2) == 0xD4))
            read = true;
        return pageSet && read;
    });
    return pageSet && read;
}

std::vector<ByteRange> findSignedRanges(const Me7Image& image) {
    for (const std::int64_t high : image.survey().flashHighWords) {
        const std::uint32_t word = image.wordAt(high);
        if (word < 0x81 || word > 0x83)
            continue;
        const auto ranges = signedRangesAt(image, high - 2);
        if (ranges && codeReadsThroughDataPage(image, high - 2))
            return *ranges;
    }
    return {};
}

using Number = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

Number numberAt(const Me7Image& image, std::int64_t at, std::int64_t size) {
    const auto bytes = image.bytes(ByteRange::fromOffsets(at, at + size - 1));
    return {BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr), &BN_free};
}

// MD5 by OpenSSL's own function, not through its providers: fetching the
// digest from a provider sets up their machinery, which costs a process
// more than the check of an image. OpenSSL 3 marks the function deprecated
// in favour of the providers; it computes the same digest.
std::array<std::uint8_t, 16> md5Of(const Me7Image& image, const std::vector<ByteRange>& ranges) {
    MD5_CTX context;
    MD5_Init(&context);
    for (const ByteRange& range : ranges) {
        const auto bytes = image.bytes(range);
        MD5_Update(&context, bytes.data(), bytes.size());
    }
    std::array<std::uint8_t, 16> digest{};
    MD5_Final(digest.data(), &context);
    return digest;
}

// What a signature of `digest` is raised to: 0x00 0x01, 0xFF bytes, 0x00,
// the digest.
std::array<std::uint8_t, SignatureLayout::keySize>
paddedDigest(const std::array<std::uint8_t, 16>& digest) {
    std::array<std::uint8_t, SignatureLayout::keySize> block;
    block.fill(0xFF);
    block[0] = 0x00;
    block[1] = 0x01;
    block[block.size() - digest.size() - 1] = 0x00;
    std::copy(digest.begin(), digest.end(), block.end() - digest.size());
    return block;
}

// `base` raised to `exponent` modulo `modulus`, squaring and multiplying
// bit by bit: the exponent is a small word (3 in the images), for which
// this costs less than the set-up of BN_mod_exp's Montgomery form.
bool raise(BIGNUM* result, const BIGNUM* base, std::uint32_t exponent, const BIGNUM* modulus,
           BN_CTX* context) {
    if (BN_one(result) != 1)
        return false;
    for (int bit = 31; bit >= 0; --bit) {
        if (!BN_is_one(result) && BN_mod_mul(result, result, result, modulus, context) != 1)
            return false;
        if ((exponent >> bit & 1) != 0 && BN_mod_mul(result, result, base, modulus, context) != 1)
            return false;
    }
    return true;
}

bool isUsableKey(const BIGNUM* modulus, std::uint32_t exponent) {
    // The modulus must exceed every padded digest, whose first byte is 0
    // and second 1: at least 1010 bits.
    constexpr int fewestModulusBits = 8 * (SignatureLayout::keySize - 1) + 2;
    return BN_is_odd(modulus) && BN_num_bits(modulus) >= fewestModulusBits && exponent >= 2;
}

// The exponent, a big-endian double word.
std::uint32_t exponentAt(const Me7Image& image, std::int64_t at) {
    return image.byteAt(at) << 24 | image.byteAt(at + 1) << 16 | image.byteAt(at + 2) << 8 |
           image.byteAt(at + 3);
}

} // namespace

std::optional<SignatureLayout> findSignature(const Me7Image& image) {
    for (const std::int64_t high : image.survey().flashHighWords) {
        if (image.wordAt(high) != SignatureLayout::keySize)
            continue;
        const auto signature = copyAt(image, high - 2);
        if (!signature || signature->length != SignatureLayout::keySize)
            continue;
        if (auto layout = keyAfter(image, *signature)) {
            layout->ranges = findSignedRanges(image);
            return layout;
        }
    }
    return std::nullopt;
}

SignatureCheck verifySignature(const Me7Image& image, const SignatureLayout& layout) {
    const bool inFile = image.holds(layout.signatureAt, SignatureLayout::keySize) &&
                        image.holds(layout.modulusAt, SignatureLayout::keySize) &&
                        image.holds(layout.exponentAt, SignatureLayout::exponentSize) &&
                        std::all_of(layout.ranges.begin(), layout.ranges.end(),
                                    [&](const ByteRange& range) { return image.holds(range); });
    if (!inFile)
        return SignatureCheck::OutsideFile;
    const Number signature = numberAt(image, layout.signatureAt, SignatureLayout::keySize);
    const Number modulus = numberAt(image, layout.modulusAt, SignatureLayout::keySize);
    const std::uint32_t exponent = exponentAt(image, layout.exponentAt);
    const Number raised(BN_new(), &BN_free);
    const std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> context(BN_CTX_new(), &BN_CTX_free);
    if (!signature || !modulus || !raised || !context)
        return SignatureCheck::DoesNotMatch;
    if (!isUsableKey(modulus.get(), exponent))
        return SignatureCheck::UnusableKey;
    const auto digest = md5Of(image, layout.ranges);
    std::array<std::uint8_t, SignatureLayout::keySize> block{};
    if (!raise(raised.get(), signature.get(), exponent, modulus.get(), context.get()) ||
        BN_bn2binpad(raised.get(), block.data(), static_cast<int>(block.size())) !=
            static_cast<int>(block.size()))
        return SignatureCheck::DoesNotMatch;
    return block == paddedDigest(digest) ? SignatureCheck::Matches : SignatureCheck::DoesNotMatch;
}

} // namespace kvarnol::me7
