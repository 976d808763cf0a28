#pragma once

// A second, deliberately slow account of the search, written straight from
// the rules: the file is read one byte at a time, every byte is turned into
// its two-digit hex text and compared with the markers and with the
// identification character table as text. It shares no code with the search
// core, so that the two can be run side by side and must agree.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reference {

struct Profile {
    std::string itemText;
    std::string marker1;
    std::string marker2;
    std::string marker3;
    int backOffset;
    int idLength;
    int repeatSearch;
};

// The four known kinds of control unit, rows 0 to 3 of both drop-downs.
const std::vector<Profile>& knownProfiles();
inline constexpr int unknownTypeIndex = 4;
inline const std::string unknownTypeItemText = "Neznámý typ";

// The text a drop-down shows with `index` selected: "" for none (-1).
std::string itemText(int index);

// Everything that decides one operation: which panel, the search state when
// the button is clicked, the drop-down's selection and the file.
struct Setup {
    bool upperPanel = false;
    std::string marker1, marker2, marker3;
    int backOffset = 0;
    int idLength = 0;
    int repeatSearch = 0;
    int unknownTypeMode = 0;
    int errorShown = 0;
    int typeIndex = -1; // the selected item of the panel's drop-down
    std::string fileName = "ecu.bin";
    std::string bytes;            // the file as it was opened
    std::int64_t readableSize{0}; // how much of it reads still see (less if it shrank)
};

// Everything the operation shows, one event a line, in the order the window
// shows it:
//   "button Upper off", "size Upper 312 bajtů", "status <text>",
//   "line Upper <identification>", "button Upper on" (where it was off),
//   "type <index>", "message <text>", "error <error box text>".
using Events = std::vector<std::string>;

// The operation of `setup`; with `markerPositions`, the 1-based position of
// each identification's marker too, in the order of the lines.
Events runOperation(const Setup& setup, std::vector<std::int64_t>* markerPositions = nullptr);

// The numbers of a firmware file, each empty when absent: the control unit
// maker's hardware and software number, and the carmaker's part number,
// component text and version.
struct Numbers {
    std::string hardware, software, part, component, version;
    bool operator==(const Numbers&) const = default;
};

// Reads them as the rules put them, at every position of `bytes` in turn:
// a hardware number directly followed by a software number wins over the
// first of each standing alone; of several blocks, the first.
Numbers numbersOf(const std::string& bytes);

} // namespace reference
