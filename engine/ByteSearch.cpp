/*
 * Finds the next lead pair with a vector kernel where the byte sets fit one, and byte by byte
 * otherwise. LeadPairs prepares the kernels' sets anew with each byte added, so that a search
 * finds them ready. The list of searches is made once, on first use, and kernelsInUse() is the
 * index into it.
 */
#include "engine/ByteSearch.h"
#include "engine/Kernels.h"

#include <algorithm>

namespace kvarnol {

void ByteSet::add(std::uint8_t byte) {
    // A byte listed twice would let count_ run past the 256 entries of members_.
    if (contains_[byte])
        return;
    contains_[byte] = true;
    members_[count_++] = byte;
}

void LeadPairs::clear() {
    leads_ = {};
    followers_ = {};
    kernelSets_.reset();
}

void LeadPairs::addLead(std::uint8_t byte) {
    leads_.add(byte);
    followers_.add(byte);
    prepareKernelSets();
}

void LeadPairs::addFollower(std::uint8_t byte) {
    followers_.add(byte);
    prepareKernelSets();
}

void LeadPairs::prepareKernelSets() {
    // Leads are followers too, so only the rest count towards mostOthers: leads 1 and 2 with
    // follower 3 make two leads and one other.
    ByteSet followersThatAreNoLeads;
    for (const std::uint8_t byte : followers_.members())
        if (!leads_.contains(byte))
            followersThatAreNoLeads.add(byte);
    const auto leads = leads_.members();
    const auto others = followersThatAreNoLeads.members();
    // Emptied before the sizes are checked, so that sets outgrown by the new byte do not linger.
    kernelSets_.reset();
    if (leads.empty() || leads.size() > KernelSets::mostLeads ||
        others.size() > KernelSets::mostOthers)
        return;
    KernelSets sets{};
    sets.leadCount = leads.size();
    sets.otherCount = others.size();
    std::copy(leads.begin(), leads.end(), sets.leads);
    std::copy(others.begin(), others.end(), sets.others);
    for (int byte = 0; byte < 256; ++byte)
        sets.isFollower[byte] = followers_.contains(static_cast<std::uint8_t>(byte));
    kernelSets_ = sets;
}

namespace {

std::size_t findLeadPairPlain(std::span<const std::uint8_t> bytes, const LeadPairs& pairs) {
    // With lead 5 and follower 7, the bytes 5 1 5 7 give offset 2.
    for (std::size_t offset = 0; offset < bytes.size(); ++offset)
        if (pairs.isLead(bytes[offset]) &&
            (offset + 1 == bytes.size() || pairs.isFollower(bytes[offset + 1])))
            return offset;
    return bytes.size();
}

#if defined(__x86_64__)

using Kernel = std::size_t (*)(const std::uint8_t*, std::size_t, const KernelSets&);

template <Kernel kernel>
std::size_t findLeadPairIn(std::span<const std::uint8_t> bytes, const LeadPairs& pairs) {
    // Without leads there are no kernel sets either, and the plain search would walk all the bytes
    // for nothing.
    if (pairs.empty())
        return bytes.size();
    if (const auto& sets = pairs.kernelSets())
        return kernel(bytes.data(), bytes.size(), *sets);
    return findLeadPairPlain(bytes, pairs);
}

#endif

} // namespace

std::vector<LeadPairSearch> leadPairSearchesOfThisProcessor() {
    return searchesOfThisProcessor<LeadPairSearch>({
        findLeadPairPlain,
#if defined(__x86_64__)
            findLeadPairIn<findLeadPairSse2>, findLeadPairIn<findLeadPairAvx2>,
            findLeadPairIn<findLeadPairAvx512>,
#endif
    });
}

std::size_t findLeadPair(std::span<const std::uint8_t> bytes, const LeadPairs& pairs) {
    static const auto searches = leadPairSearchesOfThisProcessor();
    return searches[kernelsInUse()].find(bytes, pairs);
}

} // namespace kvarnol
