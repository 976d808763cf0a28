/*
 * Takes the tables found in the original alone and compares their cells with the bytes at the same
 * offsets of the tuned file. Changed tables and changed axes end up in one list in file order,
 * while all kept tables and axes, changed or not, mask the bytes that are gathered into regions.
 * Tables count offsets from 0, byte ranges count positions from 1, and both include their last
 * byte. With a definition, tables touching its items drop out first and no regions are made.
 */
#include "comparison/FoundMapChanges.h"

#include "engine/MapFinder.h"
#include "maps/CellPlacement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kvarnol {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The cells of `map` that differ; nothing where none does or the shorter
// file ends before the table.
std::optional<FoundMapChange> changeOf(const FoundMap& map, Bytes original, Bytes tuned) {
    // lastByte is the offset of the last byte itself: a table ending at offset 99 needs 100 bytes
    // in both files. The reads below rely on this check.
    if (map.lastByte() >= std::min(original.size(), tuned.size()))
        return std::nullopt;
    FoundMapChange change{.map = map};
    // Lies below any absolute difference, so the first differing cell is taken; after that only a
    // strictly larger change replaces it.
    std::int64_t largest = -1;
    for (std::size_t cell = 0; cell < map.cellCount(); ++cell) {
        const std::size_t at = map.firstCell + cell * static_cast<std::size_t>(map.cellBytes);
        if (std::memcmp(original.data() + at, tuned.data() + at,
                        static_cast<std::size_t>(map.cellBytes)) == 0)
            continue;
        ++change.cellsChanged;
        const std::int64_t before = storedNumber(original.data() + at, map.cellBytes, map.order);
        const std::int64_t after = storedNumber(tuned.data() + at, map.cellBytes, map.order);
        if (std::abs(after - before) > largest) {
            largest = std::abs(after - before);
            // Cells are counted row by row: with 16 columns, cell 35 is in row 3 (35 / 16 = 2) and
            // column 4 (35 % 16 = 3).
            change.row = static_cast<int>(cell / map.columns) + 1;
            change.column = static_cast<int>(cell % map.columns) + 1;
            change.before = before;
            change.after = after;
        }
    }
    if (change.cellsChanged == 0)
        return std::nullopt;
    return change;
}

// The axes of the tables found, each once (tables share axes), as rows of
// their values: a tuner changes an axis as he changes a table. None that
// lies in a table's cells.
std::vector<FoundMap> sharedAxesOf(const std::vector<FoundMap>& maps) {
    std::vector<FoundMap> axes;
    for (const FoundMap& map : maps)
        for (const auto& axis : {map.columnAxis, map.rowAxis}) {
            if (!axis)
                continue;
            FoundMap row;
            row.firstCell = axis->firstValue;
            row.columns = axis->count;
            row.cellBytes = axis->valueBytes;
            row.order = map.order;
            row.foundBy = map.foundBy;
            axes.push_back(row);
        }
    // unique drops only neighbours, so shared axes must first be brought side by side. The first
    // byte alone decides that two axes are the same.
    std::ranges::sort(axes, {}, &FoundMap::firstCell);
    axes.erase(std::unique(
                   axes.begin(), axes.end(),
                   [](const FoundMap& a, const FoundMap& b) { return a.firstCell == b.firstCell; }),
               axes.end());
    std::erase_if(axes, [&](const FoundMap& axis) {
        // Two inclusive ranges meet when neither starts after the other ends, so a single shared
        // byte is enough to drop the axis.
        return std::ranges::any_of(maps, [&](const FoundMap& map) {
            return map.firstCell <= axis.lastByte() && axis.firstCell <= map.lastByte();
        });
    });
    return axes;
}

// The bytes each item of the definition and its axes take, sorted.
std::vector<ByteRange> placesOfItems(const maps::MapDefinition& definition, std::int64_t size) {
    std::vector<ByteRange> places;
    for (const maps::MapItem& item : definition.items) {
        if (const auto place = maps::placeCells(item.cells, size).range)
            places.push_back(*place);
        if (!item.axes)
            continue;
        for (const maps::Axis* axis : {&item.x(), &item.y()})
            if (axis->source == maps::AxisSource::Embedded)
                if (const auto place = maps::placeCells(axis->cells, size).range)
                    places.push_back(*place);
    }
    std::ranges::sort(places, {}, &ByteRange::first);
    return places;
}

