#pragma once

#include "SearchState.h"
#include "SearchWindow.h"

namespace kvarnol {

// The change events of the two type drop-downs. `selectedIndex` is the item
// selected when the event fires, -1 when none is.
void ComboBox1Change(SearchState& state, SearchWindow& window, int selectedIndex);
void ComboBox2Change(SearchState& state, SearchWindow& window, int selectedIndex);

} // namespace kvarnol
