#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// What a map definition describes of one software's calibration: its
// tables, constants and flags, where each one's cells lie in the file and
// how their stored numbers become physical values. Read from an XDF file by
// readXdf (XdfReader.h).
namespace kvarnol::maps {

// Where a run of cells lies in the file and how each cell is stored.
struct CellStorage {
    // The first cell's offset in the file (0-based), the definition's base
    // offset applied; nothing when the definition gives no usable address.
    std::optional<std::int64_t> offset;
    // Why the cells cannot be placed whatever the file: an address that is
    // no number, a size the reader does not know. Empty otherwise.
    std::string problem;
    int elementBits = 8;
    bool isSigned = false;
    bool lsbFirst = false;
    bool isFloat = false;
    // The cells are stored column by column instead of row by row.
    bool columnMajor = false;
    int rows = 1;
    int columns = 1;
    // The distance between the starts of two rows (of two columns when
    // column-major) and between two neighbouring cells, in bits; 0 where
    // they lie packed.
    int majorStrideBits = 0;
    int minorStrideBits = 0;

    int cellCount() const { return rows * columns; }
};

enum class ItemKind { Table, Constant, Flag };

// Where an axis of a table takes its values from.
enum class AxisSource {
    None,     // neither data nor labels: the cells' indices
    Embedded, // cells of its own in the file
    Linked,   // the values of another table (linkedId)
    Labels,   // texts written in the definition
};

struct Axis {
    AxisSource source = AxisSource::None;
    int count = 0;
    CellStorage cells;
    std::string equation = "X";
    std::string units;
    std::uint32_t linkedId = 0;
    std::vector<std::string> labels;
};

struct TableAxes {
    Axis x;
    Axis y;
};

// The values an item is meant to hold, as the definition gives them.
struct ValueRange {
    double minimum = 0;
    double maximum = 0;

    bool holds(double value) const { return value >= minimum && value <= maximum; }
};

struct MapItem {
    ItemKind kind = ItemKind::Table;
    std::string title;
    std::string description;
    std::vector<std::string> categories;
    std::optional<std::uint32_t> uniqueId;
    CellStorage cells;
    // The physical value of a stored number X; a flag has none.
    std::string equation = "X";
    std::string units;
    int decimals = 0;
    // The range of its physical values, where the definition gives one.
    std::optional<ValueRange> range;
    // A flag: the bits of its stored number that are the flag.
    std::uint32_t mask = 0;
    // A table's axes, held apart from the item: most items of a definition
    // are constants and flags, which have none. Nothing for those.
    std::shared_ptr<const TableAxes> axes;

    // The axes, x along a table's columns and y along its rows; an axis
    // without values (AxisSource::None) where the item has none.
    const Axis& x() const;
    const Axis& y() const;
};

struct MapDefinition {
    std::string title;
    std::string description;
    // The size of the file the definition describes, where it says.
    std::optional<std::int64_t> regionSize;
    std::vector<MapItem> items;
};

// The tables of a definition by their uniqueid, which a linked axis names
// (Axis::linkedId): found at once, not by a walk over the items for each
// link. Points into the definition, which outlives it.
class TablesById {
public:
    explicit TablesById(const MapDefinition& definition);

    // The table whose uniqueid is `id`, the first of them when several
    // share it; nothing when none does.
    const MapItem* find(std::uint32_t id) const;

private:
    std::unordered_map<std::uint32_t, const MapItem*> tables_;
};

} // namespace kvarnol::maps