bool overlapsAny(const FoundMap& map, std::span<const ByteRange> places) {
    // Moves the table to positions from 1, as the places have them: offsets 0 to 15 become 1 to
    // 16, so a place starting at 16 overlaps and one starting at 17 does not.
    const auto first = static_cast<std::int64_t>(map.firstCell) + 1;
    const auto last = static_cast<std::int64_t>(map.lastByte()) + 1;
    return std::ranges::any_of(
        places, [&](const ByteRange& place) { return place.first <= last && first <= place.last; });
}

// The differing bytes outside the tables, as regions.
std::vector<ByteRange> regionsOutside(const std::vector<FoundMap>& maps, Bytes original,
                                      Bytes tuned) {
    const std::size_t common = std::min(original.size(), tuned.size());
    const std::size_t longest = std::max(original.size(), tuned.size());
    std::vector<ByteRange> regions;
    std::size_t next = 0;         // the first table that may still hold the offset
    std::size_t nextAtRegion = 0; // `next` at the last region's last byte
    for (std::size_t offset = 0; offset < longest; ++offset) {
        // Past the shorter file's end the first test fails before either file is indexed, so the
        // longer file's tail counts as differing.
        if (offset < common && original[offset] == tuned[offset])
            continue;
        // The index only moves forward, which needs the tables sorted by their first cell.
        while (next < maps.size() && maps[next].lastByte() < offset)
            ++next;
        if (next < maps.size() && maps[next].firstCell <= offset) {
            // Jumps to the table's last byte and lets the loop step past it: in a table at 32 to
            // 47, offset 40 becomes 47, then 48.
            offset = maps[next].lastByte();
            continue;
        }
        const auto position = static_cast<std::int64_t>(offset) + 1;
        // Near the last region it joins it, unless a table lies between.
        const bool joins = !regions.empty() && position - regions.back().last <= regionGap &&
                           std::none_of(maps.begin() + static_cast<std::ptrdiff_t>(nextAtRegion),
                                        maps.begin() + static_cast<std::ptrdiff_t>(next),
                                        [&](const FoundMap& map) {
                                            return static_cast<std::int64_t>(map.firstCell) + 1 >
                                                   regions.back().last;
                                        });
        // With a regionGap of 16, a region ending at 100 takes in position 116, with 15 bytes
        // between, while 117 opens a new one.
        if (joins)
            regions.back().last = position;
        else
            regions.push_back({position, position});
        // Lets the next differing byte look only at the tables passed since this one. A table
        // without changes parts two regions as well.
        nextAtRegion = next;
    }
    return regions;
}

} // namespace

FoundChanges compareFoundMaps(Bytes original, Bytes tuned,
                              std::span<const KnownPlace> originalPlaces,
                              std::span<const KnownPlace> tunedPlaces,
                              const maps::MapDefinition* definition) {
    std::vector<FoundMap> found = findMaps(original);
    if (definition) {
        const auto places = placesOfItems(
            *definition, static_cast<std::int64_t>(std::min(original.size(), tuned.size())));
        // Done before the axes are gathered, so an axis used only by dropped tables goes with
        // them.
        std::erase_if(found, [&](const FoundMap& map) { return overlapsAny(map, places); });
    }
    FoundChanges changes;
    for (const FoundMap& map : found)
        if (auto change = changeOf(map, original, tuned))
            changes.maps.push_back(std::move(*change));
    // Starts from the unchanged tables too, since they still keep regions on either side apart.
    std::vector<FoundMap> explained = found;
    for (const FoundMap& axis : sharedAxesOf(found)) {
        if (auto change = changeOf(axis, original, tuned)) {
            change->axis = true;
            changes.maps.push_back(std::move(*change));
        }
        explained.push_back(axis);
    }
    std::ranges::sort(changes.maps, {},
                      [](const FoundMapChange& change) { return change.map.firstCell; });
    // The axes were appended behind the tables; regionsOutside needs them all in file order.
    std::ranges::sort(explained, {}, &FoundMap::firstCell);
    if (!definition) {
        changes.regions = regionsOutside(explained, original, tuned);
        changes.regionWhat = whatDiffers(changes.regions, originalPlaces, tunedPlaces);
    }
    return changes;
}

} // namespace kvarnol
