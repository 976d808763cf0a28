#include "ByteSearch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kvarnol {

void ByteSet::add(std::uint8_t byte) {
    if (contains_[byte])
        return;
    contains_[byte] = true;
    members_[count_++] = byte;
}

std::size_t findLeadPairPlain(std::span<const std::uint8_t> bytes, const LeadPairs& pairs) {
    for (std::size_t offset = 0; offset < bytes.size(); ++offset)
        if (pairs.leads.contains(bytes[offset]) &&
            (offset + 1 == bytes.size() || pairs.follows.contains(bytes[offset + 1])))
            return offset;
    return bytes.size();
}

#if defined(__SSE2__)

namespace {

// Sets whose members fit in registers; larger ones are searched the plain
// way. The known types have three leads and six followers.
constexpr std::size_t mostLeads = 4;
constexpr std::size_t mostFollowers = 8;

// One register per member, each byte of it the member. A set smaller than
// the registers repeats its first member: comparing twice changes nothing.
template <std::size_t count> struct Members {
    __m128i byte[count];

    explicit Members(const ByteSet& set) {
        const auto members = set.members();
        for (std::size_t i = 0; i < count; ++i)
            byte[i] = _mm_set1_epi8(static_cast<char>(members[i < members.size() ? i : 0]));
    }

    // 0xFF in each lane whose byte is a member.
    __m128i match(__m128i chunk) const {
        __m128i any = _mm_cmpeq_epi8(chunk, byte[0]);
        for (std::size_t i = 1; i < count; ++i)
            any = _mm_or_si128(any, _mm_cmpeq_epi8(chunk, byte[i]));
        return any;
    }
};

__m128i load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

int lanes(__m128i mask) {
    return _mm_movemask_epi8(mask);
}

// 64 bytes a round: the leads of all four chunks first, which are rare, and
// only where there is one the followers behind them. The last 64 bytes go
// the plain way, since the byte behind each is needed.
template <std::size_t leadCount>
std::size_t findLeadPairWith(std::span<const std::uint8_t> bytes, const LeadPairs& pairs) {
    const Members<leadCount> leads(pairs.leads);
    const Members<mostFollowers> follows(pairs.follows);
    const std::uint8_t* data = bytes.data();
    std::size_t offset = 0;
    for (; offset + 64 < bytes.size(); offset += 64) {
        const __m128i lead[4] = {
            leads.match(load(data + offset)), leads.match(load(data + offset + 16)),
            leads.match(load(data + offset + 32)), leads.match(load(data + offset + 48))};
        if (lanes(_mm_or_si128(_mm_or_si128(lead[0], lead[1]), _mm_or_si128(lead[2], lead[3]))) ==
            0)
            continue;
        for (std::size_t chunk = 0; chunk < 4; ++chunk) {
            const std::uint8_t* at = data + offset + 16 * chunk;
            const int found = lanes(_mm_and_si128(lead[chunk], follows.match(load(at + 1))));
            if (found != 0)
                return offset + 16 * chunk + static_cast<std::size_t>(__builtin_ctz(found));
        }
    }
    return offset + findLeadPairPlain(bytes.subspan(offset), pairs);
}

#if defined(__x86_64__)

// The same with AVX2's registers of 32 bytes, where the processor has them.
__attribute__((target("avx2"))) inline __m256i loadWide(const std::uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

template <std::size_t count> struct WideMembers {
    __m256i byte[count];

    __attribute__((target("avx2"))) explicit WideMembers(const ByteSet& set) {
        const auto members = set.members();
        for (std::size_t i = 0; i < count; ++i)
            byte[i] = _mm256_set1_epi8(static_cast<char>(members[i < members.size() ? i : 0]));
    }

    __attribute__((target("avx2"))) __m256i match(__m256i chunk) const {
        __m256i any = _mm256_cmpeq_epi8(chunk, byte[0]);
        for (std::size_t i = 1; i < count; ++i)
            any = _mm256_or_si256(any, _mm256_cmpeq_epi8(chunk, byte[i]));
        return any;
    }
};

template <std::size_t leadCount>
__attribute__((target("avx2"))) std::size_t findLeadPairWide(std::span<const std::uint8_t> bytes,
                                                             const LeadPairs& pairs) {
    const WideMembers<leadCount> leads(pairs.leads);
    const WideMembers<mostFollowers> follows(pairs.follows);
    const std::uint8_t* data = bytes.data();
    std::size_t offset = 0;
    for (; offset + 64 < bytes.size(); offset += 64) {
        const __m256i lead[2] = {leads.match(loadWide(data + offset)),
                                 leads.match(loadWide(data + offset + 32))};
        if (_mm256_testz_si256(_mm256_or_si256(lead[0], lead[1]),
                               _mm256_set1_epi8(static_cast<char>(0xFF))))
            continue;
        for (std::size_t chunk = 0; chunk < 2; ++chunk) {
            const std::uint8_t* at = data + offset + 32 * chunk;
            const auto found = static_cast<unsigned>(_mm256_movemask_epi8(
                _mm256_and_si256(lead[chunk], follows.match(loadWide(at + 1)))));
            if (found != 0)
                return offset + 32 * chunk + static_cast<std::size_t>(__builtin_ctz(found));
        }
    }
    return offset + findLeadPairPlain(bytes.subspan(offset), pairs);
}

bool processorHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

// The widest registers the processor has, for a set small enough for them.
template <std::size_t leadCount>
std::size_t findLeadPairIn(std::span<const std::uint8_t> bytes, const LeadPairs& pairs) {
#if defined(__x86_64__)
    if (processorHasAvx2())
        return findLeadPairWide<leadCount>(bytes, pairs);
#endif
    return findLeadPairWith<leadCount>(bytes, pairs);
}

} // namespace

std::size_t findLeadPairVector(std::span<const std::uint8_t> bytes, const LeadPairs& pairs) {
    if (pairs.leads.empty())
        return bytes.size();
    if (pairs.follows.members().size() > mostFollowers)
        return findLeadPairPlain(bytes, pairs);
    switch (pairs.leads.members().size()) {
    case 1:
        return findLeadPairIn<1>(bytes, pairs);
    case 2:
        return findLeadPairIn<2>(bytes, pairs);
    case 3:
        return findLeadPairIn<3>(bytes, pairs);
    case mostLeads:
        return findLeadPairIn<mostLeads>(bytes, pairs);
    default:
        return findLeadPairPlain(bytes, pairs);
    }
}

#else

std::size_t findLeadPairVector(std::span<const std::uint8_t> bytes, const LeadPairs& pairs) {
    return findLeadPairPlain(bytes, pairs);
}

#endif

std::size_t findLeadPair(std::span<const std::uint8_t> bytes, const LeadPairs& pairs) {
    return findLeadPairVector(bytes, pairs);
}

} // namespace kvarnol
