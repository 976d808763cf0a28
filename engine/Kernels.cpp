/*
 * Keeps one process-wide choice of vector kernels, a position in the list this processor supports,
 * which starts at the list's last entry and which useKernels changes by name.
 */
#include "engine/Kernels.h"

#include <algorithm>
#include <atomic>

namespace kvarnol {

namespace {

std::atomic<std::size_t>& chosenKernels() {
    static std::atomic<std::size_t> chosen{kernelsOfThisProcessor().size() - 1};
    return chosen;
}

} // namespace

std::vector<std::string_view> kernelsOfThisProcessor() {
    std::vector<std::string_view> names{everyKernel[0]};
#if defined(__x86_64__)
    names.push_back(everyKernel[1]);
    if (__builtin_cpu_supports("avx2"))
        names.push_back(everyKernel[2]);
    if (__builtin_cpu_supports("avx512bw"))
        names.push_back(everyKernel[3]);
#endif
    return names;
}

bool useKernels(std::string_view name) {
    const auto names = kernelsOfThisProcessor();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return false;
    // Reached only for a listed name; an unknown one leaves the earlier choice standing.
    chosenKernels().store(static_cast<std::size_t>(found - names.begin()));
    return true;
}

std::size_t kernelsInUse() {
    // Relaxed order is enough, as the index stands alone and no other data is published through
    // it.
    return chosenKernels().load(std::memory_order_relaxed);
}

} // namespace kvarnol
