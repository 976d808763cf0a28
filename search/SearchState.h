#pragma once

#include "ControlUnitType.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kvarnol {

// Which panel an operation serves.
enum class Panel { Lower, Upper };

// The one search state of the program, shared by both panels: whichever
// type was chosen last, in either drop-down, decides the next scan in
// either panel. Nothing of it is saved.
struct SearchState {
    std::string SearchFileName;
    std::optional<Panel> ActivePanel; // the panel of the running or latest scan
    // The marker bytes of the next scan; an empty one equals no byte.
    std::optional<std::uint8_t> Marker1;
    std::optional<std::uint8_t> Marker2;
    std::optional<std::uint8_t> Marker3;
    int BackOffset = 0;           // the window starts BackOffset - 1 bytes before the marker
    int IdLength = 0;             // bytes in the identification window
    bool RepeatSearch = false;    // the scan goes on after a match
    bool UnknownTypeMode = false; // "Neznámý typ" was the upper drop-down's latest choice
    std::int64_t MarkerPos = 0;   // 1-based position of the latest match's first marker byte
    bool ErrorShown = false;      // from the first not-found report on, never cleared
};

// The type that the state's markers and window describe, for one scan pass.
inline ControlUnitType typeToScanFor(const SearchState& state) {
    return {.id = {},
            .displayName = {},
            .marker = {state.Marker1, state.Marker2, state.Marker3},
            .backOffset = state.BackOffset,
            .windowLength = state.IdLength,
            .scansOnAfterMatch = state.RepeatSearch};
}

} // namespace kvarnol
