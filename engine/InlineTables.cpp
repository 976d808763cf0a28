#include "engine/InlineTables.h"

#include "engine/InlineEvidence.h"
#include "engine/InlineSelection.h"
#include "engine/InlineStructures.h"

#include <algorithm>

namespace kvarnol {

static_assert(InlineStructureScan::mostValues == mostInlineAxisValues);

namespace {

// Readings of one offset that differ in their cells' width alone are told
// apart by their evidence: those far behind the best are dropped.
constexpr double widthMargin = 0.5;

bool sameButCells(const InlineStructure& a, const InlineStructure& b) {
    return a.rows == b.rows && a.columns == b.columns && a.countBytes == b.countBytes &&
           a.first.valueBytes == b.first.valueBytes &&
           (!a.isTwoDimensional() || a.second.valueBytes == b.second.valueBytes);
}

FoundAxis foundAxis(const InlineAxis& axis) {
    return {axis.firstValue, axis.count, axis.valueBytes};
}

FoundMap foundMap(const InlineStructure& structure) {
    FoundMap map;
    map.firstCell = structure.firstCell;
    map.rows = structure.rows;
    map.columns = structure.columns;
    map.cellBytes = structure.cellBytes;
    map.order = structure.order;
    if (structure.isTwoDimensional()) {
        map.rowAxis = foundAxis(structure.first);
        map.columnAxis = foundAxis(structure.second);
    } else {
        map.columnAxis = foundAxis(structure.first);
    }
    map.foundBy = FoundBy::inlineAxes;
    return map;
}

// The readings of one stretch, from the first that begins it to the first
// that begins two bytes or more past the end of all before it: no reading
// after it overlaps one in it or stands right after one.
class Stretch {
public:
    bool endsBefore(std::size_t at) const { return !readings_.empty() && at >= reach_ + 2; }

    // The readings of one offset, those whose evidence leaves any hope.
    void add(std::span<const InlineStructure> structures, ReadingWeigher& weigher) {
        const std::size_t first = readings_.size();
        for (const InlineStructure& structure : structures)
            if (const auto evidence = weigher.evidenceOf(structure, -mostStandingBonus(structure)))
                readings_.push_back({structure, *evidence});
        dropFarBehindInWidth(first);
        for (std::size_t i = first; i < readings_.size(); ++i)
            reach_ = std::max(reach_, readings_[i].structure.end());
    }

    // The chosen tables, appended in order; the stretch is empty again.
    void resolve(std::vector<FoundMap>& found) {
        for (const std::size_t chosen : choice_.choose(readings_))
            if (!readings_[chosen].structure.isBareAxis())
                found.push_back(foundMap(readings_[chosen].structure));
        readings_.clear();
        reach_ = 0;
    }

private:
    void dropFarBehindInWidth(std::size_t first) {
        std::size_t kept = first;
        for (std::size_t i = first; i < readings_.size(); ++i) {
            bool behind = false;
            for (std::size_t j = first; j < readings_.size() && !behind; ++j)
                behind = sameButCells(readings_[i].structure, readings_[j].structure) &&
                         readings_[j].evidence > readings_[i].evidence + widthMargin;
            if (!behind)
                readings_[kept++] = readings_[i];
        }
        readings_.resize(kept);
    }

    std::vector<InlineCandidate> readings_;
    std::size_t reach_ = 0;
    ReadingChoice choice_;
};

// The tables found reading two-byte values in `order`, and how many axes
// of two-byte values the scan saw in each order.
std::vector<FoundMap> findInOrder(std::span<const std::uint8_t> image, ByteOrder order,
                                  bool& otherOrderLikelier) {
    InlineStructureScan scan(image, order);
    std::vector<FoundMap> found;
    std::vector<InlineStructure> here;
    Stretch stretch;
    ReadingWeigher weigher(image);
    for (std::size_t at = scan.nextPossible(0); at < image.size(); at = scan.nextPossible(at + 1)) {
        if (stretch.endsBefore(at))
            stretch.resolve(found);
        here.clear();
        scan.collect(at, here);
        if (!here.empty())
            stretch.add(here, weigher);
    }
    stretch.resolve(found);
    const ByteOrder other =
        order == ByteOrder::littleEndian ? ByteOrder::bigEndian : ByteOrder::littleEndian;
    otherOrderLikelier = scan.axesInOrder(other) > scan.axesInOrder(order);
    return found;
}

} // namespace

// Little-endian is read first, and big-endian only where the image's
// axes of two-byte values tell it likelier.
std::vector<FoundMap> findInlineTables(std::span<const std::uint8_t> image) {
    bool bigEndianLikelier = false;
    auto found = findInOrder(image, ByteOrder::littleEndian, bigEndianLikelier);
    if (!bigEndianLikelier)
        return found;
    bool unused = false;
    return findInOrder(image, ByteOrder::bigEndian, unused);
}

} // namespace kvarnol
