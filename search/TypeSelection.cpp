#include "TypeSelection.h"
#include "ControlUnitProfile.h"

namespace kvarnol {

void ComboBox1Change(SearchState& state, SearchWindow& window, int selectedIndex) {
    window.setButtonEnabled(Panel::Upper, true);
    ApplyProfile(state, selectedIndex);
    if (selectedIndex == UnknownTypeIndex) {
        // RepeatSearch stays as the previous choice left it.
        state.Marker1.clear();
        state.Marker2.clear();
        state.Marker3.clear();
        state.BackOffset = UnknownTypeBackOffset;
        state.IdLength = UnknownTypeIdLength;
    }
    state.UnknownTypeMode = selectedIndex == UnknownTypeIndex ? 1 : 0;
}

void ComboBox2Change(SearchState& state, SearchWindow& window, int selectedIndex) {
    window.setButtonEnabled(Panel::Lower, true);
    ApplyProfile(state, selectedIndex);
}

} // namespace kvarnol
