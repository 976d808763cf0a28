/*
 * Turns the differences between two files, sorted by the items of a map definition, into plain
 * text or JSON. readDefinition starts a ChangedMaps with the parsed definition and no changes;
 * until `changes` is filled in, printChangedMaps prints nothing and writeJson writes null. Both
 * outputs then read titles, units and decimal places through the item pointers in the changes, so
 * the definition must outlive them. The small helpers each build one phrase or line, and the text
 * and JSON paths share kindName and misfitText, which keeps their wording the same.
 */
#include "cli/ChangedMaps.h"
#include "cli/Differences.h"
#include "cli/Output.h"
#include "maps/XdfReader.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace kvarnol::cli {

namespace {

// The switch has no default; Flag leaves it by `break`, so the return at the end serves flags and
// also gives a result for a value that is no enumerator.
std::string_view kindName(maps::ItemKind kind) {
    switch (kind) {
    case maps::ItemKind::Table:
        return "table";
    case maps::ItemKind::Constant:
        return "constant";
    case maps::ItemKind::Flag:
        break;
    }
    return "flag";
}

// A value as the definition shows it: with its decimal places.
std::string shown(double value, int decimals) {
    std::ostringstream text;
    // `fixed` makes the precision count digits after the point, so 30 with 2 decimals is "30.00".
    // The clamp keeps a definition's odd counts usable: -1 is taken as 0, and 12 as 9.
    text << std::fixed << std::setprecision(std::clamp(decimals, 0, 9)) << value;
    return text.str();
}

// An axis's value, whose decimal places the definition does not keep: six
// significant digits at most.
std::string axisValue(double value) {
    std::ostringstream text;
    // The stream's default format drops trailing zeros and turns to an exponent for large numbers:
    // 2000 gives "2000", 0.1234567 gives "0.123457" and 1234567 gives "1.23457e+06".
    text << value;
    return text.str();
}

std::string withUnits(const std::string& value, const std::string& units) {
    return units.empty() ? value : value + " " + units;
}

// A non-empty `valuesUnavailable` is the reason why the cells hold stored numbers instead of
// converted values. The item's decimals and units would then mislabel them, so both are left out:
// "30.00 → 33.75 grad KW" in the usual case, "40 → 45" for stored numbers.
std::string beforeAndAfter(const maps::ItemChange& change, const maps::CellChange& cell) {
    const int decimals = change.valuesUnavailable.empty() ? change.item->decimals : 0;
    const std::string units = change.valuesUnavailable.empty() ? change.item->units : "";
    return withUnits(shown(cell.before, decimals) + " → " + shown(cell.after, decimals), units);
}

// "KFZW  table  12 of 192 cells  largest 30.00 → 33.75 grad KW  axis x
// changed".
std::string itemLine(const maps::ItemChange& change) {
    std::string line = change.item->title + "  " + std::string(kindName(change.item->kind)) + "  " +
                       std::to_string(change.cellsChanged) + " of " + std::to_string(change.cells) +
                       (change.cells == 1 ? " cell" : " cells");
    if (change.largest)
        line += "  " + beforeAndAfter(change, *change.largest);
    // Changed axes are listed apart from the cell count, so an item can appear here with 0 changed
    // cells and still say why.
    for (const std::string& axis : change.axesChanged)
        line += "  axis " + axis + " changed";
    if (!change.valuesUnavailable.empty())
        line += "  (stored numbers: " + change.valuesUnavailable + ")";
    return line;
}

// "row 3, column 4 (x 2000, y 50): 10.50 → 12.00 grad KW".
std::string cellLine(const maps::ItemChange& change, const maps::CellChange& cell) {
    std::string line =
        "row " + std::to_string(cell.row) + ", column " + std::to_string(cell.column);
    // Either coordinate may be absent, so the text is gathered first and the brackets are added
    // only if there is some: "(x 2000, y 50)", "(y 50)" or nothing. The comma depends on x having
    // been written.
    std::string axes;
    if (cell.x)
        axes += "x " + axisValue(*cell.x);
    if (cell.y)
        axes += std::string(axes.empty() ? "" : ", ") + "y " + axisValue(*cell.y);
    if (!axes.empty())
        line += " (" + axes + ")";
    return line + ": " + beforeAndAfter(change, cell);
}

// `what` runs parallel to `changes.uncovered` by index but may be shorter, or empty as it is by
// default. A range past its end is printed without a kind.
void printUncovered(const maps::MapChanges& changes, std::span<const std::optional<PlaceKind>> what,
                    std::ostream& out, bool everyRange) {
    if (changes.uncovered.empty())
        return;
    out << "Differing bytes that no map covers: " << changes.uncoveredBytes << " in "
        << changes.uncovered.size() << (changes.uncovered.size() == 1 ? " range" : " ranges")
        << '\n';
    // The headline above counts every range, whatever is listed here. If `rangesListed` were 20,
    // then 50 ranges would give 20 lines and "… 30 more"; with `everyRange` the two counts are
    // equal and that last line is not printed.
    const std::size_t listed =
        everyRange ? changes.uncovered.size() : std::min(changes.uncovered.size(), rangesListed);
    for (std::size_t i = 0; i < listed; ++i)
        out << "  " << rangeLine(changes.uncovered[i], i < what.size() ? what[i] : std::nullopt)
            << '\n';
    if (listed < changes.uncovered.size())
        out << "  … " << changes.uncovered.size() - listed << " more\n";
}

// Writes an absent value as null, so that the key stays in the object. Both branches are spelled
// out as JSON because a conditional needs one common type.
nlohmann::ordered_json optionalNumber(const std::optional<double>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// "  Title  REASON" under the count of the items not placed.
void printNotPlaced(const maps::MapChanges& changes, std::ostream& out) {
    if (changes.notPlaced.empty())
        return;
    out << "Items not placed in these files: " << changes.notPlaced.size() << '\n';
    for (const maps::NotPlaced& item : changes.notPlaced)
        out << "  " << item.item->title << "  " << item.reason << '\n';
}

// Keys come out in the order they are set here, since ordered_json keeps insertion order. Offsets
// and values go out as plain numbers, without the rounding that the text output applies.
nlohmann::ordered_json toJson(const maps::ItemChange& change, bool everyCell) {
    nlohmann::ordered_json item;
    item["title"] = change.item->title;
    // Only the first category is written, and null for an item that has none; front() on an empty
    // list would be undefined.
    item["category"] = change.item->categories.empty()
                           ? nlohmann::ordered_json(nullptr)
                           : nlohmann::ordered_json(change.item->categories.front());
    item["kind"] = kindName(change.item->kind);
    item["first"] = change.place.first;
    item["last"] = change.place.last;
    item["rows"] = change.rows;
    item["columns"] = change.columns;
    item["cells"] = change.cells;
    item["cells_changed"] = change.cellsChanged;
    item["axes_changed"] = change.axesChanged;
    // Without `everyCell` the "changes" key is left out altogether, so a reader can tell cells
    // that were not asked for from an empty list.
    if (!everyCell)
        return item;
    auto cells = nlohmann::ordered_json::array();
    for (const maps::CellChange& cell : change.changes)
        cells.push_back({{"row", cell.row},
                         {"column", cell.column},
                         {"x", optionalNumber(cell.x)},
                         {"y", optionalNumber(cell.y)},
                         {"before", cell.before},
                         {"after", cell.after}});
    item["changes"] = std::move(cells);
    return item;
}

// The short id that goes beside misfitText's sentence in the JSON. A new kind needs a case in both
// functions, or it falls through to an empty string.
std::string_view misfitId(Misfit::Kind kind) {
    switch (kind) {
    case Misfit::Kind::RegionSize:
        return "region-size";
    case Misfit::Kind::NamedNumber:
        return "named-number";
    case Misfit::Kind::ItemsOutsideFiles:
        return "items-outside-files";
    case Misfit::Kind::BytesOutsideItems:
        return "bytes-outside-items";
    case Misfit::Kind::ValuesOutOfRange:
        return "values-out-of-range";
    case Misfit::Kind::AxesDecreasing:
        return "axes-decreasing";
    }
    return "";
}

void printMisfits(const std::vector<Misfit>& misfits, std::ostream& out) {
    if (misfits.empty())
        return;
    out << "Warning: the definition does not seem to belong to these files: ";
    for (std::size_t i = 0; i < misfits.size(); ++i)
        out << (i == 0 ? "" : "; ") << misfitText(misfits[i]);
    out << ".\n";
}

} // namespace

// `count` and `of` change meaning with the kind. For RegionSize they are two sizes, the
// definition's and the files'; for the kinds below NamedNumber they are a part and its whole, as
// in "3 of its 40 items". NamedNumber uses neither, but the two strings `named` and `carried`.
std::string misfitText(const Misfit& misfit) {
    const std::string count = std::to_string(misfit.count);
    const std::string of = std::to_string(misfit.of);
    switch (misfit.kind) {
    case Misfit::Kind::RegionSize:
        return "its region is " + count + " bytes, the files " + of;
    case Misfit::Kind::NamedNumber:
        return "it names " + misfit.named + ", the files carry " + misfit.carried;
    case Misfit::Kind::ItemsOutsideFiles:
        return count + " of its " + of + " items lie outside the files";
    case Misfit::Kind::BytesOutsideItems:
        return count + " of " + of + " differing bytes lie in none of its items";
    case Misfit::Kind::ValuesOutOfRange:
        return count + " of " + of + " changed items leave the range it gives them";
    case Misfit::Kind::AxesDecreasing:
        return "the axes of " + count + " of " + of + " changed tables fall";
    }
    return {};
}

std::optional<ChangedMaps> readDefinition(FileSystem& files, const std::string& path,
                                          std::ostream& errors) {
    try {
        // `changes` stays unset, so no pointer into the definition exists yet while the object is
        // moved into the optional that is returned.
        return ChangedMaps{path, maps::readXdfFile(files, path), std::nullopt};
    } catch (const std::exception& error) {
        errors << path << ": " << reasonOf(error) << '\n';
        return std::nullopt;
    }
}

void printChangedMaps(const ChangedMaps& maps, std::ostream& out, bool everyRange) {
    if (!maps.changes)
        return;
    const maps::MapChanges& changes = *maps.changes;
    printMisfits(maps.misfits, out);
    out << "Changed maps (" << maps.definitionPath << "): " << changes.items.size() << " of "
        << changes.itemCount << '\n';
    for (const maps::ItemChange& change : changes.items) {
        out << "  " << itemLine(change) << '\n';
        // Prints whatever cells the comparison kept, without asking `everyCell`; writeJson does
        // ask it.
        for (const maps::CellChange& cell : change.changes)
            out << "    " << cellLine(change, cell) << '\n';
    }
    printNotPlaced(changes, out);
    printUncovered(changes, maps.uncoveredWhat, out, everyRange);
}

// The object is written in three pieces: the head, the items one by one, and the tail. Only one
// item's JSON is held at a time, which matters when every cell is kept.
void writeJson(const ChangedMaps& maps, std::ostream& out) {
    if (!maps.changes) {
        out << "null";
        return;
    }
    const maps::MapChanges& changes = *maps.changes;
    nlohmann::ordered_json head;
    head["definition"] = maps.definitionPath;
    head["definition_fits"] = maps.misfits.empty();
    auto misfits = nlohmann::ordered_json::array();
    for (const Misfit& misfit : maps.misfits)
        misfits.push_back({{"kind", misfitId(misfit.kind)}, {"reason", misfitText(misfit)}});
    head["misfits"] = std::move(misfits);
    // The cut below relies on jsonLine() ending with the closing brace and no line break. The head
    // always has keys, so the comma before "items" is always right: {"definition":…} becomes
    // {"definition":…,"items":[.
    std::string opening = jsonLine(head);
    opening.pop_back(); // the object goes on
    out << opening << ",\"items\":[";
    for (std::size_t i = 0; i < changes.items.size(); ++i)
        out << (i == 0 ? "" : ",") << jsonLine(toJson(changes.items[i], maps.everyCell));
    auto notPlaced = nlohmann::ordered_json::array();
    for (const maps::NotPlaced& item : changes.notPlaced)
        notPlaced.push_back({{"title", item.item->title}, {"reason", item.reason}});
    auto unnamed = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < changes.uncovered.size(); ++i) {
        const ByteRange& range = changes.uncovered[i];
        // The conditional yields a temporary copy, not a reference into the vector; binding it to
        // a const reference keeps it alive until the end of the loop body.
        const auto& kind = i < maps.uncoveredWhat.size() ? maps.uncoveredWhat[i] : std::nullopt;
        unnamed.push_back({{"first", range.first},
                           {"last", range.last},
                           {"what", kind ? nlohmann::ordered_json(placeKindId(*kind))
                                         : nlohmann::ordered_json(nullptr)}});
    }
    nlohmann::ordered_json tail;
    tail["not_placed"] = changes.notPlaced.size();
    tail["not_placed_items"] = std::move(notPlaced);
    tail["unnamed"] = std::move(unnamed);
    // substr(1) drops the tail's opening brace, while its closing one ends the whole object. As
    // the tail is never empty, the comma after "]" always has a key behind it.
    out << "]," << jsonLine(tail).substr(1); // the object's rest, without its opening
}

} // namespace kvarnol::cli
