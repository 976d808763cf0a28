#include "search/MapTexts.h"

#include "maps/MapValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace kvarnol {

namespace {

// A unit of "-" or "--" is a definition's way of giving none.
std::string shownUnits(const std::string& units) {
    const bool dashes = !units.empty() && units.find_first_not_of("- ") == std::string::npos;
    return dashes ? std::string() : units;
}

std::string withUnits(const std::string& value, const std::string& units) {
    const std::string shown = shownUnits(units);
    return shown.empty() ? value : value + " " + shown;
}

// Whether `value` is written exactly with `decimals` decimals.
bool exactWith(double value, int decimals) {
    const double scaled = value * std::pow(10.0, decimals);
    return std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::abs(scaled));
}

// The decimals to write a value before and after a change with: at least
// the definition's, as many as both need to be written exactly where a
// few more do (80,25 → 65,25, not 80,2 → 65,2), and more where the two
// would otherwise read the same.
int decimalsFor(double was, double is, int least) {
    constexpr int exactUpTo = 4;
    constexpr int most = 6;
    least = std::clamp(least, 0, most);
    for (int decimals = least; decimals <= exactUpTo; ++decimals)
        if (exactWith(was, decimals) && exactWith(is, decimals))
            return decimals;
    int decimals = least;
    while (decimals < most && was != is && czechNumber(was, decimals) == czechNumber(is, decimals))
        ++decimals;
    return decimals;
}

// The decimals and units of a change's values: none where they are stored
// numbers, which the item's equation could not scale.
int decimalsOf(const maps::ItemChange& change) {
    return change.valuesUnavailable.empty() ? change.item->decimals : 0;
}

std::string unitsOf(const maps::ItemChange& change) {
    return change.valuesUnavailable.empty() ? change.item->units : std::string();
}

ChangedMapRow rowOf(const maps::ItemChange& change, std::size_t index) {
    ChangedMapRow row{.title = change.item->title,
                      .cells = std::to_string(change.cellsChanged) + " z " +
                               std::to_string(change.cells),
                      .largest = {},
                      .tip = change.item->title,
                      .item = index};
    if (const auto& largest = change.largest) {
        const int decimals = decimalsFor(largest->before, largest->after, decimalsOf(change));
        row.largest = withUnits(czechNumber(largest->before, decimals) + " → " +
                                    czechNumber(largest->after, decimals),
                                unitsOf(change));
    } else if (const auto& axis = change.largestAxisChange) {
        const maps::Axis& changed = axis->axis == "x" ? change.item->x() : change.item->y();
        row.largest = withUnits("osa " + axis->axis + ": " + czechNumber(axis->before, -1) + " → " +
                                    czechNumber(axis->after, -1),
                                changed.units);
    } else if (!change.axesChanged.empty()) {
        row.largest = "změněna osa";
    }
    return row;
}

// Whether two changes are of one item that the definition holds twice
// over the same bytes (with another equation, or under another title).
bool sameBytes(const maps::ItemChange& a, const maps::ItemChange& b) {
    return a.place == b.place && a.rows == b.rows && a.columns == b.columns &&
           a.item->kind == b.item->kind;
}

std::string alsoAs(const maps::MapItem& item) {
    return "Tytéž bajty i jako „" + item.title + "“, rovnice " + item.equation;
}

// One row for each change, but one for the items over the same bytes.
std::vector<ChangedMapRow> rowsOf(const maps::MapChanges& changes) {
    std::vector<ChangedMapRow> rows;
    for (std::size_t i = 0; i < changes.items.size(); ++i) {
        const maps::ItemChange& change = changes.items[i];
        const auto same = std::ranges::find_if(rows, [&](const ChangedMapRow& row) {
            return sameBytes(changes.items[row.item], change);
        });
        if (same == rows.end())
            rows.push_back(rowOf(change, i));
        else
            same->tip += "\n" + alsoAs(*change.item);
    }
    return rows;
}

std::string_view kindText(std::optional<PlaceKind> kind) {
    if (!kind)
        return "neznámé";
    switch (*kind) {
    case PlaceKind::Checksum:
        return "kontrolní součty";
    case PlaceKind::Identification:
        return "identifikace";
    case PlaceKind::Numbers:
        break;
    }
    return "čísla";
}

