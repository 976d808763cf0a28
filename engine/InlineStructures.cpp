#include "engine/InlineStructures.h"

#include <optional>

namespace kvarnol {

namespace {

constexpr std::size_t nowhere = static_cast<std::size_t>(-1);

bool isCount(unsigned value) {
    return value >= InlineStructureScan::fewestValues && value <= InlineStructureScan::mostValues;
}

// Where a field of `width` bytes that follows at `at` begins: there, or for
// a field of two bytes at an odd offset one filler byte (00 or FF) later;
// nowhere when another byte stands in the filler's place.
std::size_t fieldStart(std::span<const std::uint8_t> image, std::size_t at, int width) {
    if (width == 1 || at % 2 == 0)
        return at;
    if (at >= image.size() || (image[at] != 0x00 && image[at] != 0xFF))
        return nowhere;
    return at + 1;
}

// An axis of `count` values of `width` bytes at `at`, where they strictly
// increase: as unsigned values, or else, two-byte ones, as two's
// complement.
std::optional<InlineAxis> axisAt(const ImageValues& values, std::size_t at, std::size_t count,
                                 int width) {
    if (at == nowhere || at + count * width > values.size())
        return std::nullopt;
    if (width == 1) {
        for (std::size_t i = 1; i < count; ++i)
            if (values.byte(at + i - 1) >= values.byte(at + i))
                return std::nullopt;
        return InlineAxis{at, count, 1, false};
    }
    bool risesUnsigned = true;
    bool risesSigned = true;
    unsigned previous = values.word(at);
    for (std::size_t i = 1; i < count; ++i) {
        const unsigned current = values.word(at + 2 * i);
        risesUnsigned = risesUnsigned && previous < current;
        // Flipping the sign bit orders two's complement values as unsigned.
        risesSigned = risesSigned && (previous ^ 0x8000) < (current ^ 0x8000);
        if (!risesUnsigned && !risesSigned)
            return std::nullopt;
        previous = current;
    }
    return InlineAxis{at, count, 2, !risesUnsigned};
}

} // namespace

void InlineStructureScan::collect(std::size_t at, std::vector<InlineStructure>& out) const {
    if (at + 2 >= image_.size())
        return;
    if (isCount(image_[at])) {
        collectOneDimensional(at, 1, out);
        if (isCount(image_[at + 1]))
            collectTwoDimensional(at, 1, out);
    }
    if (at % 2 == 0 && isCount(values_.word(at))) {
        collectOneDimensional(at, 2, out);
        if (at + 3 < image_.size() && isCount(values_.word(at + 2)))
            collectTwoDimensional(at, 2, out);
    }
}

// A table of one dimension, its axis as wide as its count, and the bare
// axis alone.
void InlineStructureScan::collectOneDimensional(std::size_t at, int countBytes,
                                                std::vector<InlineStructure>& out) const {
    const std::size_t count = countBytes == 1 ? image_[at] : values_.word(at);
    const auto axis = axisAt(values_, at + countBytes, count, countBytes);
    if (!axis)
        return;
    InlineStructure structure;
    structure.header = at;
    structure.countBytes = countBytes;
    structure.columns = count;
    structure.first = *axis;
    structure.order = values_.order();
    out.push_back(structure);
    structure.rows = 1;
    collectTablesOf(structure, out);
}

void InlineStructureScan::collectTwoDimensional(std::size_t at, int countBytes,
                                                std::vector<InlineStructure>& out) const {
    const std::size_t rows = countBytes == 1 ? image_[at] : values_.word(at);
    const std::size_t columns = countBytes == 1 ? image_[at + 1] : values_.word(at + 2);
    // Fields of two bytes stand at even offsets, and so does the table then.
    const int widest = at % 2 == 0 ? 2 : 1;
    for (int firstBytes = countBytes; firstBytes <= widest; ++firstBytes) {
        const auto first = axisAt(values_, at + 2 * countBytes, rows, firstBytes);
        if (!first)
            continue;
        for (int secondBytes = countBytes; secondBytes <= widest; ++secondBytes) {
            const auto second =
                axisAt(values_, fieldStart(image_, first->end(), secondBytes), columns, secondBytes);
            if (!second)
                continue;
            InlineStructure structure;
            structure.header = at;
            structure.countBytes = countBytes;
            structure.rows = rows;
            structure.columns = columns;
            structure.first = *first;
            structure.second = *second;
            structure.order = values_.order();
            collectTablesOf(structure, out);
        }
    }
}

// The structure with each width of cells that fits after its last axis.
void InlineStructureScan::collectTablesOf(InlineStructure structure,
                                          std::vector<InlineStructure>& out) const {
    const int widest = structure.header % 2 == 0 ? 2 : 1;
    for (int cellBytes = 1; cellBytes <= widest; ++cellBytes) {
        structure.cellBytes = cellBytes;
        structure.firstCell = fieldStart(image_, structure.lastAxis().end(), cellBytes);
        if (structure.firstCell != nowhere && structure.end() <= image_.size())
            out.push_back(structure);
    }
}

} // namespace kvarnol
