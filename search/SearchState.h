#pragma once

#include <cstdint>
#include <string>

namespace kvarnol {

// Which panel an operation serves; the values are those kept in ActivePanel.
enum class Panel { Lower = 1, Upper = 2 };

// The one search state of the program, shared by both panels: whichever
// type was chosen last, in either drop-down, decides the next scan in
// either panel. Nothing of it is saved.
struct SearchState {
    std::string SearchFileName;
    int ActivePanel = 0; // 1 lower, 2 upper, 0 before the first scan
    std::string Marker1; // hex text of a marker byte ("4D"), or empty
    std::string Marker2;
    std::string Marker3;
    int BackOffset = 0;   // the window starts BackOffset - 1 bytes before the marker
    int IdLength = 0;     // bytes in the identification window
    int RepeatSearch = 0; // 1: the scan goes on after a match
    int UnknownTypeMode = 0;
    std::int64_t MarkerPos = 0; // 1-based position of the latest match's first marker byte
    int ErrorShown = 0;         // 1 from the first not-found report on, never cleared
};

} // namespace kvarnol
