#pragma once

#include "SearchState.h"

#include <array>
#include <string_view>

namespace kvarnol {

// Where a kind of control unit keeps its identification: three marker bytes
// and a window of bytes around them.
struct ControlUnitProfile {
    std::string_view ItemText;
    std::string_view Marker1;
    std::string_view Marker2;
    std::string_view Marker3;
    int BackOffset;
    int IdLength;
    int RepeatSearch;
};

// Rows 0 to 3, in the order of both drop-downs.
inline constexpr std::array<ControlUnitProfile, 4> ControlUnitProfiles{{
    {"Bosch EDCxxx", "45", "44", "43", 30, 100, 0},
    {"Bosch Motronic ME7.xx", "4D", "45", "37", 10, 80, 1},
    {"Siemens", "53", "49", "4D", 44, 80, 1},
    {"Magnetti Marelli", "4D", "41", "52", 25, 60, 1},
}};

// The fifth item, in the upper drop-down only. It is no type of its own: it
// empties the markers and lets the upper panel try the known types in turn.
inline constexpr int UnknownTypeIndex = 4;
inline constexpr std::string_view UnknownTypeItemText = "Neznámý typ";
inline constexpr int UnknownTypeBackOffset = 25;
inline constexpr int UnknownTypeIdLength = 60;

// Copies row `index` into the state; any index but 0 to 3 changes nothing.
void ApplyProfile(SearchState& state, int index);

} // namespace kvarnol