// "Mimo mapy: kontrolní součty: 22 bajtů, neznámé: 3 bajty".
std::string outsideText(const maps::MapChanges& changes,
                        std::span<const std::optional<PlaceKind>> what) {
    if (changes.uncovered.empty())
        return {};
    // Checksums, identification, numbers, unknown.
    std::array<std::int64_t, 4> bytes{};
    for (std::size_t i = 0; i < changes.uncovered.size(); ++i) {
        const std::optional<PlaceKind> kind = i < what.size() ? what[i] : std::nullopt;
        bytes[kind ? static_cast<std::size_t>(*kind) : 3] += changes.uncovered[i].length();
    }
    std::string text = "Mimo mapy: ";
    bool first = true;
    for (std::size_t kind = 0; kind < bytes.size(); ++kind) {
        if (bytes[kind] == 0)
            continue;
        const auto known = kind < 3 ? std::optional(static_cast<PlaceKind>(kind)) : std::nullopt;
        text += std::string(first ? "" : ", ") + std::string(kindText(known)) + ": " +
                byteCount(bytes[kind]);
        first = false;
    }
    return text;
}

// Items outside the files that say nothing against the definition: a
// few of a large one.
std::string outsideItemsRemark(const maps::MapChanges& changes, std::span<const Misfit> misfits) {
    const auto notPlaced = std::ssize(changes.notPlaced);
    const bool saidAsMisfit = std::ranges::any_of(misfits, [](const Misfit& misfit) {
        return misfit.kind == Misfit::Kind::ItemsOutsideFiles;
    });
    if (notPlaced == 0 || saidAsMisfit)
        return {};
    return "Mimo soubory leží " + std::to_string(notPlaced) + " z " +
           std::to_string(changes.itemCount) + " položek definice.";
}

std::string misfitReason(const Misfit& misfit) {
    const std::string count = std::to_string(misfit.count);
    const std::string of = std::to_string(misfit.of);
    switch (misfit.kind) {
    case Misfit::Kind::RegionSize:
        return "popisuje soubor o " + byteCount(misfit.count) + ", soubory mají " +
               byteCount(misfit.of);
    case Misfit::Kind::NamedNumber:
        return "uvádí " + misfit.named + ", soubory nesou " + misfit.carried;
    case Misfit::Kind::ItemsOutsideFiles:
        return count + " z " + of + " položek leží mimo soubory";
    case Misfit::Kind::BytesOutsideItems:
        return count + " z " + of + " rozdílných bajtů neleží v žádné její položce";
    case Misfit::Kind::ValuesOutOfRange:
        return "hodnoty " + count + " z " + of + " změněných položek jsou mimo jejich rozsah";
    case Misfit::Kind::AxesDecreasing:
        return "osy " + count + " z " + of + " změněných tabulek nejsou rostoucí";
    }
    return {};
}

// An axis's values as texts: its values in the file, its labels, or the
// cells' numbers from 1; where the original's value differs, both.
std::vector<std::string> axisTexts(const maps::Axis& axis, const std::vector<double>& before,
                                   const std::vector<double>& after, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (at < after.size()) {
            std::string text = czechNumber(after[at], -1);
            if (at < before.size() && before[at] != after[at])
                text = czechNumber(before[at], -1) + " → " + text;
            texts.push_back(std::move(text));
        } else if (axis.source == maps::AxisSource::Labels && i < std::ssize(axis.labels)) {
            texts.push_back(axis.labels[at]);
        } else {
            texts.push_back(std::to_string(i + 1));
        }
    }
    return texts;
}

} // namespace

std::string byteCount(std::int64_t count) {
    const char* word = count == 1 ? "bajt" : (count >= 2 && count <= 4) ? "bajty" : "bajtů";
    return std::to_string(count) + " " + word;
}

// Negative decimals: as few as the value needs, up to six significant
// digits, as an axis's values are written.
std::string czechNumber(double value, int decimals) {
    char text[64];
    if (decimals < 0)
        std::snprintf(text, sizeof text, "%g", value);
    else
        std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 9), value);
    std::string written = text;
    std::ranges::replace(written, '.', ',');
    if (written.starts_with('-'))
        written.replace(0, 1, "−");
    return written;
}

