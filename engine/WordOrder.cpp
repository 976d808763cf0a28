/*
 * Tells an image's byte order by a vote: an even offset where an axis seems to begin counts for
 * the order in which it reads so, and the order with more votes wins.
 */
#include "engine/WordOrder.h"

#include <cstddef>

namespace kvarnol {

namespace {

constexpr unsigned fewestValues = 3;
constexpr unsigned mostValues = 32;

unsigned wordAt(std::span<const std::uint8_t> image, std::size_t at, ByteOrder order) {
    const unsigned first = image[at];
    const unsigned second = image[at + 1];
    return order == ByteOrder::littleEndian ? first | second << 8 : first << 8 | second;
}

// Whether a count and as many rising values stand at `at`, `count` given.
bool axisFollows(std::span<const std::uint8_t> image, std::size_t at, unsigned count,
                 ByteOrder order) {
    // The count is checked before the size, so the sum stays small. A count of 3 takes 2 + 6 = 8
    // bytes.
    if (count < fewestValues || count > mostValues || at + 2 + 2 * count > image.size())
        return false;
    unsigned previous = wordAt(image, at + 2, order);
    for (unsigned i = 1; i < count; ++i) {
        const unsigned value = wordAt(image, at + 2 + 2 * i, order);
        if (value <= previous)
            return false;
        previous = value;
    }
    return true;
}

} // namespace

ByteOrder wordOrderOfAxes(std::span<const std::uint8_t> image) {
    std::size_t little = 0;
    std::size_t big = 0;
    // The bytes 03 00 can be a count only in little-endian order, 00 03 only in big-endian; 00 00
    // and two nonzero bytes have no vote.
    for (std::size_t at = 0; at + 1 < image.size(); at += 2) {
        // A count of 3 to 32 has one zero byte, low or high.
        if (image[at + 1] == 0 && image[at] != 0)
            little += axisFollows(image, at, image[at], ByteOrder::littleEndian) ? 1 : 0;
        else if (image[at] == 0 && image[at + 1] != 0)
            big += axisFollows(image, at, image[at + 1], ByteOrder::bigEndian) ? 1 : 0;
    }
    return big > little ? ByteOrder::bigEndian : ByteOrder::littleEndian;
}

} // namespace kvarnol
