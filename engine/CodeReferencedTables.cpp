// The forms of code read here are told in docs/ME7-MAPS.md, with the
// images they were read off.

#include "engine/CodeReferencedTables.h"

#include "engine/Me7CallSites.h"
#include "engine/Me7Code.h"
#include "engine/Me7CodeWords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

namespace kvarnol {

namespace {

using me7::CallSite;
using me7::HeldValue;
using me7::ResultKept;
using me7::StructureCall;

// The counts of the axes the lookups read.
constexpr std::size_t fewestAxisValues = 2;
constexpr std::size_t mostAxisValues = 32;

// The processor's memory comes in segments of 64 KiB, which a 16-bit
// offset reaches within, and pages of 16 KiB, which a page number and a
// 14-bit offset name.
constexpr std::size_t segmentSize = 0x10000;
constexpr std::uint32_t pageSize = 0x4000;

// How far before a table lookup's call the places of its axes are loaded
// or pushed, and the call of an axis lookup whose result it is handed in
// R4 may lie.
constexpr std::size_t loadsReach = 40;
constexpr std::size_t callsReach = 64;
// The instructions before a call are decoded from this much before the
// first one of interest, so that the decoding follows the code's own
// boundaries by then.
constexpr std::size_t leadIn = 8;

// An axis where a lookup names it: the offset of its count, and the axis.
struct NamedAxis {
    std::size_t at = 0;
    FoundAxis axis;