MapsView noDefinitionChosen() {
    return {.summary = "Definice map: žádná – vyberte soubor XDF",
            .changed = {},
            .outside = {},
            .misfit = {},
            .note = {},
            .remark = {}};
}

MapsView definitionChosen(const std::string& name, const maps::MapDefinition& definition) {
    return {.summary = "Definice map: " + name + " (" + std::to_string(definition.items.size()) +
                       " položek)",
            .changed = {},
            .outside = {},
            .misfit = {},
            .note = {},
            .remark = {}};
}

std::string misfitText(std::span<const Misfit> misfits) {
    if (misfits.empty())
        return {};
    std::string text = "Definice k souborům zřejmě nepatří: ";
    for (std::size_t i = 0; i < misfits.size(); ++i)
        text += (i == 0 ? "" : "; ") + misfitReason(misfits[i]);
    return text + ".";
}

MapsView changedMapsOf(const std::string& name, const maps::MapChanges& changes,
                       std::span<const std::optional<PlaceKind>> what,
                       std::span<const Misfit> misfits) {
    MapsView view;
    view.summary = changes.items.empty()
                       ? std::string("Změněné mapy: žádné")
                       : "Změněné mapy (" + name + "): " + std::to_string(changes.items.size()) +
                             " z " + std::to_string(changes.itemCount);
    view.changed = rowsOf(changes);
    view.outside = outsideText(changes, what);
    view.misfit = misfitText(misfits);
    view.remark = outsideItemsRemark(changes, misfits);
    return view;
}

namespace {

// A cell's value in the tuned file and, where it differs, the original's.
MapCell cellOf(double was, double is, double largest, int decimals) {
    MapCell cell{.tuned = czechNumber(is, decimals),
                 .original = was == is ? std::string() : czechNumber(was, decimals),
                 .shade = largest > 0 ? std::clamp((is - was) / largest, -1.0, 1.0) : 0.0,
                 .readAloud = {}};
    cell.readAloud = cell.original.empty() ? cell.tuned : cell.tuned + ", původně " + cell.original;
    return cell;
}

// The scale of the changes, from the largest fall to the largest rise.
void setLegend(MapGrid& grid, double largest, int decimals, const std::string& units) {
    if (largest > 0) {
        grid.legendFall = withUnits(czechNumber(-largest, decimals), units);
        grid.legendRise = withUnits("+" + czechNumber(largest, decimals), units);
    }
    grid.legendEqual = "beze změny";
    grid.legendReadAloud = "Stupnice změn: od " + grid.legendFall + " do " + grid.legendRise;
}

} // namespace

MapGrid mapGridOf(const maps::MapDefinition& definition, const maps::ItemChange& change,
                  std::span<const std::uint8_t> original, std::span<const std::uint8_t> tuned) {
    const maps::MapItem& item = *change.item;
    const maps::ItemValues before = maps::readItemValues(definition, item, original);
    const maps::ItemValues after = maps::readItemValues(definition, item, tuned);
    const bool physical = !before.values.empty() && !after.values.empty();
    const auto& beforeValues = physical ? before.values : before.stored;
    const auto& afterValues = physical ? after.values : after.stored;
    const std::string units = physical ? shownUnits(item.units) : std::string();
    int decimals = physical ? item.decimals : 0;
    for (std::size_t cell = 0; cell < afterValues.size() && cell < beforeValues.size(); ++cell)
        if (beforeValues[cell] != afterValues[cell])
            decimals = std::max(decimals, decimalsFor(beforeValues[cell], afterValues[cell],
                                                      physical ? item.decimals : 0));

    MapGrid grid;
    grid.title = item.title;
    grid.units = units;
    grid.windowTitle = "Mapa: " + item.title;
    grid.heading = units.empty() ? item.title : item.title + " (" + units + ")";
    grid.columnsCaption = shownUnits(item.x().units);
    grid.rowsCaption = shownUnits(item.y().units);
    grid.corner =
        after.y.empty() ? "řádek" : (grid.rowsCaption.empty() ? "osa y" : grid.rowsCaption);
    grid.columns = axisTexts(item.x(), before.x, after.x, after.columns);
    grid.rows = axisTexts(item.y(), before.y, after.y, after.rows);
    const auto& largestCell = change.largest;
    const double largest = largestCell ? std::abs(largestCell->after - largestCell->before) : 0;
    for (std::size_t cell = 0; cell < afterValues.size() && cell < beforeValues.size(); ++cell)
        grid.cells.push_back(cellOf(beforeValues[cell], afterValues[cell], largest, decimals));
    setLegend(grid, largest, decimals, units);
    return grid;
}

