#pragma once

#include "SearchState.h"
#include "SearchWindow.h"

namespace kvarnol {

// Loads the known type at drop-down index `index` (0 to 3) into the state:
// its markers, its window and whether the scan goes on after a match. Any
// other index changes nothing.
void loadType(SearchState& state, int index);

// The user has changed a panel's type drop-down; `selectedIndex` is the
// item selected then, -1 when none is. The panel's button is enabled
// whatever the index.
void chooseUpperType(SearchState& state, SearchWindow& window, int selectedIndex);
void chooseLowerType(SearchState& state, SearchWindow& window, int selectedIndex);

} // namespace kvarnol