    friend bool operator==(const NamedAxis&, const NamedAxis&) = default;
};

std::uint32_t valueAt(std::span<const std::uint8_t> image, std::size_t at, int bytes) {
    return bytes == 1 ? image[at] : image[at] | static_cast<std::uint32_t>(image[at + 1]) << 8;
}

// Whether the values rise strictly, read without a sign or, for words,
// with one: the axes of signed quantities are signed words.
bool risesStrictly(std::span<const std::uint8_t> image, std::size_t first, std::size_t count,
                   int bytes) {
    bool unsignedRise = true;
    bool signedRise = bytes == 2;
    for (std::size_t i = 1; i < count && (unsignedRise || signedRise); ++i) {
        const std::uint32_t before = valueAt(image, first + (i - 1) * bytes, bytes);
        const std::uint32_t after = valueAt(image, first + i * bytes, bytes);
        unsignedRise = unsignedRise && before < after;
        signedRise =
            signedRise && static_cast<std::int16_t>(before) < static_cast<std::int16_t>(after);
    }
    return unsignedRise || signedRise;
}

// The axis at `at`: a count of `valueBytes` bytes and as many values of as
// many bytes, strictly rising, all in the image; words at even offsets.
std::optional<NamedAxis> axisAt(std::span<const std::uint8_t> image, std::size_t at,
                                int valueBytes) {
    const auto bytes = static_cast<std::size_t>(valueBytes);
    // Most offsets asked of hold no count: told by its first byte.
    if (at >= image.size() || image[at] < fewestAxisValues || image[at] > mostAxisValues ||
        image.size() - at < bytes || (bytes == 2 && at % 2 != 0))
        return std::nullopt;
    const std::size_t count = valueAt(image, at, valueBytes);
    if (count < fewestAxisValues || count > mostAxisValues ||
        (image.size() - at) / bytes < count + 1 ||
        !risesStrictly(image, at + bytes, count, valueBytes))
        return std::nullopt;
    return NamedAxis{at, FoundAxis{at + bytes, count, valueBytes}};
}

// The offset in the image of "an offset in a page, the page's number": a
// page of the flash the processor sees at 0x800000.
std::optional<std::size_t> pagedOffset(std::uint32_t offset, std::uint32_t page) {
    if (offset >= pageSize)
        return std::nullopt;
    const auto at = me7::offsetOfCodeAddress(page * pageSize + offset);
    return at ? std::optional<std::size_t>(static_cast<std::size_t>(*at)) : std::nullopt;
}

std::optional<std::size_t> pagedOffset(const HeldValue& offset, const HeldValue& page) {
    if (offset.kind != HeldValue::Kind::immediate || page.kind != HeldValue::Kind::immediate)
        return std::nullopt;
    return pagedOffset(offset.word, page.word);
}

// Where a structure call's R12 names a structure with R13 as its page.
std::optional<std::size_t> pagedOffset(const StructureCall& call) {
    return call.r13 ? pagedOffset(call.r12, *call.r13) : std::nullopt;
}

// The structure calls of one routine, in the order of the code.
using StructureCalls = std::span<const StructureCall>;

// The structure calls grouped by the routine they call, each group in the
// order of the code, the groups in the order of their first calls. The
// routines are told apart in a table of the targets, and the calls placed
// by the counts of their groups.
std::vector<StructureCalls> byRoutine(std::vector<StructureCall>& calls) {
    constexpr std::uint32_t empty = ~std::uint32_t{0};
    const std::size_t slots = std::bit_ceil(2 * calls.size() + 1);
    std::vector<std::uint32_t> groupInSlot(slots, empty);
    std::vector<std::uint32_t> targetInSlot(slots);
    std::vector<std::uint32_t> groupOf(calls.size());
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        std::size_t slot = (calls[i].target * std::size_t{0x9E3779B1}) & (slots - 1);
        while (groupInSlot[slot] != empty && targetInSlot[slot] != calls[i].target)
            slot = (slot + 1) & (slots - 1);
        if (groupInSlot[slot] == empty) {
            groupInSlot[slot] = static_cast<std::uint32_t>(sizes.size());
            targetInSlot[slot] = calls[i].target;
            sizes.push_back(0);
        }
        groupOf[i] = groupInSlot[slot];
        ++sizes[groupOf[i]];
    }
    std::vector<std::size_t> next(sizes.size());
    for (std::size_t group = 1; group < sizes.size(); ++group)
        next[group] = next[group - 1] + sizes[group - 1];
    std::vector<StructureCall> grouped(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i)
        grouped[next[groupOf[i]]++] = calls[i];
    calls = std::move(grouped);
    std::vector<StructureCalls> routines;
    std::size_t first = 0;
    for (const std::size_t size : sizes) {
        routines.push_back(StructureCalls(calls).subspan(first, size));
        first += size;
    }
    return routines;
}

// The segment of the image that the offsets outside pages lie in: the one
// in which the first calls of the routines called more than once name
// the most axes. The calls of the axis lookups name axes in it; the
// others' offsets, of other structures, fall anywhere.
std::size_t dataSegmentOf(std::span<const std::uint8_t> image,
                          const std::vector<StructureCalls>& routines) {
    constexpr std::size_t fewestCalls = 2;
    std::vector<std::uint16_t> offsets;
    for (const StructureCalls calls : routines)
        if (calls.size() >= fewestCalls && !pagedOffset(calls.front()))
            offsets.push_back(calls.front().r12);
    std::size_t best = 0;
    std::size_t bestCount = 0;
    for (std::size_t segment = 0; segment < image.size(); segment += segmentSize) {
        const auto count = static_cast<std::size_t>(
            std::count_if(offsets.begin(), offsets.end(), [&](std::uint16_t offset) {
                return axisAt(image, segment + offset, 1) || axisAt(image, segment + offset, 2);
            }));
        if (count > bestCount) {
            best = segment;
            bestCount = count;
        }
    }
    return best;
}

// An axis lookup: its R12 names an axis of values of one width, in the
// page R13 names or in the data segment.
struct AxisLookup {
    bool paged = false;
    int valueBytes = 1;
};

std::optional<NamedAxis> axisNamed(std::span<const std::uint8_t> image, const StructureCall& call,
                                   const AxisLookup& lookup, std::size_t dataSegment) {
    const auto at = lookup.paged ? pagedOffset(call) : dataSegment + call.r12;
    return at ? axisAt(image, *at, lookup.valueBytes) : std::nullopt;
}

// A routine's offsets are paged where most of its calls name a page.
bool pagedCalls(StructureCalls calls) {
    const auto paged = std::count_if(
        calls.begin(), calls.end(), [](const auto& call) { return pagedOffset(call).has_value(); });
    return static_cast<std::size_t>(paged) * 2 > calls.size();
}

std::size_t axesNamed(std::span<const std::uint8_t> image, StructureCalls calls,
                      const AxisLookup& lookup, std::size_t dataSegment) {
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const auto& call) {
            return axisNamed(image, call, lookup, dataSegment).has_value();
        }));
}

// The axis each call of an axis lookup names, in the order of the calls.
using CallAxes = std::vector<std::optional<NamedAxis>>;

