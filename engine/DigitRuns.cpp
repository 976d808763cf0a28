#include "engine/DigitRuns.h"
#include "engine/KernelSets.h"
#include "engine/Kernels.h"
#include "engine/VectorKernels.h"

#include <algorithm>

namespace kvarnol {

namespace {

std::size_t findDigitRunPlain(std::span<const std::uint8_t> bytes) {
    return findDigitRunOneByOne(bytes.data(), bytes.size());
}

#if defined(__x86_64__)

template <std::size_t (*kernel)(const std::uint8_t*, std::size_t)>
std::size_t findDigitRunIn(std::span<const std::uint8_t> bytes) {
    return kernel(bytes.data(), bytes.size());
}

#endif

} // namespace

std::vector<DigitRunSearch> digitRunSearchesOfThisProcessor() {
    return searchesOfThisProcessor<DigitRunSearch>({
        findDigitRunPlain,
#if defined(__x86_64__)
            findDigitRunIn<findDigitRunSse2>, findDigitRunIn<findDigitRunAvx2>,
            findDigitRunIn<findDigitRunAvx512>,
#endif
    });
}

std::size_t findDigitRun(std::span<const std::uint8_t> bytes) {
    static const auto searches = digitRunSearchesOfThisProcessor();
    return searches[kernelsInUse()].find(bytes);
}

bool DigitRuns::step(std::uint8_t byte) {
    if (!isDigitByte(byte)) {
        digitsBefore_ = 0;
        return false;
    }
    const bool sixth = digitsBefore_ == shortestRun - 1;
    digitsBefore_ = std::min(digitsBefore_ + 1, shortestRun - 1);
    return sixth;
}

} // namespace kvarnol
