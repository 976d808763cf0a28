#pragma once

#include "engine/KernelSets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

// Where a scan must look closely: a lead byte followed by a follower. Every
// lead is a follower too.
class LeadPairs {
public:
    void clear();
    void addLead(std::uint8_t byte);
    void addFollower(std::uint8_t byte);

    bool isLead(std::uint8_t byte) const { return leads_.contains(byte); }
    bool isFollower(std::uint8_t byte) const { return followers_.contains(byte); }
    bool empty() const { return leads_.empty(); }
    // The sets as the vector kernels take them; none when they do not fit.
    const std::optional<KernelSets>& kernelSets() const { return kernelSets_; }

private:
    void prepareKernelSets();

    ByteSet leads_;
    ByteSet followers_;
    std::optional<KernelSets> kernelSets_;
};

// The offset of the first place in `bytes` where a lead is followed by a
// follower (or is the last byte, since the byte after it is not known
// yet), or bytes.size() when there is none. Compares the widest vector
// register of bytes at a time that the processor has (SSE2, AVX2 or
// AVX-512 on x86-64; Kernels.h tells another way to take), for up to four
// leads and four other followers; byte by byte otherwise.
std::size_t findLeadPair(std::span<const std::uint8_t> bytes, const LeadPairs& pairs);

// Each way findLeadPair can go on this processor, the plain one first, so
// that the tests check every one of them.
struct LeadPairSearch {
    std::string_view name;
    std::size_t (*find)(std::span<const std::uint8_t> bytes, const LeadPairs& pairs);
};
std::vector<LeadPairSearch> leadPairSearchesOfThisProcessor();

} // namespace kvarnol
