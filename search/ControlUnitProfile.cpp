#include "ControlUnitProfile.h"

namespace kvarnol {

void ApplyProfile(SearchState& state, int index) {
    if (index < 0 || index >= static_cast<int>(ControlUnitProfiles.size()))
        return;
    const ControlUnitProfile& row = ControlUnitProfiles[static_cast<std::size_t>(index)];
    state.Marker1 = row.Marker1;
    state.Marker2 = row.Marker2;
    state.Marker3 = row.Marker3;
    state.BackOffset = row.BackOffset;
    state.IdLength = row.IdLength;
    state.RepeatSearch = row.RepeatSearch;
}

} // namespace kvarnol