namespace {

std::string hexOffset(std::int64_t offset) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%06llX", static_cast<unsigned long long>(offset));
    return text;
}

// "12 34 56 78", the first bytes of a region in one file.
std::string firstBytes(std::span<const std::uint8_t> file, const ByteRange& region) {
    constexpr std::int64_t shown = 4;
    std::string text;
    for (std::int64_t at = region.firstOffset();
         at <= region.lastOffset() && at < region.firstOffset() + shown; ++at) {
        char byte[4];
        if (at < std::ssize(file))
            std::snprintf(byte, sizeof byte, "%02X", file[static_cast<std::size_t>(at)]);
        else
            std::snprintf(byte, sizeof byte, "--");
        text += (text.empty() ? "" : " ") + std::string(byte);
    }
    return text;
}

std::string foundMapTitle(const FoundMap& map) {
    return "Mapa " + hexOffset(static_cast<std::int64_t>(map.firstCell)) + " (" +
           std::to_string(map.rows) + " × " + std::to_string(map.columns) + ", " +
           std::to_string(map.cellBytes * 8) + " bitů)";
}

std::string axisTitle(const FoundMap& axis) {
    const std::size_t count = axis.columns;
    const char* values = count == 1 ? "hodnota" : (count <= 4 ? "hodnoty" : "hodnot");
    return "Osa " + hexOffset(static_cast<std::int64_t>(axis.firstCell)) + " (" +
           std::to_string(count) + " " + values + ", " + std::to_string(axis.cellBytes * 8) +
           " bitů)";
}

std::int64_t numberAt(std::span<const std::uint8_t> file, std::size_t at, int bytes,
                      ByteOrder order) {
    return at + static_cast<std::size_t>(bytes) <= file.size()
               ? storedNumber(&file[at], bytes, order)
               : 0;
}

// A found axis's values as texts; where the original's differs, both.
std::vector<std::string> foundAxisTexts(const std::optional<FoundAxis>& axis, std::size_t count,
                                        ByteOrder order, std::span<const std::uint8_t> original,
                                        std::span<const std::uint8_t> tuned) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
        if (!axis || i >= axis->count) {
            texts.push_back(std::to_string(i + 1));
            continue;
        }
        const std::size_t at = axis->firstValue + i * static_cast<std::size_t>(axis->valueBytes);
        const std::int64_t was = numberAt(original, at, axis->valueBytes, order);
        const std::int64_t is = numberAt(tuned, at, axis->valueBytes, order);
        texts.push_back(was == is ? std::to_string(is)
                                  : std::to_string(was) + " → " + std::to_string(is));
    }
    return texts;
}

// The grid of stored numbers at `cellAt(row, column)` (none past the
// files), shaded by the largest change among them.
template <typename CellAt>
void fillNumbers(MapGrid& grid, std::size_t rows, std::size_t columns, int bytes, ByteOrder order,
                 std::span<const std::uint8_t> original, std::span<const std::uint8_t> tuned,
                 CellAt cellAt) {
    std::vector<std::optional<std::pair<std::int64_t, std::int64_t>>> numbers;
    double largest = 0;
    for (std::size_t row = 0; row < rows; ++row)
        for (std::size_t column = 0; column < columns; ++column) {
            const std::optional<std::size_t> at = cellAt(row, column);
            if (!at) {
                numbers.push_back(std::nullopt);
                continue;
            }
            const auto pair = std::pair(numberAt(original, *at, bytes, order),
                                        numberAt(tuned, *at, bytes, order));
            largest = std::max(largest, std::abs(static_cast<double>(pair.second - pair.first)));
            numbers.push_back(pair);
        }
    for (const auto& pair : numbers)
        grid.cells.push_back(pair ? cellOf(static_cast<double>(pair->first),
                                           static_cast<double>(pair->second), largest, 0)
                                  : MapCell{});
    setLegend(grid, largest, 0, {});
}

} // namespace

