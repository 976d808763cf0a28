#pragma once

#include "FileLayer.h"
#include "SearchState.h"
#include "SearchWindow.h"

namespace kvarnol {

// The click on a panel's "Otevřít / hledat": the user picks a file, which
// is opened and scanned for the markers of the search state; every match
// adds its identification to the panel's result box. Runs to its end before
// it returns. A file failure raises IoError and ends the operation where it is.
class OpenAndScan {
public:
    OpenAndScan(SearchState& state, SearchWindow& window, FileSystem& files);

    void run(Panel panel);

private:
    enum class AfterPass { EndScan, ScanAgain };

    void scanFile(Panel panel);
    AfterPass endOfPass(Panel panel);
    AfterPass upperPanelEndOfPass();
    AfterPass notFoundCheck(Panel panel);
    void showNoControlUnitFound();
    void showFinalTexts();

    SearchState& state_;
    SearchWindow& window_;
    FileSystem& files_;
};

// Tells the user that the active panel's scan found nothing.
void ReportNotFound(SearchState& state, SearchWindow& window);

} // namespace kvarnol
