#include "TypeSelection.h"

namespace kvarnol {

void loadType(SearchState& state, int index) {
    if (index < 0 || index >= static_cast<int>(controlUnitTypes.size()))
        return;
    const ControlUnitType& type = controlUnitTypes[static_cast<std::size_t>(index)];
    state.Marker1 = type.marker[0];
    state.Marker2 = type.marker[1];
    state.Marker3 = type.marker[2];
    state.BackOffset = type.backOffset;
    state.IdLength = type.windowLength;
    state.RepeatSearch = type.scansOnAfterMatch;
}

// "Neznámý typ" empties the markers, so that a scan with them alone finds
// nothing, and switches the upper panel's retry on; RepeatSearch stays as
// the previous choice left it.
void chooseUpperType(SearchState& state, SearchWindow& window, int selectedIndex) {
    window.setButtonEnabled(Panel::Upper, true);
    loadType(state, selectedIndex);
    state.UnknownTypeMode = selectedIndex == unknownTypeIndex;
    if (state.UnknownTypeMode) {
        state.Marker1 = state.Marker2 = state.Marker3 = std::nullopt;
        state.BackOffset = unknownTypeBackOffset;
        state.IdLength = unknownTypeWindowLength;
    }
}

// The lower drop-down has no "Neznámý typ" and leaves the upper panel's
// mode alone.
void chooseLowerType(SearchState& state, SearchWindow& window, int selectedIndex) {
    window.setButtonEnabled(Panel::Lower, true);
    loadType(state, selectedIndex);
}

} // namespace kvarnol
