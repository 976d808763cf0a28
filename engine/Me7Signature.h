#pragma once

#include "engine/ByteRange.h"
#include "engine/Me7Image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kvarnol::me7 {

// Where an image keeps its RSA signature over the calibration data: read
// off the code that copies the signature, the key's modulus and its
// exponent into memory before it checks them, and the table of the ranges
// whose MD5 is signed (docs/ME7-CHECKSUMS.md).
struct SignatureLayout {
    static constexpr std::int64_t keySize = 128; // the signature's and the modulus' bytes
    static constexpr std::int64_t exponentSize = 4;

    std::int64_t signatureAt; // 0-based offsets, each a big-endian number
    std::int64_t modulusAt;
    std::int64_t exponentAt; // right after the modulus
    // The ranges whose MD5 is signed, in their order; empty where their
    // table is not found.
    std::vector<ByteRange> ranges;
};

// The signature's layout, or nothing where the image's code copies no key.
std::optional<SignatureLayout> findSignature(const Me7Image& image);

enum class SignatureCheck {
    Matches,      // the signature, raised to the exponent modulo the modulus, holds the MD5
    DoesNotMatch, // it holds something else
    UnusableKey,  // the exponent is 0 or 1, or the modulus is even or too small to sign with
    OutsideFile,  // the signature, the key or a range lies past the file's end
};

// The check of a signature whose ranges were found: its value raised to the
// exponent modulo the modulus must be 0x00 0x01, 0xFF up to the last 17
// bytes, 0x00 and the MD5 of the ranges taken in their order.
SignatureCheck verifySignature(const Me7Image& image, const SignatureLayout& layout);

} // namespace kvarnol::me7
