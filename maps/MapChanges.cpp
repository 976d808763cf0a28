/*
 * Compares an original and a tuned file item by item through a map definition, and gathers the
 * differing bytes that lie in none of the placed items. Each item is placed by the shorter file's
 * size, so that its bytes exist in both, and its raw bytes are compared before any are read as
 * numbers. The places met on the way collect in one shared list, which is complete after the last
 * item; the walk over the uncovered bytes therefore comes last.
 */
#include "maps/MapChanges.h"
#include "maps/MapValues.h"
#include "maps/Scaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace kvarnol::maps {

namespace {

// The range must lie within the file, as subspan does not check it; places found by the shorter
// file's size do so for both files.
std::span<const std::uint8_t> bytesOf(std::span<const std::uint8_t> file, const ByteRange& range) {
    return file.subspan(static_cast<std::size_t>(range.firstOffset()),
                        static_cast<std::size_t>(range.length()));
}

bool rangeDiffers(std::span<const std::uint8_t> original, std::span<const std::uint8_t> tuned,
                  const ByteRange& range) {
    return !std::ranges::equal(bytesOf(original, range), bytesOf(tuned, range));
}

// An axis can give fewer values than the table has rows or columns; the cell is then told without
// a value on that axis.
std::optional<double> axisValueAt(const std::vector<double>& values, int index) {
    if (index < std::ssize(values))
        return values[index];
    return std::nullopt;
}

// Whether `candidate` changed its cell more than `largest` did; a NaN
// change is never larger, nor outdone.
bool changedMore(const CellChange& candidate, const CellChange& largest) {
    return std::abs(largest.after - largest.before) < std::abs(candidate.after - candidate.before);
}

// Good for a single run: the covered ranges and the result pile up in members, and run() moves the
// result out. The definition and both files are referred to, not copied, and must outlive the
// object.
class Comparison {
public:
    Comparison(const MapDefinition& definition, std::span<const std::uint8_t> original,
               std::span<const std::uint8_t> tuned, MapComparison keep)
        : definition_(definition), original_(original), tuned_(tuned), keep_(keep),
          placedSize_(static_cast<std::int64_t>(std::min(original.size(), tuned.size()))),
          tables_(definition) {}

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
            result_.notPlaced.push_back({&item, placement.notPlacedReason});
            return;
        }
        // Counts as covered even if the item turns out unchanged, so a byte in which only bits
        // beside a flag's mask differ is not listed as uncovered.
        covered_.push_back(*placement.range);
        ItemChange change;
        change.item = &item;
        change.place = *placement.range;
        change.rows = item.cells.rows;
        change.columns = item.cells.columns;
        change.cells = item.cells.cellCount();
        if (item.kind == ItemKind::Table)
            compareAxes(item, change);
        // The range runs from the first cell to the last and takes in any gaps that strides leave
        // between them, so it can differ although no cell does; the check below then drops the
        // item.
        if (rangeDiffers(original_, tuned_, *placement.range))
            compareCells(item, change);
        if (change.cellsChanged == 0 && change.axesChanged.empty())
            return;
        if (item.kind == ItemKind::Table)
            change.axisDecreases = anyDecreases(tunedAxesOf(item));
        result_.items.push_back(std::move(change));
    }

    // The cells whose bytes differ (for a flag, whose flag differs: its
    // other bits are no part of it), with their physical values where the
    // equation gives them and their stored numbers otherwise. Equal bytes
    // are no change, whatever number they hold (NaN too), and only the
    // cells that changed are read as numbers.
    void compareCells(const MapItem& item, ItemChange& change) {
        const CellStorage& cells = item.cells;
        const bool flag = item.kind == ItemKind::Flag;
        const auto scaling = flag ? nullptr : scalings_.of(item.equation);
        // A flag has no scaling, and the short circuit keeps the null pointer from being followed.
        const bool physical = flag || scaling->works();
        if (!physical)
            change.valuesUnavailable = scaling->problem();
        const int size = cellBytes(cells);
        const auto valueAt = [&](const std::uint8_t* bytes) {
            if (flag)
                return flagValueAt(cells, bytes, item.mask);
            const double stored = storedNumberAt(cells, bytes);
            return physical ? (*scaling)(stored) : stored;
        };
        std::optional<AxisValues> axes; // read once a cell changed
        for (int row = 0; row < change.rows; ++row) {
            for (int column = 0; column < change.columns; ++column) {
                // The offset is set, as the item was placed. With 2-byte cells, no strides given,
                // row-major and 4 columns, row 1 and column 2 lie 1 * 8 + 2 * 2 = 12 bytes after
                // the first cell.
                const std::int64_t at = *cells.offset + cellDistance(cells, row, column);
                const std::uint8_t* before = original_.data() + at;
                const std::uint8_t* after = tuned_.data() + at;
                if (std::memcmp(before, after, static_cast<std::size_t>(size)) == 0)
                    continue;
                const double was = valueAt(before);
                const double is = valueAt(after);
                if (flag && was == is)
                    continue;
                // The limits are held against physical values, so raw stored numbers are not
                // tested. One value outside, before or after, marks the whole item.
                if (physical && !flag && item.range)
                    change.outsideRange =
                        change.outsideRange || !item.range->holds(was) || !item.range->holds(is);
                if (!axes)
                    axes = tunedAxesOf(item);
                addCellChange({row + 1, column + 1, axisValueAt(axes->x, column),
                               axisValueAt(axes->y, row), was, is},
                              change);
            }
        }
    }

    struct AxisValues {
        std::vector<double> x;
        std::vector<double> y;
    };

    // The values of a table's axes in the tuned file, which its changed
    // cells are told at.
    AxisValues tunedAxesOf(const MapItem& item) {
        if (item.kind != ItemKind::Table)
            return {};
        return {readAxisValues(tables_, item.x(), tuned_, scalings_),
                readAxisValues(tables_, item.y(), tuned_, scalings_)};
    }

    static bool anyDecreases(const AxisValues& axes) {
        // Finds a neighbour pair whose left value is greater: 1000, 2000, 1500 decreases, while
        // 1000, 1000 does not. An empty axis and a pair with a NaN count as no decrease.
        const auto decreases = [](const std::vector<double>& values) {
            return std::adjacent_find(values.begin(), values.end(), std::greater<>()) !=
                   values.end();
        };
        return decreases(axes.x) || decreases(axes.y);
    }

    // The count and the largest change are kept even when the single cells are not asked for. Of
    // equally large changes the first in row order stays.
    void addCellChange(const CellChange& cell, ItemChange& change) const {
        ++change.cellsChanged;
        if (!change.largest || changedMore(cell, *change.largest))
            change.largest = cell;
        if (keep_.everyCell)
            change.changes.push_back(cell);
    }

    void compareAxes(const MapItem& table, ItemChange& change) {
        const std::pair<const char*, const Axis*> axes[] = {{"x", &table.x()}, {"y", &table.y()}};
        for (const auto& [name, axis] : axes) {
            const auto place = axisPlace(*axis);
            if (!place)
                continue;
            // An embedded axis has bytes of its own beside the table's cells. A linked axis is
            // another table of the definition, which is covered as an item itself.
            if (axis->source == AxisSource::Embedded)
                covered_.push_back(*place);
            if (rangeDiffers(original_, tuned_, *place)) {
                change.axesChanged.emplace_back(name);
                noteLargestAxisChange(name, *axis, change);
            }
        }
    }

    // Both axes share one largest change, compared by plain size whatever their units: 40 on x
    // stays ahead of 0.5 on y. Bytes that differ without changing a value leave it unset, though
    // the axis is still named as changed.
    void noteLargestAxisChange(const char* name, const Axis& axis, ItemChange& change) {
        const std::vector<double> before = readAxisValues(tables_, axis, original_, scalings_);
        const std::vector<double> after = readAxisValues(tables_, axis, tuned_, scalings_);
        const std::size_t count = std::min(before.size(), after.size());
        for (std::size_t i = 0; i < count; ++i) {
            const double size = std::abs(after[i] - before[i]);
            const auto& largest = change.largestAxisChange;
            if (size > 0 && (!largest || size > std::abs(largest->after - largest->before)))
                change.largestAxisChange = {name, static_cast<int>(i) + 1, before[i], after[i]};
        }
    }

    // The bytes whose difference a change of the axis makes: its own cells
    // or the linked table's; nothing for an axis without data.
    std::optional<ByteRange> axisPlace(const Axis& axis) const {
        if (axis.source == AxisSource::Embedded)
            return placeCells(axis.cells, placedSize_).range;
        if (axis.source == AxisSource::Linked)
            if (const MapItem* table = tables_.find(axis.linkedId))
                return placeItem(*table, placedSize_).range;
        return std::nullopt;
    }

    // The first differing byte from the 0-based `offset` on, or `end`. Equal
    // bytes are passed over a stretch at a time; past the shorter file's end
    // every byte differs.
    std::int64_t nextDifference(std::int64_t offset, std::int64_t end) const {
        constexpr std::int64_t stretch = 64;
        // With an end of 200 and a shorter file of 150 bytes, two stretches reach 128, single
        // bytes go on to 150, and 150 is returned as differing, since one file has no such byte.
        // An offset already past the common part comes back as it is.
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
        // The walk below needs the ranges by their start; they were collected in the definition's
        // order and may overlap.
        std::ranges::sort(covered_, {}, &ByteRange::first);
        const auto size = static_cast<std::int64_t>(std::max(original_.size(), tuned_.size()));
        std::int64_t notCovered = 0; // the first byte after those covered so far, 0-based
        for (const ByteRange& range : covered_) {
            addDiffering(notCovered, std::min(range.firstOffset(), size));
            // The maximum keeps a range inside an earlier one from moving the walk back: after
            // offsets 0 to 99, a range of 10 to 19 leaves it at 100. The next call then begins
            // past its end and adds nothing.
            notCovered = std::max(notCovered, range.lastOffset() + 1);
        }
        addDiffering(notCovered, size);
    }

    // Takes 1-based positions in rising order, which lets it look at the last range alone: 5, 6
    // and 9 become 5 to 6 and 9 to 9, three bytes in all.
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
    MapComparison keep_;
    // The shorter file's size, by which items and axes are placed.
    std::int64_t placedSize_;
    TablesById tables_;
    Scalings scalings_;
    std::vector<ByteRange> covered_;
    MapChanges result_;
};

} // namespace

// The changes point to items inside the definition, so it must outlive the result.
MapChanges compareMaps(const MapDefinition& definition, std::span<const std::uint8_t> original,
                       std::span<const std::uint8_t> tuned, MapComparison keep) {
    return Comparison(definition, original, tuned, keep).run();
}

} // namespace kvarnol::maps
