#pragma once

// The search of findLeadPair (ByteSearch.h), written once for any width of
// vector register. Each file that includes this header is compiled for one
// kind of register and gives one function, findLeadPairSse2 and so on,
// taking the sets as plain data. The templates here have internal linkage
// on purpose: code compiled for AVX2 must never be shared with code that
// runs on a processor without it.

#include "KernelSets.h"

#include <cstddef>
#include <cstdint>

namespace kvarnol {

namespace {

// `Vector` says how to use one kind of register: its width, how to load
// bytes and compare them with a byte, and the result as one bit per byte.
// A round takes 64 bytes: which of them are leads and which followers, as
// two 64-bit words; a lead is wanted where the bit of the byte after it is
// a follower's. So nothing but a true find leaves the round early.
template <typename Vector, std::size_t leadCount, std::size_t otherCount>
std::size_t findLeadPairWith(const std::uint8_t* data, std::size_t size, const KernelSets& sets) {
    using Register = typename Vector::Register;
    constexpr std::size_t chunks = 64 / Vector::width;

    Register leads[leadCount];
    for (std::size_t i = 0; i < leadCount; ++i)
        leads[i] = Vector::broadcast(sets.leads[i]);
    Register others[otherCount + 1]; // + 1: no array of length 0
    for (std::size_t i = 0; i < otherCount; ++i)
        others[i] = Vector::broadcast(sets.others[i]);

    std::size_t offset = 0;
    for (; offset + 64 < size; offset += 64) {
        std::uint64_t lead = 0;
        std::uint64_t follower = 0;
        for (std::size_t c = 0; c < chunks; ++c) {
            const Register chunk = Vector::load(data + offset + c * Vector::width);
            auto isLead = Vector::equal(chunk, leads[0]);
            for (std::size_t i = 1; i < leadCount; ++i)
                isLead = Vector::either(isLead, Vector::equal(chunk, leads[i]));
            lead |= Vector::bits(isLead) << (c * Vector::width);
            if constexpr (otherCount > 0) {
                auto isOther = Vector::equal(chunk, others[0]);
                for (std::size_t i = 1; i < otherCount; ++i)
                    isOther = Vector::either(isOther, Vector::equal(chunk, others[i]));
                follower |= Vector::bits(isOther) << (c * Vector::width);
            }
        }
        follower |= lead;
        const std::uint64_t followerAfterRound = sets.isFollower[data[offset + 64]];
        const std::uint64_t found = lead & ((follower >> 1) | (followerAfterRound << 63));
        if (found != 0)
            return offset + static_cast<std::size_t>(__builtin_ctzll(found));
    }
    // The last bytes one by one.
    for (; offset < size; ++offset) {
        bool isLead = false;
        for (std::size_t i = 0; i < leadCount; ++i)
            isLead |= data[offset] == sets.leads[i];
        if (isLead && (offset + 1 == size || sets.isFollower[data[offset + 1]]))
            return offset;
    }
    return size;
}

template <typename Vector, std::size_t leadCount, std::size_t otherCount = 0>
std::size_t findLeadPairWithLeads(const std::uint8_t* data, std::size_t size,
                                  const KernelSets& sets) {
    if constexpr (otherCount < KernelSets::mostOthers)
        if (sets.otherCount != otherCount)
            return findLeadPairWithLeads<Vector, leadCount, otherCount + 1>(data, size, sets);
    return findLeadPairWith<Vector, leadCount, otherCount>(data, size, sets);
}

template <typename Vector, std::size_t leadCount = 1>
std::size_t findLeadPair(const std::uint8_t* data, std::size_t size, const KernelSets& sets) {
    if constexpr (leadCount < KernelSets::mostLeads)
        if (sets.leadCount != leadCount)
            return findLeadPair<Vector, leadCount + 1>(data, size, sets);
    return findLeadPairWithLeads<Vector, leadCount>(data, size, sets);
}

} // namespace

} // namespace kvarnol
