#include "cli/Batch.h"
#include "cli/OrderedWorkers.h"
#include "cli/Platform.h"
#include "cli/ProgressLine.h"
#include "cli/StandardOutput.h"

#include <algorithm>
#include <iostream>

namespace kvarnol::cli {

namespace {

// Each file is scanned by one thread, a thread per processor the process
// may run on: more would only take turns on them, and more than a few only
// fight over the disk. A single file is scanned on the calling thread:
// starting threads would take longer than many a scan.
unsigned scanningThreads(const BatchOptions& options) {
    if (options.arguments.size() == 1 && !options.walk.recursive)
        return 0;
    return std::clamp(processorsToRunOn(), 1u, 8u);
}

FileReport identifyItem(const WalkItem& item, const IdentifyOptions& options) {
    if (item.error)
        return {.path = item.path, .error = item.error};
    return identify(item.path, options);
}

class Tally {
public:
    void count(const FileReport& report) {
        ++files_;
        failed_ |= report.error.has_value();
        unidentified_ |= !report.identified();
    }
    std::size_t files() const { return files_; }
    ExitStatus exitStatus() const {
        if (failed_)
            return UsageErrorOrFailure;
        return unidentified_ || files_ == 0 ? NotEverythingIdentified : Success;
    }

private:
    std::size_t files_ = 0;
    bool failed_ = false;
    bool unidentified_ = false;
};

// When the folders held no file to identify: a run that ends with status 1
// and prints nothing would leave the user guessing.
void tellThatNoFileWasFound(const WalkOptions& walk) {
    if (walk.include)
        std::cerr << "kvarnol-id: no file in the folders given matched --include '" << *walk.include
                  << "'\n";
    else
        std::cerr << "kvarnol-id: no file found in the folders given\n";
}

} // namespace

ExitStatus runBatch(const BatchOptions& options) {
    const unsigned threads = scanningThreads(options);
    SystemFileSystem files;
    FileWalk walk(options.arguments, options.walk, files);
    OutputOptions output = options.output;
    output.outIsTerminal = standardOutputIsTerminal();
    output.errorsIsTerminal = standardErrorIsTerminal();
    const auto writer = makeReportWriter(output, std::cout, std::cerr);
    ProgressLine progress;
    Tally tally;

    runInOrder<WalkItem, FileReport>(
        [&] { return walk.next(); },
        [&](const WalkItem& item) { return identifyItem(item, options.identify); },
        [&](const FileReport& report) {
            if (output.outIsTerminal || report.error)
                progress.clear();
            writer->write(report);
            tally.count(report);
            progress.show(tally.files(), report.path);
            return standardOutputWritten(); // no use scanning on for output that is lost
        },
        threads);
    if (!standardOutputWritten())
        return UsageErrorOrFailure;
    if (tally.files() == 0)
        tellThatNoFileWasFound(options.walk);
    return tally.exitStatus();
}

} // namespace kvarnol::cli
