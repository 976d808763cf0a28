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
// after it overlaps one in it or stands right after one. Its structures
// are collected in place, and its candidates name them by their place.
class Stretch {
public:
    bool endsBefore(std::size_t at) const { return !candidates_.empty() && at >= reach_ + 2; }

    // The readings of the offset `at`, kept where their evidence leaves
    // any hope.
    void add(const InlineStructureScan& scan, std::size_t at, ReadingWeigher& weigher) {
        const std::size_t firstStructure = structures_.size();
        scan.collect(at, structures_);
        const std::size_t first = candidates_.size();
        for (std::size_t i = firstStructure; i < structures_.size(); ++i) {
            const InlineStructure& structure = structures_[i];
            if (const auto evidence = weigher.evidenceOf(structure, -mostStandingBonus(structure)))
                candidates_.push_back(
                    {structure.header, structure.end(), structure.isBareAxis(), *evidence, i});
        }
        dropFarBehindInWidth(first);
        // Structures that no candidate names are not kept.
        if (candidates_.size() == first)
            structures_.resize(firstStructure);
        for (std::size_t i = first; i < candidates_.size(); ++i)
            reach_ = std::max(reach_, candidates_[i].end);
    }

    // The chosen tables, appended in order; the stretch is empty again.
    void resolve(std::vector<FoundMap>& found) {
        for (const std::size_t chosen : choice_.choose(candidates_))
            if (!candidates_[chosen].isBareAxis)
                found.push_back(foundMap(structures_[candidates_[chosen].reading]));
        candidates_.clear();
        structures_.clear();
        reach_ = 0;
    }

private:
    // The readings of one offset that differ in their cells' width alone
    // are collected one right after the other (InlineStructures.h), and
    // stand so among the candidates: each is weighed against its
    // neighbours only.
    void dropFarBehindInWidth(std::size_t first) {
        const auto farBehind = [this](const InlineCandidate& candidate,
                                      const InlineCandidate& rival) {
            return rival.evidence > candidate.evidence + widthMargin &&
                   sameButCells(structures_[candidate.reading], structures_[rival.reading]);
        };
        // The one before is read from its copy: its place may hold a
        // candidate kept since.
        const std::size_t last = candidates_.size();
        std::size_t kept = first;
        InlineCandidate before;
        for (std::size_t i = first; i < last; ++i) {
            const InlineCandidate candidate = candidates_[i];
            const bool behind = (i > first && farBehind(candidate, before)) ||
                                (i + 1 < last && farBehind(candidate, candidates_[i + 1]));
            before = candidate;
            if (!behind)
                candidates_[kept++] = candidate;
        }
        candidates_.resize(kept);
    }

    std::vector<InlineStructure> structures_;
    std::vector<InlineCandidate> candidates_;
    std::size_t reach_ = 0;
    ReadingChoice choice_;
};

// The tables found reading two-byte values in `order`, and how many axes
// of two-byte values the scan saw in each order.
std::vector<FoundMap> findInOrder(std::span<const std::uint8_t> image, ByteOrder order,
                                  bool& otherOrderLikelier) {
    InlineStructureScan scan(image, order);
    std::vector<FoundMap> found;
    Stretch stretch;
    ReadingWeigher weigher(image);
    for (std::size_t at = scan.nextPossible(0); at < image.size(); at = scan.nextPossible(at + 1)) {
        if (stretch.endsBefore(at))
            stretch.resolve(found);
        stretch.add(scan, at, weigher);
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
