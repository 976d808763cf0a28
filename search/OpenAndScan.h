#pragma once

#include "FileLayer.h"
#include "OperationEvents.h"
#include "SearchState.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace kvarnol {

// A panel's "Otevřít / hledat" once the user has picked a file: the file
// is opened and scanned for the type of the search state, and every match
// adds an identification to what the panel found. In the upper panel,
// "Neznámý typ" makes a scan that finds nothing try the known types in
// turn. The first pass reads the numbers and the checksums of the file too,
// shown after the passes, and once both panels' scans have ended, the two
// files are compared byte by byte. It tells the
// window each step through `events` and runs to its end, which shows
// "hotovo"; it may run on any thread. A file failure raises IoError and
// ends the operation where it is; `stop`, when it is set, ends it at the
// next block of the file with ScanStopped.
class OpenAndScan {
public:
    OpenAndScan(SearchState& state, OperationEvents& events, FileSystem& files,
                const std::atomic<bool>* stop = nullptr);

    void run(Panel panel, const std::string& path);

private:
    enum class AfterPass { EndScan, ScanAgain };

    void scanChosenFile(Panel panel);
    AfterPass endOfPass(Panel panel);
    AfterPass upperPanelEndOfPass();
    AfterPass notFoundCheck(Panel panel);
    void reportNotFound(Panel panel);
    void reportNoControlUnit();
    void compareThePanelsFiles();

    SearchState& state_;
    OperationEvents& events_;
    FileSystem& files_;
    const std::atomic<bool>* stop_;
};

} // namespace kvarnol
