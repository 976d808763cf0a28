#pragma once

#include "engine/FileDifference.h"
#include "engine/LineComparison.h"
#include "engine/RegionLayout.h"
#include "search/SearchState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvarnol {

// What the window shows, decided by the model (WindowModel.h) and drawn as
// it stands: a value, copied out of the model whenever it has changed.

// The marks of one line of a result box, where the other box differs: the
// whole line when the other box lacks it, otherwise its characters that the
// other line has not, or has differently.
struct LineMarks {
    bool wholeLine = false;
    std::vector<CharacterStretch> stretches;

    bool operator==(const LineMarks&) const = default;
};

// One file panel.
struct PanelView {
    std::string path;     // the path box
    std::string sizeText; // the size label, "2048 bajtů"
    // The result box: one identification a line. The box is set anew only
    // when the revision changes, so that what the user typed stays until
    // the program next writes the box.
    std::vector<std::string> lines;
    std::uint64_t linesRevision = 0;
    // One a line while the boxes are marked, else none; none while the box
    // holds what the user typed (see typedInto).
    std::vector<LineMarks> marks;
    // The lines' revision that the user last typed over, if any: a box the
    // user typed into carries no marks until the program writes it anew,
    // for its text is not what was compared.
    std::optional<std::uint64_t> typedIntoRevision;
    bool buttonEnabled = false;
    // The items of the type drop-down, in order (TypeSelection.h).
    std::vector<std::string> typeItems;
    // The type drop-down as the program last set it; the user's own choices
    // are already shown by the drop-down. Set anew when the revision changes.
    TypeChoice type{-1, std::string(controlUnitTypes[0].displayName)};
    std::uint64_t typeRevision = 0;

    bool typedInto() const { return typedIntoRevision == linesRevision; }
};

// How the strip draws one of its texts: as it stands, as agreement, as a
// caution (nothing is known to be wrong, but not all that should be known
// is), or as a warning.
enum class Tone { Plain, Agreement, Caution, Warning };

// A number of a file in the comparison strip: its caption ("SW"; none for
// the component) and whether the other file's differs.
struct ShownNumber {
    std::string caption;
    std::string value;
    bool differs = false;
};

// A file's rows in the comparison strip; not shown until its scan has ended.
struct StripFileRows {
    bool shown = false;
    std::string caption; // "Soubor 1:"
    std::vector<ShownNumber> numbers;
    std::string numbersNote;      // "čísla nenalezena", or why they cannot be read
    std::string checksumsCaption; // "Kontrolní součty: "
    // "v pořádku (70)", "3 z 70 chybné", "nekontrolováno", "v pořádku (36),
    // nenalezeno: hlavní data"
    std::string checksumsState;
    Tone checksumsTone = Tone::Plain; // a warning where they fail, a caution where incomplete
};

// A changed map in the strip's list: "KFZW", "12 z 192" (cells changed of
// all), "30,00 → 33,75 grad KW" (the largest change) or "změněna osa".
struct ChangedMapRow {
    std::string title;
    std::string cells;
    std::string largest;
    // The whole title, and the other items of the definition over the same
    // bytes, which the row stands for too.
    std::string tip;
    // The change the row shows: its index in the comparison's items.
    std::size_t item = 0;

    bool operator==(const ChangedMapRow&) const = default;
};

// What the strip says of the two files' maps, by a map definition.
struct MapsView {
    // "Definice map: 8D0907551M.xdf (476 položek)" until both files are
    // compared, then "Změněné mapy (8D0907551M.xdf): 9 z 476" or "Změněné
    // mapy: žádné"; empty without a definition.
    std::string summary;
    std::vector<ChangedMapRow> changed;
    // The differing bytes that no map covers, by what they are:
    // "Mimo mapy: kontrolní součty: 22 bajtů".
    std::string outside;
    // That the definition plainly does not belong to the files, and why:
    // "Definice k souborům zřejmě nepatří: …", a caution.
    std::string misfit;
    // That the maps could not be compared, and why: a failure.
    std::string note;
    // What changes nothing of the comparison: a few items of the definition
    // outside the files.
    std::string remark;
};

// One cell of a map's grid: the tuned file's value, the original's where
// it differs, and the change as a shade from -1 (the largest fall) through
// 0 (equal) to 1 (the largest rise).
struct MapCell {
    std::string tuned;
    std::string original;
    double shade = 0;
    std::string readAloud; // "33,75, původně 30,00", or the tuned value alone
};

// A changed map as its own window shows it: the grid of the tuned file's
// values with the axes' values on its edges, the original's where they
// differ, and the legend of the shades.
struct MapGrid {
    std::string title;
    std::string units;
    std::string windowTitle;          // "Mapa: KFZW"
    std::string heading;              // "KFZW (grad KW)"
    std::string columnsCaption;       // the x axis's units
    std::string rowsCaption;          // the y axis's units
    std::string corner;               // above the rows' values: what they are
    std::vector<std::string> columns; // the x axis's values, "800 → 1000" where changed
    std::vector<std::string> rows;    // the y axis's values
    std::vector<MapCell> cells;       // row by row
    std::string legendFall;           // "−3,75 grad KW"
    std::string legendRise;           // "+3,75 grad KW"
    std::string legendEqual;          // "beze změny", under the middle of the scale
    std::string legendReadAloud;      // "Stupnice změn: od −3,75 grad KW do +3,75 grad KW"
    // A region's grid: the layout it is shown in, which the user may change.
    std::optional<RegionLayout> layout;

    MapCell& cell(std::size_t row, std::size_t column) {
        return cells[row * columns.size() + column];
    }
    const MapCell& cell(std::size_t row, std::size_t column) const {
        return cells[row * columns.size() + column];
    }
};

// The strip under the status line that compares the two files.
struct StripView {
    std::array<StripFileRows, 2> files;       // the upper panel's, the lower panel's
    std::string bytesText;                    // "Rozdílné bajty: 1284, úseky: 37"
    std::optional<FileDifference> difference; // drawn as a map of where they differ
    std::string verdictText;
    Tone verdictTone = Tone::Plain;
    MapsView maps;
};

// A box the window shows the user: a message or the error box. The model
// waits, where it must, until the window tells it the box was closed.
struct Notice {
    enum class Kind { Message, Error };
    Kind kind;
    std::string text;
    std::uint64_t id;
};

// A step the user follows and that a later one replaced before the window
// drew: a status text, or an item the unknown-type retry tried in the upper
// drop-down. The window draws each at once, in order.
struct Step {
    enum class Kind { Status, UpperType };
    Kind kind;
    std::string text; // the status text, or the drop-down's
    int typeIndex = -1;

    bool operator==(const Step&) const = default;
};

struct WindowView {
    PanelView upper;
    PanelView lower;
    std::string status;
    std::vector<Step> steps; // since the view was last taken, the latest last
    StripView strip;
    std::optional<Notice> notice;
    // The map the user chose to see, in a window of its own; shown anew when
    // the revision changes.
    std::optional<MapGrid> map;
    std::uint64_t mapRevision = 0;
    // An operation is under way or its box is up: the user's input waits.
    bool busy = false;

    PanelView& panel(Panel which) { return which == Panel::Upper ? upper : lower; }
    const PanelView& panel(Panel which) const { return which == Panel::Upper ? upper : lower; }
};

} // namespace kvarnol
