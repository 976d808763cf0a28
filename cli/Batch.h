#pragma once

#include "cli/ExitStatus.h"
#include "cli/FileWalk.h"
#include "cli/Identify.h"
#include "cli/Output.h"

#include <string>
#include <vector>

namespace kvarnol::cli {

struct BatchOptions {
    std::vector<std::string> arguments; // files, and folders to walk
    WalkOptions walk;
    IdentifyOptions identify;
    OutputOptions output;
};

// Identifies every file that the arguments stand for, several at once, and
// writes the reports in the order of the files. A file or folder that fails
// is reported and the batch goes on.
ExitStatus runBatch(const BatchOptions& options);

} // namespace kvarnol::cli
