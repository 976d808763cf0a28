#pragma once

#include "FileLayer.h"
#include "SearchState.h"
#include "SearchWindow.h"

#include <string>

namespace kvarnol {

// Reads the identification window of the latest match (MarkerPos,
// BackOffset, IdLength) from `file`, whose size was `size` when it was
// opened, and returns its identification text.
std::string readIdentification(const SearchState& state, InputFile& file, std::int64_t size);

// At each match: appends the identification to the active panel's result
// box, says so on the status line and enables the panel's button.
void ExtractIdentification(SearchState& state, SearchWindow& window, InputFile& file,
                           std::int64_t size);

} // namespace kvarnol