// A routine is an axis lookup where the offsets its calls name are axes of
// one width: at least two calls and seven in ten. The width is the one of
// the more axes among the first few calls. The axes its calls name, or
// none where it is no axis lookup.
std::optional<CallAxes> readAxisLookup(std::span<const std::uint8_t> image, StructureCalls calls,
                                       std::size_t dataSegment) {
    constexpr std::size_t fewestCalls = 2;
    constexpr std::size_t sampledCalls = 4;
    if (calls.size() < fewestCalls)
        return std::nullopt;
    const bool paged = pagedCalls(calls);
    const StructureCalls sample = calls.first(std::min(calls.size(), sampledCalls));
    const AxisLookup bytes{paged, 1};
    const AxisLookup words{paged, 2};
    const std::size_t byteAxes = axesNamed(image, sample, bytes, dataSegment);
    const std::size_t wordAxes = axesNamed(image, sample, words, dataSegment);
    if (byteAxes == 0 && wordAxes == 0)
        return std::nullopt;
    const AxisLookup lookup = wordAxes > byteAxes ? words : bytes;
    CallAxes axes;
    axes.reserve(calls.size());
    std::size_t count = 0;
    for (const StructureCall& call : calls) {
        axes.push_back(axisNamed(image, call, lookup, dataSegment));
        count += axes.back() ? 1 : 0;
    }
    if (count < fewestCalls || count * 10 < calls.size() * 7)
        return std::nullopt;
    return axes;
}

// The place in `keys`, sorted, of the first key not below `key`: halved
// without a branch, as it is asked for every call read, of keys in no
// order the processor could foretell.
std::size_t firstNotBelow(const std::vector<std::size_t>& keys, std::size_t key) {
    if (keys.empty())
        return 0;
    const std::size_t* base = keys.data();
    std::size_t count = keys.size();
    while (count > 1) {
        const std::size_t half = count / 2;
        base = base[half - 1] < key ? base + half : base;
        count -= half;
    }
    return static_cast<std::size_t>(base - keys.data()) + (*base < key ? 1 : 0);
}

// What the axis lookups' calls give: the axis named at each call, and the
// variables each stores its result to. A variable that two lookups of
// different axes store to tells no axis, nor does a call that names
// different axes on different paths.
class AxisPlaces {
public:
    void add(const StructureCall& call, const NamedAxis& axis) {
        ofCall_.push_back({call.at, axis});
        if (call.resultVariable)
            ofVariable_.push_back({*call.resultVariable, axis});
    }

    // `imageBytes` the image's size, whose even offsets the calls lie at.
    void settle(std::size_t imageBytes) {
        ofCall_.settle();
        ofVariable_.settle();
        calls_.assign((imageBytes / 2 + 63) / 64, 0);
        for (const std::size_t call : ofCall_.keys)
            calls_[call / 128] |= std::uint64_t{1} << (call / 2 % 64);
        for (const std::size_t address : ofVariable_.keys)
            variables_[address % variableBits / 64] |= std::uint64_t{1} << (address % 64);
    }

    // The axis whose place in it a value is: a lookup's result, held in R4
    // or stored and loaded again.
    std::optional<NamedAxis> of(const HeldValue& value) const {
        if (value.kind == HeldValue::Kind::callResult)
            return ofCall_.find(value.call);
        if (value.kind == HeldValue::Kind::wordVariable)
            return ofVariable_.find(value.word);
        return std::nullopt;
    }

    // The first axis lookup's call in [first, end), `first` even and at
    // most 128 bytes before `end`: asked of every call read, so looked up
    // in a bit per word of the image.
    std::optional<std::size_t> firstCallBetween(std::size_t first, std::size_t end) const {
        const std::uint64_t calls = me7::CodeWords::bitsBetween(calls_, first, end);
        if (calls == 0)
            return std::nullopt;
        return first + 2 * static_cast<std::size_t>(std::countr_zero(calls));
    }

    // Whether an axis lookup may store its result to the variable an
    // instruction names at `address` (with a page or segment or without):
    // asked of many words, so looked up in a bit per offset in a page.
    bool mayBeVariable(std::uint32_t address) const {
        return (variables_[address % variableBits / 64] >> (address % 64) & 1) != 0;
    }

private:
    // The axes by a key (a call's offset or a variable's address), sorted
    // by it once all are added, the keys apart from the axes: the keys are
    // searched many times.
    struct Places {
        std::vector<std::size_t> keys;
        std::vector<std::optional<NamedAxis>> axes;
        std::vector<std::pair<std::size_t, NamedAxis>> added;

        void push_back(std::pair<std::size_t, NamedAxis> place) { added.push_back(place); }

