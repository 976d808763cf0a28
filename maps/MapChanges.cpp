#include "MapChanges.h"
#include "MapValues.h"
#include "Scaling.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace kvarnol::maps {

namespace {

std::span<const std::uint8_t> bytesOf(std::span<const std::uint8_t> file, const ByteRange& range) {
    return file.subspan(static_cast<std::size_t>(range.firstOffset()),
                        static_cast<std::size_t>(range.length()));
}

bool rangeDiffers(std::span<const std::uint8_t> original, std::span<const std::uint8_t> tuned,
                  const ByteRange& range) {
    return !std::ranges::equal(bytesOf(original, range), bytesOf(tuned, range));
}

std::optional<double> axisValueAt(const std::vector<double>& values, int index) {
    if (index < std::ssize(values))
        return values[index];
    return std::nullopt;
}

// What tells whether a cell changed: its stored number, for a flag only
// its own bits. Two stored numbers may scale to the same physical value.
const std::vector<double>& cellIdentities(const MapItem& item, const ItemValues& values) {
    return item.kind == ItemKind::Flag ? values.values : values.stored;
}

// The cells that changed, with their physical values where the equation
// gives them and their stored numbers otherwise.
void compareCells(const MapItem& item, const ItemValues& before, const ItemValues& after,
                  ItemChange& change) {
    const bool physical = !before.values.empty() && !after.values.empty();
    const auto& beforeValues = physical ? before.values : before.stored;
    const auto& afterValues = physical ? after.values : after.stored;
    if (!physical)
        change.valuesUnavailable = before.unavailableReason;
    const auto& beforeCells = cellIdentities(item, before);
    const auto& afterCells = cellIdentities(item, after);
    for (int row = 0; row < change.rows; ++row) {
        for (int column = 0; column < change.columns; ++column) {
            const auto cell = static_cast<std::size_t>(row * change.columns + column);
            if (beforeCells[cell] == afterCells[cell])
                continue;
            change.changes.push_back({row + 1, column + 1, axisValueAt(after.x, column),
                                      axisValueAt(after.y, row), beforeValues[cell],
                                      afterValues[cell]});
        }
    }
    change.cellsChanged = static_cast<int>(change.changes.size());
}

class Comparison {
public:
    Comparison(const MapDefinition& definition, std::span<const std::uint8_t> original,
               std::span<const std::uint8_t> tuned)
        : definition_(definition), original_(original), tuned_(tuned),
          placedSize_(static_cast<std::int64_t>(std::min(original.size(), tuned.size()))) {
        // The first table of each id, as MapDefinition::tableWithId finds
        // it, without a walk over the items for each linked axis.
        for (const MapItem& item : definition.items)
            if (item.kind == ItemKind::Table && item.uniqueId)
                tablesById_.emplace(*item.uniqueId, &item);
    }

    MapChanges run() {
        result_.itemCount = std::ssize(definition_.items);
        for (const MapItem& item : definition_.items)
            compareItem(item);
        findUncovered();
        return std::move(result_);
    }

private:
    void compareItem(const MapItem& item) {
        const Placement placement = placeItem(item, placedSize_);
        if (!placement.placed()) {
            ++result_.notPlaced;
            return;
        }
        covered_.push_back(*placement.range);
        ItemChange change;
        change.item = &item;
        change.place = *placement.range;
        change.rows = item.cells.rows;
        change.columns = item.cells.columns;
        change.cells = item.cells.cellCount();
        if (item.kind == ItemKind::Table)
            compareAxes(item, change);
        if (rangeDiffers(original_, tuned_, *placement.range))
            compareCells(item, readItemValues(definition_, item, original_, scalings_),
                         readItemValues(definition_, item, tuned_, scalings_), change);
        if (change.cellsChanged > 0 || !change.axesChanged.empty())
            result_.items.push_back(std::move(change));
    }

    void compareAxes(const MapItem& table, ItemChange& change) {
        const std::pair<const char*, const Axis*> axes[] = {{"x", &table.x}, {"y", &table.y}};
        for (const auto& [name, axis] : axes) {
            const auto place = axisPlace(*axis);
            if (!place)
                continue;
            if (axis->source == AxisSource::Embedded)
                covered_.push_back(*place);
            if (rangeDiffers(original_, tuned_, *place))
                change.axesChanged.emplace_back(name);
        }
    }

    // The bytes whose difference a change of the axis makes: its own cells
    // or the linked table's; nothing for an axis without data.
    std::optional<ByteRange> axisPlace(const Axis& axis) const {
        if (axis.source == AxisSource::Embedded)
            return placeCells(axis.cells, placedSize_).range;
        if (axis.source == AxisSource::Linked)
            if (const auto table = tablesById_.find(axis.linkedId); table != tablesById_.end())
                return placeItem(*table->second, placedSize_).range;
        return std::nullopt;
    }

    // The first differing byte from the 0-based `offset` on, or `end`. Equal
    // bytes are passed over a stretch at a time; past the shorter file's end
    // every byte differs.
    std::int64_t nextDifference(std::int64_t offset, std::int64_t end) const {
        constexpr std::int64_t stretch = 64;
        const std::int64_t common = std::min(end, placedSize_);
        while (offset + stretch <= common &&
               std::memcmp(original_.data() + offset, tuned_.data() + offset, stretch) == 0)
            offset += stretch;
        while (offset < common && original_[offset] == tuned_[offset])
            ++offset;
        return offset;
    }

    // The differing bytes from the 0-based `begin` to before `end`.
    void addDiffering(std::int64_t begin, std::int64_t end) {
        for (std::int64_t offset = nextDifference(begin, end); offset < end;
             offset = nextDifference(offset + 1, end))
            addUncovered(offset + 1);
    }

    // Walks the differing bytes beside the covered ranges, in file order.
    void findUncovered() {
        std::ranges::sort(covered_, {}, &ByteRange::first);
        const auto size = static_cast<std::int64_t>(std::max(original_.size(), tuned_.size()));
        std::int64_t notCovered = 0; // the first byte after those covered so far, 0-based
        for (const ByteRange& range : covered_) {
            addDiffering(notCovered, std::min(range.firstOffset(), size));
            notCovered = std::max(notCovered, range.lastOffset() + 1);
        }
        addDiffering(notCovered, size);
    }

    void addUncovered(std::int64_t position) {
        ++result_.uncoveredBytes;
        if (!result_.uncovered.empty() && result_.uncovered.back().last + 1 == position)
            result_.uncovered.back().last = position;
        else
            result_.uncovered.push_back({position, position});
    }

    const MapDefinition& definition_;
    std::span<const std::uint8_t> original_;
    std::span<const std::uint8_t> tuned_;
    std::int64_t placedSize_;
    std::unordered_map<std::uint32_t, const MapItem*> tablesById_;
    Scalings scalings_;
    std::vector<ByteRange> covered_;
    MapChanges result_;
};

} // namespace

MapChanges compareMaps(const MapDefinition& definition, std::span<const std::uint8_t> original,
                       std::span<const std::uint8_t> tuned) {
    return Comparison(definition, original, tuned).run();
}

} // namespace kvarnol::maps
