#pragma once

#include "FileLayer.h"
#include "SearchState.h"
#include "SearchWindow.h"

#include <string>

namespace kvarnol {

// The bytes of an identification window that lie in the file: 0-based,
// from `begin` up to but not including `end`.
struct IdentificationWindow {
    std::int64_t begin;
    std::int64_t end;
};

// The window of a match whose first marker byte is at the 1-based position
// `markerPos`, clamped to a file of `size` bytes.
IdentificationWindow identificationWindow(std::int64_t markerPos, int backOffset, int idLength,
                                          std::int64_t size);

// Reads the identification window of the latest match (MarkerPos,
// BackOffset, IdLength) from `file`, whose size was `size` when it was
// opened, and returns its identification text.
std::string readIdentification(const SearchState& state, InputFile& file, std::int64_t size);

// At each match: appends the identification to the active panel's result
// box, says so on the status line and enables the panel's button.
void ExtractIdentification(SearchState& state, SearchWindow& window, InputFile& file,
                           std::int64_t size);

} // namespace kvarnol