        // One axis to a key, none where the places of a key name different
        // axes. Sorted as keys and places in `added`, which are small.
        void settle() {
            std::vector<std::pair<std::size_t, std::size_t>> order;
            order.reserve(added.size());
            for (std::size_t i = 0; i < added.size(); ++i)
                order.emplace_back(added[i].first, i);
            std::sort(order.begin(), order.end());
            keys.reserve(order.size());
            axes.reserve(order.size());
            for (const auto& [key, place] : order) {
                const NamedAxis& axis = added[place].second;
                if (keys.empty() || keys.back() != key) {
                    keys.push_back(key);
                    axes.emplace_back(axis);
                } else if (axes.back() != axis) {
                    axes.back().reset();
                }
            }
            added.clear();
        }

        std::optional<NamedAxis> find(std::size_t key) const {
            const std::size_t found = firstNotBelow(keys, key);
            if (found == keys.size() || keys[found] != key)
                return std::nullopt;
            return axes[found];
        }
    };

    Places ofCall_;
    Places ofVariable_;
    std::vector<std::uint64_t> calls_; // a bit for each axis lookup's call
    static constexpr std::uint32_t variableBits = pageSize;
    std::array<std::uint64_t, variableBits / 64> variables_{};
};

// The axes each axis lookup's calls name; the routines that are no axis
// lookups are left in `others`.
AxisPlaces readAxisLookups(std::span<const std::uint8_t> image,
                           const std::vector<StructureCalls>& routines, std::size_t dataSegment,
                           std::vector<StructureCalls>& others) {
    AxisPlaces places;
    for (const StructureCalls calls : routines) {
        const auto axes = readAxisLookup(image, calls, dataSegment);
        if (!axes) {
            others.push_back(calls);
            continue;
        }
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (const auto& axis = (*axes)[i])
                places.add(calls[i], *axis);
    }
    places.settle(image.size());
    return places;
}

// Where to read a call's instructions from, if it may be handed the places
// of axes: where a word is loaded from a variable an axis lookup stores to
// shortly before it ("mov Rn, address"), or an axis lookup's call lies.
// The reading starts a little before the first of those and of the loads
// of R12 there ("mov R12, #word"), which may be alternatives that jumps
// choose between. Only such calls are read in full.
std::optional<std::size_t> readFrom(std::span<const std::uint8_t> image, std::size_t call,
                                    const AxisPlaces& places, const me7::CodeWords& words) {
    // The loads of four bytes that end by the call, from an even offset.
    const std::size_t loads = call > loadsReach ? call - loadsReach : 0;
    const std::size_t loadsEnd = call - 2;
    const auto axisCall = places.firstCallBetween(call > callsReach ? call - callsReach : 0, call);
    std::optional<std::size_t> first = axisCall;
    bool loadsPlace = false;
    for (std::uint64_t variables = words.loadsOfVariables(loads, loadsEnd); variables != 0;
         variables &= variables - 1) {
        const std::size_t at = loads + 2 * static_cast<std::size_t>(std::countr_zero(variables));
        if (places.mayBeVariable(image[at + 2] | static_cast<std::uint32_t>(image[at + 3]) << 8)) {
            loadsPlace = true;
            first = std::min(first.value_or(at), at);
        }
    }
    if (!loadsPlace && !axisCall)
        return std::nullopt;
    if (const std::uint64_t loadsOfR12 = words.loadsOfR12(loads, loadsEnd); loadsOfR12 != 0) {
        const std::size_t at = loads + 2 * static_cast<std::size_t>(std::countr_zero(loadsOfR12));
        first = std::min(first.value_or(at), at);
    }
    return *first > leadIn ? *first - leadIn : 0;
}

// The call sites of a routine's calls that may be handed places of axes.
std::vector<CallSite> sitesHandedAxisPlaces(std::span<const std::uint8_t> image,
                                            StructureCalls calls, const AxisPlaces& places,
                                            const me7::CodeWords& words) {
    std::vector<CallSite> sites;
    std::optional<std::size_t> read;
    for (const StructureCall& call : calls) {
        if (call.at == read)
            continue;
        read = call.at;
        if (const auto from = readFrom(image, call.at, places, words))
            me7::readCallSites(image, call.at, *from, sites);
    }
    return sites;
}

// One call of a table lookup read: the table's first cell, its axes, and
// how the result is kept.
struct TableCall {
    std::size_t firstCell = 0;
    std::optional<NamedAxis> rowAxis; // none for a table of one dimension
    NamedAxis columnAxis;
    ResultKept kept = ResultKept::unknown;
};

