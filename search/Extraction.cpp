#include "Extraction.h"
#include "IdCharTable.h"
#include "IoError.h"
#include "Texts.h"

#include <algorithm>
#include <vector>

namespace kvarnol {

IdentificationWindow identificationWindow(std::int64_t markerPos, int backOffset, int idLength,
                                          std::int64_t size) {
    // The window is clamped to the file: a marker near either end gives the
    // part of its window that lies in the file, and the scan goes on to the
    // markers after it. (Ending the whole operation with "I/O error 131" or
    // "Read beyond end of file" there would lose every later identification.)
    const std::int64_t windowStart = markerPos - backOffset; // 0-based
    const std::int64_t begin = std::clamp<std::int64_t>(windowStart, 0, size);
    const std::int64_t end = std::clamp<std::int64_t>(windowStart + idLength, begin, size);
    return {begin, end};
}

std::string readIdentification(const SearchState& state, InputFile& file, std::int64_t size) {
    const auto [begin, end] =
        identificationWindow(state.MarkerPos, state.BackOffset, state.IdLength, size);

    // Read through the scan's own open file at a position of its own; the
    // scan's reading position does not move.
    std::vector<std::uint8_t> window(static_cast<std::size_t>(end - begin));
    if (file.readAt(begin, window) < window.size())
        throw IoError::readBeyondEndOfFile(); // the file has become shorter meanwhile
    return identificationText(window);
}

void ExtractIdentification(SearchState& state, SearchWindow& window, InputFile& file,
                           std::int64_t size) {
    const auto panel = static_cast<Panel>(state.ActivePanel);
    window.appendResultLine(panel, readIdentification(state, file, size));
    window.setStatus(std::string(StatusText::Found));
    window.repaintStatus(SearchWindow::Repaint::Now);
    window.setButtonEnabled(panel, true);
    window.repaintResult(Panel::Lower);
    window.repaintResult(Panel::Upper);
}

} // namespace kvarnol
