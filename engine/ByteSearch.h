#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kvarnol {

// A set of byte values.
class ByteSet {
public:
    void add(std::uint8_t byte);
    bool contains(std::uint8_t byte) const { return contains_[byte]; }
    bool empty() const { return count_ == 0; }
    std::span<const std::uint8_t> members() const { return {members_.data(), count_}; }

private:
    std::array<bool, 256> contains_{};
    std::array<std::uint8_t, 256> members_{};
    std::size_t count_ = 0;
};

// Where a scan must look closely: a byte of `leads` followed by a byte of
// `follows`. The last byte of the bytes given counts when it is a lead,
// since the byte after it is not known yet.
struct LeadPairs {
    ByteSet leads;
    ByteSet follows;
};

// The offset of the first place in `bytes` where a lead is followed by a
// follower (or is the last byte), or bytes.size() when there is none.
// Compares a vector register of bytes at a time where the processor has
// them (SSE2 on x86-64).
std::size_t findLeadPair(std::span<const std::uint8_t> bytes, const LeadPairs& pairs);

// The two ways findLeadPair can go, each on its own, so that both are tested
// on every processor. findLeadPairVector is the plain way where there are
// no vector registers to use.
std::size_t findLeadPairPlain(std::span<const std::uint8_t> bytes, const LeadPairs& pairs);
std::size_t findLeadPairVector(std::span<const std::uint8_t> bytes, const LeadPairs& pairs);

} // namespace kvarnol
