// Fuzzes the reading of map definitions (XDF) and what is done with them:
// a definition from the wild must never crash or hang the program, only
// fail as XML that cannot be parsed (XdfError) or leave a faulty item
// unplaced with its reason. Each input is read as a definition, its items
// are placed in a file and read from it, and two files are compared item by
// item; the results must keep their promises.
//
// The input: bytes 0 and 1 give the original file's size (low byte first,
// at most 8 KiB), byte 2 how many bytes longer (or shorter, as a signed
// byte) the tuned file is, byte 3 which of the tuned file's bytes differ:
// every (byte 3 % 64 + 1)-th, each with its bits flipped. The rest of the
// input is the definition, and both files are its bytes over and over, so
// that the numbers that a definition places lie in the input too.

#include "maps/MapChanges.h"
#include "maps/MapValues.h"
#include "maps/XdfReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kvarnol;
using namespace kvarnol::maps;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t controlBytes = 4;
constexpr std::int64_t largestFile = 8 * 1024;

[[noreturn]] void broken(const std::string& promise) {
    std::fprintf(stderr, "broken: %s\n", promise.c_str());
    std::abort();
}

struct Files {
    Bytes original;
    Bytes tuned;
};

Bytes repeated(std::span<const std::uint8_t> pattern, std::int64_t size) {
    Bytes bytes(static_cast<std::size_t>(size));
    for (std::size_t at = 0; at < bytes.size(); ++at)
        bytes[at] = pattern.empty() ? static_cast<std::uint8_t>(at) : pattern[at % pattern.size()];
    return bytes;
}

Files filesFrom(std::span<const std::uint8_t> control, std::span<const std::uint8_t> definition) {
    const std::int64_t originalSize = (control[0] | control[1] << 8) % (largestFile + 1);
    const std::int64_t tunedSize = std::clamp<std::int64_t>(
        originalSize + static_cast<std::int8_t>(control[2]), 0, largestFile);
    Files files{repeated(definition, originalSize), repeated(definition, tunedSize)};
    const std::size_t step = control[3] % 64 + 1;
    for (std::size_t at = step - 1; at < files.tuned.size(); at += step)
        files.tuned[at] ^= 0xFF;
    return files;
}

bool liesIn(const ByteRange& range, std::int64_t size) {
    return range.first >= 1 && range.first <= range.last && range.last <= size;
}

void holdPlacementPromises(const MapDefinition& definition, const Bytes& file) {
    const auto size = std::ssize(file);
    for (const MapItem& item : definition.items) {
        const Placement placement = placeItem(item, size);
        if (placement.placed() == !placement.notPlacedReason.empty())
            broken("an item is placed or has a reason, never both");
        if (placement.placed() && !liesIn(*placement.range, size))
            broken("a placed item lies in the file");
        const ItemValues values = readItemValues(definition, item, file);
        if (!placement.placed()) {
            if (!values.stored.empty() || !values.values.empty())
                broken("an item not placed has no values");
            continue;
        }
        const auto cells = static_cast<std::size_t>(item.cells.cellCount());
        if (values.stored.size() != cells)
            broken("a placed item has a stored number for each cell");
        if (!values.values.empty() && values.values.size() != cells)
            broken("the values are one for each cell or none");
        if (values.values.empty() && values.unavailableReason.empty())
            broken("values missing have a reason");
    }
}

void holdChangePromises(const MapChanges& changes, const Files& files) {
    const auto shorter = std::min(std::ssize(files.original), std::ssize(files.tuned));
    const auto longer = std::max(std::ssize(files.original), std::ssize(files.tuned));
    if (std::ssize(changes.notPlaced) + std::ssize(changes.items) > changes.itemCount)
        broken("changed and unplaced items are items of the definition");
    for (const ItemChange& change : changes.items) {
        if (!liesIn(change.place, shorter))
            broken("a changed item lies in the shorter file");
        if (change.cellsChanged != std::ssize(change.changes) || change.cellsChanged > change.cells)
            broken("the cells changed are counted and no more than the item's");
        if (change.largest.has_value() != (change.cellsChanged > 0))
            broken("an item whose cells changed has a largest change");
        for (const CellChange& cell : change.changes)
            if (cell.row < 1 || cell.row > change.rows || cell.column < 1 ||
                cell.column > change.columns)
                broken("a changed cell lies in the item's rows and columns");
    }
    std::int64_t uncoveredBytes = 0;
    std::int64_t previousLast = -1; // none yet
    for (const ByteRange& range : changes.uncovered) {
        if (!liesIn(range, longer))
            broken("an uncovered range lies in the longer file");
        if (range.first <= previousLast + 1)
            broken("the uncovered ranges are apart and in order");
        previousLast = range.last;
        uncoveredBytes += range.length();
    }
    if (uncoveredBytes != changes.uncoveredBytes)
        broken("the uncovered bytes are those of the ranges");
}

void holdSameFilePromise(const MapDefinition& definition, const Bytes& file) {
    const MapChanges same = compareMaps(definition, file, file);
    if (!same.items.empty() || same.uncoveredBytes != 0)
        broken("a file compared with itself has no changes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < controlBytes)
        return 0;
    const std::span<const std::uint8_t> input(data, size);
    const auto definitionBytes = input.subspan(controlBytes);
    MapDefinition definition;
    try {
        definition = readXdf(std::string_view(reinterpret_cast<const char*>(definitionBytes.data()),
                                              definitionBytes.size()));
    } catch (const XdfError&) {
        return 0;
    }
    const Files files = filesFrom(input.first(controlBytes), definitionBytes);
    holdPlacementPromises(definition, files.original);
    holdChangePromises(
        compareMaps(definition, files.original, files.tuned, MapComparison{.everyCell = true}),
        files);
    holdSameFilePromise(definition, files.original);
    return 0;
}