// How a routine's calls name their tables: in the page R13 names, or in
// the data segment.
struct Naming {
    bool paged = false;
    std::size_t dataSegment = 0;
};

// The offset of the table's cells that R12 names: in the page R13 names,
// or in a segment.
std::optional<std::size_t> firstCellNamed(const CallSite& site, bool paged, std::size_t segment) {
    if (paged)
        return pagedOffset(site.arguments[0], site.arguments[1]);
    return segment + site.arguments[0].word;
}

// Whether the call names `axis` as the column axis: R13 as its offset in
// the axis' segment, or R14 with R15 as its page.
bool namesColumnAxis(const CallSite& site, bool paged, const NamedAxis& axis) {
    if (paged)
        return pagedOffset(site.arguments[2], site.arguments[3]) == axis.at;
    const HeldValue& named = site.arguments[1];
    return named.kind == HeldValue::Kind::immediate && axis.at >= named.word &&
           (axis.at - named.word) % segmentSize == 0;
}

// The segment a table's cells lie in outside a page: the one in which the
// call names the column axis (R13), or else the data segment.
std::size_t segmentOfTable(const CallSite& site, const NamedAxis& column, std::size_t dataSegment) {
    if (namesColumnAxis(site, false, column))
        return column.at - site.arguments[1].word;
    return dataSegment;
}

// The axes of a table looked up on two, the row's first: their places in
// R14 and R15, or pushed onto the stack, the row's last. So the real
// images' tables bear out; where the call names the first as the column
// axis and not the second, the first is the column's.
std::optional<std::pair<NamedAxis, NamedAxis>> axesOfTable(const CallSite& site, bool paged,
                                                           const AxisPlaces& places) {
    auto row = places.of(site.arguments[2]);
    auto column = places.of(site.arguments[3]);
    if (!row || !column) {
        row = places.of(site.stacked[0]);
        column = places.of(site.stacked[1]);
    }
    if (!row || !column)
        return std::nullopt;
    if (namesColumnAxis(site, paged, *row) && !namesColumnAxis(site, paged, *column))
        return std::pair{*column, *row};
    return std::pair{*row, *column};
}

std::optional<TableCall> twoAxisCall(const CallSite& site, const Naming& naming,
                                     const AxisPlaces& places) {
    const auto axes = axesOfTable(site, naming.paged, places);
    if (!axes)
        return std::nullopt;
    const auto& [row, column] = *axes;
    const auto firstCell =
        firstCellNamed(site, naming.paged, segmentOfTable(site, column, naming.dataSegment));
    if (!firstCell)
        return std::nullopt;
    return TableCall{*firstCell, row, column, site.resultKept};
}

// A table looked up on one axis: its place in the argument after the
// table's offset (and page).
std::optional<TableCall> oneAxisCall(const CallSite& site, const Naming& naming,
                                     const AxisPlaces& places) {
    const auto axis = places.of(site.arguments[naming.paged ? 2 : 1]);
    if (!axis)
        return std::nullopt;
    const auto firstCell = firstCellNamed(site, naming.paged, naming.dataSegment);
    if (!firstCell)
        return std::nullopt;
    return TableCall{*firstCell, std::nullopt, *axis, site.resultKept};
}

// The calls of a routine read as a table lookup's: on two axes where at
// least as many calls read so as on one.
std::vector<TableCall> tableCallsOf(std::span<const CallSite> sites, const Naming& naming,
                                    const AxisPlaces& places) {
    std::vector<TableCall> twoAxes;
    std::vector<TableCall> oneAxis;
    for (const CallSite& site : sites) {
        if (const auto call = twoAxisCall(site, naming, places))
            twoAxes.push_back(*call);
        else if (const auto single = oneAxisCall(site, naming, places))
            oneAxis.push_back(*single);
    }
    return twoAxes.size() >= oneAxis.size() ? std::move(twoAxes) : std::move(oneAxis);
}

std::size_t cellCountOf(const TableCall& call) {
    return (call.rowAxis ? call.rowAxis->axis.count : 1) * call.columnAxis.axis.count;
}

// Whether two of the tables would overlap were their cells words: each
// table stands apart from the others.
bool overlapAsWords(std::vector<TableCall> calls) {
    std::sort(calls.begin(), calls.end(),
              [](const auto& a, const auto& b) { return a.firstCell < b.firstCell; });
    for (std::size_t i = 1; i < calls.size(); ++i)
        if (calls[i].firstCell != calls[i - 1].firstCell &&
            calls[i].firstCell < calls[i - 1].firstCell + 2 * cellCountOf(calls[i - 1]))
            return true;
    return false;
}