std::vector<ChangedMapRow> foundRowsOf(const FoundChanges& changes,
                                       std::span<const std::uint8_t> original,
                                       std::span<const std::uint8_t> tuned) {
    std::vector<ChangedMapRow> rows;
    for (std::size_t i = 0; i < changes.maps.size(); ++i) {
        const FoundMapChange& change = changes.maps[i];
        const std::string title = change.axis ? axisTitle(change.map) : foundMapTitle(change.map);
        rows.push_back(
            {.title = title,
             .cells = std::to_string(change.cellsChanged) + " z " +
                      std::to_string(change.map.cellCount()),
             .largest = std::to_string(change.before) + " → " + std::to_string(change.after),
             .tip = title + ", nalezená bez definice",
             .item = i});
    }
    for (std::size_t i = 0; i < changes.regions.size(); ++i) {
        const ByteRange& region = changes.regions[i];
        const std::string title =
            "Úsek " + hexOffset(region.firstOffset()) + ", " + byteCount(region.length());
        rows.push_back({.title = title,
                        .cells = {},
                        .largest = firstBytes(original, region) + " → " + firstBytes(tuned, region),
                        .tip = title + " mimo nalezené mapy",
                        .item = i});
    }
    return rows;
}

std::string foundSummaryOf(const FoundChanges& changes) {
    return "Bez definice: změněné mapy " + std::to_string(changes.maps.size()) + ", další úseky " +
           std::to_string(changes.regions.size());
}

MapGrid foundMapGridOf(const FoundMapChange& change, std::span<const std::uint8_t> original,
                       std::span<const std::uint8_t> tuned) {
    const FoundMap& map = change.map;
    MapGrid grid;
    grid.title = change.axis ? axisTitle(map) : foundMapTitle(map);
    grid.windowTitle = "Mapa: " + grid.title;
    grid.heading = grid.title + ", uložená čísla";
    grid.corner = map.rowAxis ? "osa y" : "řádek";
    grid.columns = foundAxisTexts(map.columnAxis, map.columns, map.order, original, tuned);
    grid.rows = foundAxisTexts(map.rowAxis, map.rows, map.order, original, tuned);
    fillNumbers(grid, map.rows, map.columns, map.cellBytes, map.order, original, tuned,
                [&](std::size_t row, std::size_t column) -> std::optional<std::size_t> {
                    return map.firstCell +
                           (row * map.columns + column) * static_cast<std::size_t>(map.cellBytes);
                });
    return grid;
}

MapGrid regionGridOf(const ByteRange& region, const RegionLayout& layout,
                     std::span<const std::uint8_t> original, std::span<const std::uint8_t> tuned) {
    const auto cellBytes = static_cast<std::size_t>(std::max(layout.cellBytes, 1));
    const std::size_t columns = std::max<std::size_t>(layout.columns, 1);
    const auto first = static_cast<std::size_t>(region.firstOffset());
    const std::size_t cells =
        (static_cast<std::size_t>(region.length()) + cellBytes - 1) / cellBytes;
    const std::size_t rows = (cells + columns - 1) / columns;
    MapGrid grid;
    grid.title = "Úsek " + hexOffset(region.firstOffset()) + ", " + byteCount(region.length());
    grid.windowTitle = grid.title;
    grid.heading = grid.title;
    grid.corner = "adresa";
    for (std::size_t column = 0; column < columns; ++column)
        grid.columns.push_back(std::to_string(column + 1));
    for (std::size_t row = 0; row < rows; ++row)
        grid.rows.push_back(
            hexOffset(static_cast<std::int64_t>(first + row * columns * cellBytes)));
    fillNumbers(grid, rows, columns, static_cast<int>(cellBytes), layout.order, original, tuned,
                [&](std::size_t row, std::size_t column) -> std::optional<std::size_t> {
                    const std::size_t cell = row * columns + column;
                    if (cell >= cells)
                        return std::nullopt;
                    return first + cell * cellBytes;
                });
    grid.layout = layout;
    return grid;
}

} // namespace kvarnol
