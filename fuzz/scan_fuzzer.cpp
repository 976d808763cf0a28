// Runs the window's operation and the reference model on the same file and
// the same choice of panel and type, and the engine for every type at once
// against the model for each type, and stops at the first input on which
// they show anything different. The first byte picks the operation (see
// Scenario.h), the rest is the file.

#include "Differential.h"
#include "Scenario.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto setup = scenario::fromBytes({data, size});
    for (const auto& difference :
         {differenceBetweenCoreAndModel(setup), differenceBetweenEngineAndModel(setup)}) {
        if (difference) {
            std::fputs(difference->c_str(), stderr);
            std::abort();
        }
    }
    return 0;
}