// The width of a routine's cells, from its calls: bytes where a table
// starts at an odd offset (the processor reads words at even ones), where
// its tables would overlap as words, or where the results are kept as
// bytes more often than as words; words where they are kept as words, or
// where four tables or more all start at even offsets. Nothing where the
// calls do not tell.
std::optional<int> cellBytesOf(const std::vector<TableCall>& calls) {
    std::vector<std::size_t> firstCells;
    std::size_t words = 0;
    std::size_t bytes = 0;
    for (const TableCall& call : calls) {
        if (call.firstCell % 2 != 0)
            return 1;
        firstCells.push_back(call.firstCell);
        words += call.kept == ResultKept::asWord ? 1 : 0;
        bytes += call.kept == ResultKept::asByte ? 1 : 0;
    }
    std::sort(firstCells.begin(), firstCells.end());
    const auto tables = static_cast<std::size_t>(std::unique(firstCells.begin(), firstCells.end()) -
                                                 firstCells.begin());
    constexpr std::size_t evenTablesForWords = 4;
    if (bytes > words || overlapAsWords(calls))
        return 1;
    if (words > 0 || tables >= evenTablesForWords)
        return 2;
    return std::nullopt;
}

// The map a table call names, or nothing where its cells would run past
// the image's end.
std::optional<FoundMap> mapOf(std::span<const std::uint8_t> image, const TableCall& call,
                              int cellBytes) {
    FoundMap map;
    map.firstCell = call.firstCell;
    map.rows = call.rowAxis ? call.rowAxis->axis.count : 1;
    map.columns = call.columnAxis.axis.count;
    map.cellBytes = cellBytes;
    map.columnAxis = call.columnAxis.axis;
    if (call.rowAxis)
        map.rowAxis = call.rowAxis->axis;
    map.foundBy = FoundBy::codeReference;
    if (map.firstCell >= image.size() ||
        (image.size() - map.firstCell) / static_cast<std::size_t>(cellBytes) < map.cellCount())
        return std::nullopt;
    return map;
}

// The tables a routine that is no axis lookup looks up, where it is a
// table lookup.
void addTablesOf(std::span<const std::uint8_t> image, StructureCalls calls, std::size_t dataSegment,
                 const AxisPlaces& places, const me7::CodeWords& words,
                 std::vector<FoundMap>& maps) {
    const std::vector<CallSite> sites = sitesHandedAxisPlaces(image, calls, places, words);
    const std::vector<TableCall> tableCalls =
        tableCallsOf(sites, {pagedCalls(calls), dataSegment}, places);
    const auto cellBytes = cellBytesOf(tableCalls);
    if (!cellBytes)
        return;
    for (const TableCall& call : tableCalls)
        if (const auto map = mapOf(image, call, *cellBytes))
            maps.push_back(*map);
}

// The maps in the order of their first cells, the first found of those
// that share one: sorted as their first cells and places in `maps`, which
// tell them apart.
std::vector<FoundMap> sortedWithoutRepeats(const std::vector<FoundMap>& maps) {
    std::vector<std::pair<std::size_t, std::size_t>> order;
    order.reserve(maps.size());
    for (std::size_t i = 0; i < maps.size(); ++i)
        order.emplace_back(maps[i].firstCell, i);
    std::sort(order.begin(), order.end());
    std::vector<FoundMap> sorted;
    sorted.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        if (i == 0 || order[i].first != order[i - 1].first)
            sorted.push_back(maps[order[i].second]);
    return sorted;
}

} // namespace

std::vector<FoundMap> findCodeReferencedTables(std::span<const std::uint8_t> image) {
    const me7::CodeWords words(image);
    std::vector<StructureCall> calls = me7::findStructureCalls(image, words);
    const std::vector<StructureCalls> routines = byRoutine(calls);
    const std::size_t dataSegment = dataSegmentOf(image, routines);
    std::vector<StructureCalls> others;
    const AxisPlaces places = readAxisLookups(image, routines, dataSegment, others);
    std::vector<FoundMap> maps;
    for (const StructureCalls routine : others)
        addTablesOf(image, routine, dataSegment, places, words, maps);
    return sortedWithoutRepeats(maps);
}

} // namespace kvarnol
