#include "engine/MapFinder.h"

#include "engine/CodeReferencedTables.h"
#include "engine/InlineTables.h"
#include "engine/Me7Image.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <thread>

namespace kvarnol {

namespace {

bool overlap(const FoundMap& a, const FoundMap& b) {
    return a.firstCell <= b.lastByte() && b.firstCell <= a.lastByte();
}

bool byFirstCell(const FoundMap& a, const FoundMap& b) {
    return a.firstCell < b.firstCell;
}

// `named` and `inlined` each sorted and free of overlaps; the inline tables
// that overlap a named one are left out.
std::vector<FoundMap> joined(std::vector<FoundMap> named, const std::vector<FoundMap>& inlined) {
    std::vector<FoundMap> maps = std::move(named);
    const std::size_t namedCount = maps.size();
    std::size_t next = 0; // the first named table that may still overlap
    for (const FoundMap& map : inlined) {
        while (next < namedCount && maps[next].lastByte() < map.firstCell)
            ++next;
        if (next < namedCount && overlap(maps[next], map))
            continue;
        maps.push_back(map);
    }
    std::inplace_merge(maps.begin(), maps.begin() + static_cast<std::ptrdiff_t>(namedCount),
                       maps.end(), byFirstCell);
    return maps;
}

// A large file is read in windows of `windowBytes`, each starting `step`
// bytes after the one before. A table belongs to the window in which its
// start lies between the window's boundary and the next's; a boundary
// lies a little after the window's first byte, so that the counts before
// a table's first axis are in the window too, and the overlap holds the
// largest table that starts before the next boundary.
constexpr std::size_t windowBytes = 4 * 1024 * 1024;
constexpr std::size_t windowOverlap = 64 * 1024;
constexpr std::size_t step = windowBytes - windowOverlap;
constexpr std::size_t countsBefore = 16;
static_assert(windowOverlap > countsBefore + largestInlineTableBytes);

// Where a table's values begin: its first axis, or its cells.
std::size_t startOf(const FoundMap& map) {
    std::size_t start = map.firstCell;
    for (const auto& axis : {map.columnAxis, map.rowAxis})
        if (axis)
            start = std::min(start, axis->firstValue);
    return start;
}

void shift(FoundMap& map, std::size_t by) {
    map.firstCell += by;
    for (auto* axis : {&map.columnAxis, &map.rowAxis})
        if (*axis)
            (*axis)->firstValue += by;
}

std::vector<std::uint8_t> readWhole(InputFile& file, std::int64_t size) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    bytes.resize(file.readAt(0, bytes));
    return bytes;
}

std::vector<FoundMap> findInWindows(InputFile& file, std::int64_t size) {
    std::vector<FoundMap> maps;
    std::vector<std::uint8_t> window(windowBytes);
    for (std::size_t start = 0;; start += step) {
        const std::size_t length = file.readAt(static_cast<std::int64_t>(start), window);
        const bool last = static_cast<std::int64_t>(start + length) >= size;
        const std::size_t from = start == 0 ? 0 : countsBefore;
        const std::size_t before = last ? length : step + countsBefore;
        for (FoundMap map : findInlineTables(std::span(window).first(length))) {
            const std::size_t mapStart = startOf(map);
            if (mapStart < from || mapStart >= before)
                continue;
            shift(map, start);
            maps.push_back(map);
        }
        if (last)
            return maps;
    }
}

// The tables the code names are found on a thread of their own beside the
// inline ones where the image is this large, so that the two finders'
// work outweighs a thread's start (tens of microseconds), and where the
// processor runs more than one thread at once.
constexpr std::size_t fewestBytesForTwoThreads = 256 * 1024;

bool findsOnTwoThreads(std::size_t imageBytes) {
    return imageBytes >= fewestBytesForTwoThreads && std::thread::hardware_concurrency() > 1;
}

} // namespace

std::vector<FoundMap> findMapsOnOneThread(std::span<const std::uint8_t> image) {
    return joined(findCodeReferencedTables(image), findInlineTables(image));
}

std::vector<FoundMap> findMaps(std::span<const std::uint8_t> image) {
    if (!findsOnTwoThreads(image.size()))
        return findMapsOnOneThread(image);
    // The future waits for its thread even where the inline finder throws,
    // so the thread never outlives the image. Where the system has no
    // thread to give, the calling one does both.
    std::future<std::vector<FoundMap>> named;
    try {
        named = std::async(std::launch::async, findCodeReferencedTables, image);
    } catch (const std::system_error&) {
        return findMapsOnOneThread(image);
    }
    std::vector<FoundMap> inlined = findInlineTables(image);
    return joined(named.get(), inlined);
}

std::vector<FoundMap> findMapsInFile(InputFile& file) {
    const std::int64_t size = file.size();
    if (size <= me7::Me7Image::largeFlash)
        return findMaps(readWhole(file, size));
    return findInWindows(file, size);
}

} // namespace kvarnol
