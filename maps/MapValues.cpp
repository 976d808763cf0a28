/*
 * Turns the bytes of a file into the numbers and physical values of a definition's items. An item
 * is first placed in the file; then each cell's bytes are joined into a 32-bit pattern, read as a
 * signed, unsigned or float number, and put through the item's equation. Flags skip the equation
 * and test the pattern against their mask. Axes go the same way, from their own cells or a linked
 * table's. Cells are read without a bounds check, so placement has to succeed before any read.
 */
#include "maps/MapValues.h"
#include "maps/Scaling.h"

#include <bit>

namespace kvarnol::maps {

namespace {

// Joins the cell's bytes in its byte order: 0x12 0x34 gives 0x1234, or 0x3412 with lsbFirst. The
// pattern holds four bytes at most.
std::uint32_t unsignedAt(const CellStorage& cells, const std::uint8_t* bytes) {
    std::uint32_t value = 0;
    const int size = cellBytes(cells);
    for (int i = 0; i < size; ++i) {
        const int shift = cells.lsbFirst ? 8 * i : 8 * (size - 1 - i);
        // Widened before the shift, since a byte promoted to int would reach the sign bit when
        // shifted by 24.
        value |= static_cast<std::uint32_t>(bytes[i]) << shift;
    }
    return value;
}

std::vector<double> scaled(const std::vector<double>& stored, const Scaling& scaling) {
    std::vector<double> values;
    values.reserve(stored.size());
    for (const double number : stored)
        values.push_back(scaling(number));
    return values;
}

// What `read` makes of each cell's bytes, row by row; the cells placed in
// `file` (placeCells).
template <typename Read>
std::vector<double> cellsRead(const CellStorage& cells, std::span<const std::uint8_t> file,
                              Read read) {
    std::vector<double> results;
    results.reserve(cells.cellCount());
    // The offset has no value for an unplaced cell run, and reading it then is undefined.
    const std::uint8_t* first = file.data() + *cells.offset;
    for (int row = 0; row < cells.rows; ++row)
        for (int column = 0; column < cells.columns; ++column)
            results.push_back(read(first + cellDistance(cells, row, column)));
    return results;
}

// A flag is its bits as stored, whatever number they make: a signed or
// float cell's number is no bit pattern.
std::vector<double> flagValues(const CellStorage& cells, std::span<const std::uint8_t> file,
                               std::uint32_t mask) {
    return cellsRead(cells, file, [&cells, mask](const std::uint8_t* bytes) {
        return flagValueAt(cells, bytes, mask);
    });
}

} // namespace

double storedNumberAt(const CellStorage& cells, const std::uint8_t* bytes) {
    const std::uint32_t value = unsignedAt(cells, bytes);
    if (cells.isFloat)
        return std::bit_cast<float>(value);
    if (!cells.isSigned)
        return value;
    // Moves the cell's sign bit to bit 31 and back, which copies it into the upper bits: 0xFE in 8
    // bits shifts by 24 to 0xFE000000 and returns as -2.
    const int unusedBits = 32 - cells.elementBits;
    return static_cast<std::int32_t>(value << unusedBits) >> unusedBits;
}

double flagValueAt(const CellStorage& cells, const std::uint8_t* bytes, std::uint32_t mask) {
    return (unsignedAt(cells, bytes) & mask) != 0 ? 1.0 : 0.0;
}

std::vector<double> readStoredNumbers(const CellStorage& cells,
                                      std::span<const std::uint8_t> file) {
    return cellsRead(cells, file,
                     [&cells](const std::uint8_t* bytes) { return storedNumberAt(cells, bytes); });
}

std::vector<double> readAxisValues(const TablesById& tables, const Axis& axis,
                                   std::span<const std::uint8_t> file, Scalings& scalings) {
    if (axis.source == AxisSource::Linked) {
        const MapItem* table = tables.find(axis.linkedId);
        // The linked table's own axes play no part: an axis takes its cells.
        if (table == nullptr || !placeItem(*table, std::ssize(file)).placed())
            return {};
        // The linked table's equation applies here, not the axis's own.
        const auto scaling = scalings.of(table->equation);
        if (!scaling->works())
            return {};
        return scaled(readStoredNumbers(table->cells, file), *scaling);
    }
    if (axis.source != AxisSource::Embedded || !placeCells(axis.cells, std::ssize(file)).placed())
        return {};
    const auto scaling = scalings.of(axis.equation);
    if (!scaling->works())
        return {};
    return scaled(readStoredNumbers(axis.cells, file), *scaling);
}

ItemValues readItemValues(const TablesById& tables, const MapItem& item,
                          std::span<const std::uint8_t> file, Scalings& scalings) {
    ItemValues out;
    out.rows = item.cells.rows;
    out.columns = item.cells.columns;
    const Placement placement = placeItem(item, std::ssize(file));
    if (!placement.placed()) {
        out.unavailableReason = placement.notPlacedReason;
        return out;
    }
    // Filled before the equation is tried, so the stored numbers are there even when the physical
    // values are not.
    out.stored = readStoredNumbers(item.cells, file);
    if (item.kind == ItemKind::Flag) {
        out.values = flagValues(item.cells, file, item.mask);
    } else if (const auto scaling = scalings.of(item.equation); scaling->works()) {
        out.values = scaled(out.stored, *scaling);
    } else {
        out.unavailableReason = scaling->problem();
    }
    if (item.kind == ItemKind::Table) {
        out.x = readAxisValues(tables, item.x(), file, scalings);
        out.y = readAxisValues(tables, item.y(), file, scalings);
    }
    return out;
}

ItemValues readItemValues(const MapDefinition& definition, const MapItem& item,
                          std::span<const std::uint8_t> file) {
    Scalings scalings;
    // Indexes the whole definition and builds the scalings anew on each call; for many items, the
    // overload that shares both saves that work.
    return readItemValues(TablesById(definition), item, file, scalings);
}

} // namespace kvarnol::maps
