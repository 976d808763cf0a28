#include "OpenAndScan.h"
#include "ControlUnitProfile.h"
#include "Extraction.h"
#include "ForwardReader.h"
#include "ScanPass.h"
#include "Texts.h"

namespace kvarnol {

namespace {
constexpr auto pauseAtTheEnd = std::chrono::milliseconds(500);
} // namespace

OpenAndScan::OpenAndScan(SearchState& state, SearchWindow& window, FileSystem& files)
    : state_(state), window_(window), files_(files) {}

void OpenAndScan::run(Panel panel) {
    // A cancelled dialog cancels: the panel stays as it was and nothing is
    // scanned, rather than scanning the name the dialog held before (or
    // failing on an empty one). So the dialog comes before anything else.
    const auto chosen = window_.runOpenDialog();
    if (!chosen)
        return;

    state_.ActivePanel = static_cast<int>(panel);
    window_.clearResult(panel);
    window_.setButtonEnabled(panel, false);
    state_.SearchFileName = *chosen;
    window_.setPath(panel, state_.SearchFileName);
    window_.repaintWindow();
    window_.clearResult(panel);
    window_.repaintResult(panel);
    scanFile(panel);
    showFinalTexts();
}

void OpenAndScan::scanFile(Panel panel) {
    const auto file = files_.openForReading(state_.SearchFileName);
    const std::int64_t size = file->size();
    window_.setSizeText(panel, std::to_string(size) + std::string(SizeSuffix));
    window_.repaintSizeText(panel);

    ForwardReader reader(*file, size);
    const auto extract = [&] { ExtractIdentification(state_, window_, *file, size); };
    do {
        reader.rewind();
        ScanPass(state_, window_, reader, extract).run();
    } while (endOfPass(panel) == AfterPass::ScanAgain);
    file->close();
}

OpenAndScan::AfterPass OpenAndScan::endOfPass(Panel panel) {
    return panel == Panel::Upper ? upperPanelEndOfPass() : notFoundCheck(panel);
}

// After each pass of the upper panel. In unknown-type mode a pass that
// found nothing moves the drop-down one item up and scans the same file
// again with that type, until a type yields or the first item was tried.
// Moving the selection from here raises no change event, so the mode stays
// on and the button stays disabled from pass to pass. The checks run in this
// order, each on the state the checks before it left.
OpenAndScan::AfterPass OpenAndScan::upperPanelEndOfPass() {
    constexpr Panel upper = Panel::Upper;
    const bool unknownType = state_.UnknownTypeMode == 1;
    if (!unknownType && window_.resultIsEmpty(upper))
        ReportNotFound(state_, window_);
    if (unknownType && window_.resultIsEmpty(upper)) {
        window_.setTypeIndex(upper, window_.typeIndex(upper) - 1);
        window_.repaintType(upper);
    }
    if (window_.typeIndex(upper) == -1 && window_.resultIsEmpty(upper)) {
        showNoControlUnitFound();
        return AfterPass::EndScan;
    }
    if (unknownType)
        ApplyProfile(state_, window_.typeIndex(upper));
    if (unknownType && window_.resultIsEmpty(upper))
        return AfterPass::ScanAgain;
    return AfterPass::EndScan;
}

void OpenAndScan::showNoControlUnitFound() {
    window_.showMessage("V souboru " + state_.SearchFileName +
                        " se nepodařilo najít identifikační řetězec pro žádnou řídící jednotku.");
}

OpenAndScan::AfterPass OpenAndScan::notFoundCheck(Panel panel) {
    if (window_.resultIsEmpty(panel))
        ReportNotFound(state_, window_);
    return AfterPass::EndScan;
}

void OpenAndScan::showFinalTexts() {
    window_.setStatus(std::string(StatusText::Done));
    window_.repaintStatus(SearchWindow::Repaint::Now);
    window_.pause(pauseAtTheEnd);
    window_.setStatus(std::string(StatusText::Ready));
    window_.repaintStatus(SearchWindow::Repaint::Now);
}

void ReportNotFound(SearchState& state, SearchWindow& window) {
    state.ErrorShown = 1;
    window.setStatus(std::string(StatusText::Error));
    window.repaintStatus(SearchWindow::Repaint::Now);

    const auto panel = static_cast<Panel>(state.ActivePanel);
    const char* ending =
        panel == Panel::Lower
            ? ". Pokud si nejste jisti typem řídící jednotky, zvolte možnost \"Neznýmý typ\" v "
              "rozbalovacím menu  prvního souboru."
            : ". Pokud si nejste jisti typem řídící jednotky, zvolte možnost \"Neznýmý typ\" v "
              "rozbalovacím menu.";
    window.showMessage("V souboru " + state.SearchFileName +
                       " se nepodařilo najít identifikační řetězec pro řídící jednotku " +
                       window.typeText(panel) + ending);
}

} // namespace kvarnol
